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
// is a choice's text ("1/4D", "Gravity Bloom"), a switch's "on" or "off", or a number with a unit,
// read as the editor's value boxes read it ("250 ms", "1.5 s", "2 kHz", "-6 dB", "40%", "8x"; what
// the editor shows means the same here). Surrounding quotes are ignored. A value outside the range
// is refused, never limited.
std::variant<float, ValueTextError> plainValueFromText (const juce::RangedAudioParameter& parameter,
                                                        const juce::String& text);

// The --help section that lists every parameter with its range, as the editor shows it and as
// bare numbers.
juce::String parameterHelp();
} // namespace veltrane::render
