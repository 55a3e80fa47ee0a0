#pragma once

#include <juce_core/juce_core.h>

// The value-text families of the float parameters, in both directions. Hosts show
// these texts and set parameters from them; the editor's knobs use their own.
namespace veltrane::text
{
// Keeps only "0123456789.-" and reads what is left as a decimal number (0 when empty).
double parseNumber (const juce::String& text);

juce::String percentToText (float value, int decimals, bool withSign);
float percentFromText (const juce::String& text);

juce::String millisecondsToText (float value);
juce::String hertzToText (float value);
juce::String decibelsToText (float value);
float plainFromText (const juce::String& text);

juce::String widthToText (float value);
float widthFromText (const juce::String& text);

// Skew that puts `centre` half-way along the range 0.1..10.
double qualitySkew (double centre);
juce::String qualityPositionToText (float value, double centre);
float qualityPositionFromText (const juce::String& text, double centre);
} // namespace veltrane::text
