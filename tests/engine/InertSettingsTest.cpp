/*
 * Checks three engine behaviours: settings that should be unheard in a given setup leave the
 * output bit for bit unchanged; a second prepare at a new sample rate clears old audio and resizes
 * the delay; and the feedback-engine switch takes effect in its own block. The parameterised suite
 * applies one case's change to audibleSettings, renders the same noise burst with and without it,
 * and compares every sample. The switch test runs two engines block by block and changes the
 * settings of only one.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace veltrane::engine;

using namespace veltrane::testing;

namespace
{
// One parameter of the inert suite: its name becomes the instance's test name, and its change is
// applied on top of the audible settings.
struct InertCase
{
    const char* name;
    std::function<void (EngineParameters&)> change;
};

class InertSettings : public ::testing::TestWithParam<InertCase>
{
};

// A setting with the delay type, feedback engine, bloom and mix all engaged, so that a change
// which did reach the sound would show up in the output.
EngineParameters audibleSettings()
{
    auto p = plainSettings (12.0f);
    p.delayType = 2;
    p.feedbackEngineEnabled = true;
    p.bloom = 0.5f;
    p.mix = 0.6f;
    return p;
}
} // namespace

TEST_P (InertSettings, LeaveTheOutputBitForBitUnchanged)
{
    const auto in = noiseBurst (2, 4000, 300, 0.6);
    const auto reference = render (audibleSettings(), in, 48000.0, 128);
    auto changed = audibleSettings();
    // Only this change separates the two renders: the input, 48 kHz rate and 128-sample block are
    // the same.
    GetParam().change (changed);
    const auto out = render (changed, in, 48000.0, 128);
    // Exact equality, not a tolerance, so even a rounding-level change fails; ASSERT stops at the
    // first differing sample and reports its channel and index.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < in.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (c, i), reference.getSample (c, i)) << c << " " << i;
}

// The last lambda returns each case's name, so instances are reported as
// Settings/InertSettings.<name>.
INSTANTIATE_TEST_SUITE_P (Settings, InertSettings,
                          ::testing::Values (InertCase{"feedback", [] (auto& p) { p.feedback = 0.05f; }},
                                             InertCase{"preDelay", [] (auto& p) { p.preDelayMs = 400.0f; }},
                                             InertCase{"epicEngineMode", [] (auto& p) { p.epicEngineMode = 1; }},
                                             InertCase{"equaliser",
                                                       [] (auto& p)
                                                       {
                                                           p.eqLowFreqHz = 400.0f;
                                                           p.eqLowGainDb = 9.0f;
                                                           p.eqLowQ = 3.0f;
                                                           p.eqMidFreqHz = 2500.0f;
                                                           p.eqMidGainDb = -12.0f;
                                                           p.eqMidQ = 0.3f;
                                                           p.eqHighFreqHz = 12000.0f;
                                                           p.eqHighGainDb = 6.0f;
                                                           p.eqHighQ = 5.0f;
                                                       }},
                                             InertCase{"hostTempoWithoutSync", [] (auto& p) { p.hostBpm = 77.0; }}),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (Repreparing, ResizesForTheNewSampleRate)
{
    DelayEngine engine;
    auto p = plainSettings (250.0f);
    engine.setParameters (p);
    // Preparing at 96 kHz first and filling the lines with a burst leaves material that the later
    // prepare must clear.
    engine.prepare (96000.0, 64, 2);
    auto burst = noiseBurst (2, 2048, 2048, 0.5);
    render (engine, burst, 64);

    // The new rate and block size must replace the old ones: 11025 samples is 250 ms at 44.1 kHz,
    // where 96 kHz would have put it at 24000.
    engine.prepare (44100.0, 300, 2);
    const auto out = render (engine, impulse (2, 20000, 0, 1.0), 300);
    EXPECT_EQ (peakIndex (out, 0, 1, 20000), 11025);
    // Nothing of the earlier material survives a prepare.
    EXPECT_LT (peakLevel (out, 0, 1, 11000), 1.0e-12);
}

// The feedback engine's switch is stored, not smoothed: a change of it alone, with every
// smoothed setting at rest, must still reach the voicing in the block it arrives in.
TEST (SettingChanges, TheFeedbackEngineSwitchAloneTakesEffectInTheBlockItArrives)
{
    // The switch comes after the smoothers have ended their first ramps (40 ms).
    constexpr int blockSize = 128, switchBlock = 24, blocks = switchBlock + 1;
    // The noise covers all 25 blocks, so both engines get input in every block, including the
    // switch block.
    const auto in = noiseBurst (2, blocks * blockSize, blocks * blockSize, 0.6);
    // Both directions are tried, since turning the engine off must be as immediate as turning it
    // on.
    for (const bool switchedOn : {true, false})
    {
        SCOPED_TRACE (switchedOn ? "switched on" : "switched off");
        auto before = audibleSettings();
        before.feedbackEngineEnabled = !switchedOn;
        auto after = before;
        after.feedbackEngineEnabled = switchedOn;

        // Both engines start from identical settings and preparation, so any difference can only
        // come from the switch.
        DelayEngine steady, switched;
        for (auto* engine : {&steady, &switched})
        {
            engine->setParameters (before);
            engine->prepare (48000.0, blockSize, 2);
        }
        for (int b = 0; b <= switchBlock; ++b)
        {
            if (b == switchBlock)
                switched.setParameters (after);
            // Each block gets fresh buffers copied from the same input slice, because process
            // writes its output over the buffer it is given.
            AudioBuffer<double> steadyOut (2, blockSize), switchedOut (2, blockSize);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    steadyOut.setSample (c, i, in.getSample (c, b * blockSize + i));
                    switchedOut.setSample (c, i, in.getSample (c, b * blockSize + i));
                }
            steady.process (steadyOut);
            switched.process (switchedOut);
            // True only if every sample of both channels matches in this block.
            bool same = true;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    same = same && switchedOut.getSample (c, i) == steadyOut.getSample (c, i);
            // Before the switch both run the same settings; from its block on they differ.
            EXPECT_EQ (same, b < switchBlock) << "block " << b;
        }
    }
}
