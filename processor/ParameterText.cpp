#include "processor/ParameterText.h"

#include <cmath>
#include <cstdio>

namespace veltrane::text
{
double parseNumber (const juce::String& text)
{
    const auto kept = text.retainCharacters ("0123456789.-");
    return kept.isEmpty() ? 0.0 : kept.getDoubleValue();
}

juce::String percentToText (float value, int decimals, bool withSign)
{
    const float percent = value * 100.0f;
    char buffer[64];
    if (decimals == 1)
        std::snprintf (buffer, sizeof (buffer), "%.1f", (double)percent);
    else
        std::snprintf (buffer, sizeof (buffer), "%g", (double)percent); // six significant digits, no trailing zeros
    juce::String result (buffer);
    return withSign ? result + "%" : result;
}

float percentFromText (const juce::String& text) { return (float)juce::jlimit (0.0, 1.0, parseNumber (text) / 100.0); }

juce::String millisecondsToText (float value) { return juce::String (juce::roundToInt (value)) + " ms"; }

juce::String hertzToText (float value) { return juce::String (juce::roundToInt (value)) + " Hz"; }

juce::String decibelsToText (float value)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.1f", (double)value);
    return juce::String (buffer) + " dB";
}

float plainFromText (const juce::String& text) { return (float)parseNumber (text); }

juce::String widthToText (float value)
{
    const double shown = juce::jlimit (0.0, 100.0, (double)value / 1.5 * 100.0);
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.1f", shown);
    return juce::String (buffer);
}

float widthFromText (const juce::String& text)
{
    return (float)juce::jlimit (0.0, 1.5, parseNumber (text) * 1.5 / 100.0);
}

double qualitySkew (double centre) { return std::log (0.5) / std::log ((centre - 0.1) / (10.0 - 0.1)); }

juce::String qualityPositionToText (float value, double centre)
{
    const double v = juce::jlimit (0.1, 10.0, (double)value);
    double position = juce::jlimit (0.0, 1.0, (v - 0.1) / 9.9);
    const double skew = qualitySkew (centre);
    if (skew != 1.0)
        position = std::pow (position, skew);
    return juce::String (juce::roundToInt (position * 100.0));
}

float qualityPositionFromText (const juce::String& text, double centre)
{
    double position = juce::jlimit (0.0, 1.0, parseNumber (text) / 100.0);
    const double skew = qualitySkew (centre);
    if (skew != 1.0 && position > 0.0)
        position = std::exp (std::log (position) / skew);
    return (float)(0.1 + 9.9 * position);
}
} // namespace veltrane::text
