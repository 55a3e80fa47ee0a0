#include "presets/PresetSummary.h"

#include "presets/PresetLookups.h"

#include <cmath>

namespace veltrane
{
namespace
{
// Rounds half to even. Values out of any sensible range are limited so the conversion stays defined.
juce::String nearest (float value)
{
    if (!std::isfinite (value))
        return "0";
    const double limited = juce::jlimit (-1.0e15, 1.0e15, (double)value);
    return juce::String ((juce::int64)std::nearbyint (limited));
}
} // namespace

juce::String feedbackRiskOf (float feedback)
{
    // A NaN fails every comparison and lands on "low".
    if (feedback >= 0.9f)
        return "edge";
    if (feedback >= 0.74f)
        return "high";
    if (feedback >= 0.55f)
        return "medium";
    return "low";
}

float epicAmountOf (const veltrane::engine::EngineParameters& p)
{
    if (p.epicEngineMode == 0)
        return juce::jlimit (0.0f, 1.0f, p.epicEngine);

    // The weights add up to 1.14: the clamp is reached before every input is at its maximum.
    float sum = p.diffusion * 0.22f;
    sum += p.bloom * 0.25f;
    sum += p.density * 0.22f;
    sum += p.smear * 0.2f;
    sum += p.tail * 0.14f;
    sum += (float)(p.repeat - 1) / 31.0f * 0.11f;
    return juce::jlimit (0.0f, 1.0f, sum);
}

juce::String analysisText (const veltrane::engine::EngineParameters& p)
{
    const float mixPercent = p.mix * 100.0f;
    const float epicPercent = epicAmountOf (p) * 100.0f;
    juce::StringArray lines;
    lines.add ("Delay Type: " + delayTypeName (p.delayType));
    lines.add (p.tempoSync ? "Note Division: " + noteDivisionName (p.noteDivision)
                           : "Delay Time: " + nearest (p.delayMs) + " ms");
    lines.add ("Stereo Mode: " + stereoModeLabel (p.stereoMode));
    lines.add ("Mix: " + nearest (mixPercent) + "%");
    lines.add ("Repeat: " + juce::String (p.repeat) + "x");
    lines.add ("Epic Amount: " + nearest (epicPercent) + "%");
    lines.add ("Feedback Tone: low guard " + nearest (p.lowCutHz) + " Hz, damping " + nearest (p.dampingHz) + " Hz");
    return lines.joinIntoString ("\n");
}
} // namespace veltrane
