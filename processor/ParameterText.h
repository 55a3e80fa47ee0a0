#pragma once

#include "engine/controls/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <optional>

// The value-text families of the float parameters, in both directions. Hosts show
// these texts and set parameters from them; the editor's knobs show their own texts
// but read typed values here, and the renderer reads its --set values here too.
namespace veltrane::text
{
// Reads a value as a person types it for a parameter of this family, in the parameter's
// plain units and not yet limited to its range:
//   milliseconds  "250", "250 ms", "250ms", "1.5 s"
//   hertz         "800", "800 Hz", "2 kHz", "2k"
//   decibels      "-3", "-3 dB", "+6dB"
//   percent       "40", "40%" (0.4 of an amount; for width, 40% of its 0..1.5 range; for a
//                 quality, the knob position, turned into the value it stands for)
//   framework     "12", "12x" (the repeat count, as the editor shows it)
// Units are read in any letter case. Nothing when the text is no number, or when its unit is
// not one the family takes ("2 kHz" is nothing for a time).
std::optional<double> readTypedValue (const juce::String& text, engine::TextFamily family,
                                      std::optional<double> centre = {});

// The families whose values are typed as a percentage: the amounts, width (of its 0..1.5
// range) and the quality's knob position.
bool isTypedAsPercent (engine::TextFamily family);

// What the from-text functions below return for a text that cannot be read: the parameter
// then keeps the value it has.
bool isUnreadable (float fromTextResult);

juce::String percentToText (float value, int decimals, bool withSign);
float percentFromText (const juce::String& text);

juce::String millisecondsToText (float value);
float millisecondsFromText (const juce::String& text);
juce::String hertzToText (float value);
float hertzFromText (const juce::String& text);
juce::String decibelsToText (float value);
float decibelsFromText (const juce::String& text);

juce::String widthToText (float value);
float widthFromText (const juce::String& text);

// Skew that puts `centre` half-way along the range 0.1..10.
double qualitySkew (double centre);
juce::String qualityPositionToText (float value, double centre);
float qualityPositionFromText (const juce::String& text, double centre);
} // namespace veltrane::text
