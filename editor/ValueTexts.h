#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The texts the editor's knobs show under themselves. They may differ from the host's text
// for the same parameter; typed input still goes through the parameter's own parser.
namespace veltrane::valueText
{
using Function = std::function<juce::String (double)>;

juce::String percentWhole (double v);         // 0.333 -> "33"
juce::String percentOneDecimal (double v);    // 0.5 -> "50.0"
juce::String percentWholeWithSign (double v); // 0.125 -> "12%"
juce::String times (double v);                // 8 -> "8x"
juce::String milliseconds (double v);         // 375 -> "375 ms"
juce::String hertz (double v);                // 180 -> "180 Hz"
juce::String decibels (double v);             // -3 -> "-3.0 dB"
juce::String widthPercent (double v);         // 1.5 -> "100.0"

// The function for a knob's parameter id; percent with one decimal for ids without their own.
Function forParameter (const juce::String& parameterId);
} // namespace veltrane::valueText
