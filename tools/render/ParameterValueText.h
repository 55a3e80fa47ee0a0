#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <variant>

namespace veltrane::render
{
struct ValueTextError
{
    juce::String message; // names the texts the parameter accepts
};

// A whole text that is a finite decimal number, and nothing else.
std::optional<double> parseStrictNumber (const juce::String& text);

// Turns a value as people write it into the parameter's plain value. A bare number is the plain
// value itself (milliseconds, hertz, decibels, 0..1 amounts, choice indices, 0 or 1). Anything else
// goes through the parameter's own text-to-value function: a choice's text ("1/4D", "Gravity
// Bloom"), a switch's "on" or "off", or a number with the unit the parameter shows ("250 ms",
// "-6 dB", "40%"). Surrounding quotes are ignored.
std::variant<float, ValueTextError> plainValueFromText (const juce::RangedAudioParameter& parameter,
                                                        const juce::String& text);
} // namespace veltrane::render
