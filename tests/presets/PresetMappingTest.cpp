/*
 * Checks that presetFields and the processor's parameters line up. Every mapped field names a
 * parameter the processor has, no id repeats, and bypass is the one parameter left out. Applying a
 * set of engine parameters and then capturing them must give the same values back.
 */
#include "presets/PresetMapping.h"
#include "processor/PlainFloatParameter.h"
#include "processor/VeltraneAudioProcessor.h"

#include <gtest/gtest.h>

#include <set>

using veltrane::presetFields;

TEST (PresetMapping, CoversEverySoundParameterOnceAndNeverBypass)
{
    veltrane::VeltraneAudioProcessor processor;
    std::set<juce::String> ids;
    for (const auto& field : presetFields)
    {
        EXPECT_NE (processor.parameters.getParameter (field.parameterId), nullptr) << field.parameterId;
        ids.insert (field.parameterId);
    }
    // A set as large as the field list means no two fields share an id; with bypass absent and one
    // more processor parameter than fields, exactly one parameter is unmapped.
    EXPECT_EQ (ids.size(), presetFields.size());
    EXPECT_EQ (ids.count ("bypass"), 0u);
    EXPECT_EQ (processor.getParameters().size(), (int)presetFields.size() + 1);
}

TEST (PresetMapping, AppliedPresetsComeBackThroughTheCapture)
{
    // In-range values that differ from every default.
    veltrane::engine::EngineParameters p;
    p.mix = 0.25f, p.noteDivision = 3, p.tempoSync = false, p.delayMs = 820.0f, p.delayType = 2, p.stereoMode = 1;
    p.lowCutHz = 150.0f, p.highCutHz = 9000.0f, p.dampingHz = 6000.0f, p.duck = 0.5f, p.width = 0.75f;
    p.diffusion = 0.2f, p.bloom = 0.6f, p.epicEngine = 0.3f, p.epicEngineMode = 1, p.feedbackEngineEnabled = true;
    p.drive = 0.45f, p.repeat = 12, p.density = 0.35f, p.smear = 0.15f, p.tail = 0.8f, p.eqLowFreqHz = 300.0f;
    p.eqLowGainDb = -3.0f, p.eqLowQ = 1.5f, p.eqMidFreqHz = 2000.0f, p.eqMidGainDb = 4.0f, p.eqMidQ = 2.0f;
    p.eqHighFreqHz = 5000.0f, p.eqHighGainDb = -6.0f, p.eqHighQ = 1.2f, p.freeze = true, p.throwActive = true;
    p.outputGainDb = -2.5f;
    // feedback and preDelayMs are set too, though the capture does not return them as set; the
    // last two checks show where each ends up.
    p.feedback = 0.9f;
    p.preDelayMs = 40.0f;

    veltrane::VeltraneAudioProcessor processor;
    processor.applyEngineParameters (p);
    const auto captured = processor.captureEngineParameters();
    for (const auto& field : presetFields)
    {
        // The capture fixes these two: feedback is always 0.6 and there is no pre-delay.
        if (juce::String (field.attribute) == "feedback" || juce::String (field.attribute) == "preDelayMs")
            continue;
        std::visit (
            [&] (auto member)
            {
                if constexpr (std::is_same_v<std::decay_t<decltype (p.*member)>, float>)
                    EXPECT_NEAR (captured.*member, p.*member, 1.0e-3f * std::abs (p.*member)) << field.attribute;
                else
                    EXPECT_EQ (captured.*member, p.*member) << field.attribute;
            },
            field.member);
    }
    // Applying 0.9 leaves the feedback parameter at 0.6, while the pre-delay parameter does take
    // 40; only the capture leaves it out.
    EXPECT_FLOAT_EQ (veltrane::plainValueSource (processor.parameters, "feedback")->load(), 0.6f);
    EXPECT_FLOAT_EQ (veltrane::plainValueSource (processor.parameters, "preDelayMs")->load(), 40.0f);
}
