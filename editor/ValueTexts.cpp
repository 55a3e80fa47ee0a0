/*
 * Turns plain parameter values into the short texts shown under the editor's knobs, and picks one
 * of these formatters for each parameter id. Every formatter takes the plain value, not the
 * normalised one, and rounds it to a whole number or to one decimal.
 */
#include "editor/ValueTexts.h"

#include "processor/ParameterIds.h"

namespace veltrane::valueText
{
juce::String percentWhole (double v) { return juce::String (juce::roundToInt (v * 100.0)); }
juce::String percentOneDecimal (double v) { return juce::String (v * 100.0, 1); }
juce::String percentWholeWithSign (double v) { return juce::String (juce::roundToInt (v * 100.0)) + "%"; }
juce::String times (double v) { return juce::String (juce::roundToInt (v)) + "x"; }
juce::String milliseconds (double v) { return juce::String (juce::roundToInt (v)) + " ms"; }
juce::String hertz (double v) { return juce::String (juce::roundToInt (v)) + " Hz"; }
juce::String decibels (double v) { return juce::String (v, 1) + " dB"; }
juce::String widthPercent (double v) { return juce::String (juce::jlimit (0.0, 100.0, v / 1.5 * 100.0), 1); }

// The ids are compared in order and the first match wins. An id that matches none of them,
// including an unknown one, falls through to percentOneDecimal.
Function forParameter (const juce::String& parameterId)
{
    using veltrane::param::id;
    if (parameterId == id ("mix") || parameterId == id ("duck"))
        return percentWhole;
    if (parameterId == id ("drive"))
        return percentWholeWithSign;
    if (parameterId == id ("width"))
        return widthPercent;
    if (parameterId == id ("repeat"))
        return times;
    if (parameterId == id ("delayMs"))
        return milliseconds;
    if (parameterId == id ("lowCut") || parameterId == id ("highCut") || parameterId == id ("damping"))
        return hertz;
    if (parameterId == id ("outputGain"))
        return decibels;
    return percentOneDecimal; // tail, diffusion, bloom, density, smear, epicEngine
}
} // namespace veltrane::valueText
