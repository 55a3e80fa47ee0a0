/*
 * Converts between parameter values and the texts that hosts and people use. Typed text goes
 * through three steps. splitNumber separates a leading signed number from a trailing unit.
 * unitFactor scales that number into the family's plain units. readTypedValue then applies the
 * family's own mapping: percent to a fraction, width to 0..1.5, or a quality knob position to its
 * value. The from-text wrappers return NaN for unreadable text, which isUnreadable detects.
 */
#include "processor/ParameterText.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace veltrane::text
{
namespace
{
struct NumberAndUnit
{
    double number;
    juce::String unit; // lower case, without surrounding spaces; empty for a bare number
};

// "+6dB" gives 6 and "db"; "-3 dB" gives -3 and "db", with the typographic minus (U+2212) too. A text
// that does not start with a number, or whose number is followed by a second one, gives nothing.
std::optional<NumberAndUnit> splitNumber (const juce::String& typed)
{
    const auto text = typed.trim();
    int i = 0;
    const int length = text.length();
    juce::String digits;
    if (i < length && (text[i] == '+' || text[i] == '-' || text[i] == (juce::juce_wchar)0x2212))
        digits << (text[i++] == '+' ? "" : "-");
    bool anyDigit = false, point = false;
    // Only one decimal point is taken. In "1.2.3" the number stops at "1.2", and the leftover ".3"
    // is then rejected as a unit.
    for (; i < length; ++i)
    {
        const auto c = text[i];
        if (c >= '0' && c <= '9')
            anyDigit = true;
        else if (c == '.' && !point)
            point = true;
        else
            break;
        digits << juce::String::charToString (c);
    }
    // A sign or point alone, such as "-" or ".", counts as no number.
    if (!anyDigit)
        return std::nullopt;
    const auto unit = text.substring (i).trim().toLowerCase();
    // A digit, point or sign left in the unit means a second number, so "3 4" and "5-6" read as
    // nothing.
    if (unit.containsAnyOf ("0123456789.+-"))
        return std::nullopt;
    return NumberAndUnit{digits.getDoubleValue(), unit};
}

// How many of the family's plain units one of the written unit is; nothing for a unit the
// family does not take.
std::optional<double> unitFactor (const juce::String& unit, engine::TextFamily family)
{
    using enum engine::TextFamily;
    const auto is = [&unit] (std::initializer_list<const char*> names)
    {
        for (const auto* name : names)
            if (unit == name)
                return true;
        return false;
    };
    // A bare number is taken in plain units for every family.
    if (unit.isEmpty())
        return 1.0;
    // Percent-typed families, width and qualityPosition included, accept only "%".
    if (isTypedAsPercent (family))
        return is ({"%"}) ? std::optional (1.0) : std::nullopt;
    switch (family)
    {
    case milliseconds:
        if (is ({"ms", "msec", "millisecond", "milliseconds"}))
            return 1.0;
        if (is ({"s", "sec", "secs", "second", "seconds"}))
            return 1000.0;
        return std::nullopt;
    case hertz:
        if (is ({"hz"}))
            return 1.0;
        if (is ({"k", "khz"}))
            return 1000.0;
        return std::nullopt;
    case decibels:
        return is ({"db"}) ? std::optional (1.0) : std::nullopt;
    case framework:
        return is ({"x"}) ? std::optional (1.0) : std::nullopt;
    default:
        return std::nullopt;
    }
}

// A position below the knob's start maps on straight, below 0.1, so that it stays out of range
// instead of landing on the start.
double qualityFromPosition (double position, double centre)
{
    // This is the inverse of the pow(position, skew) in qualityPositionToText. With centre 0.7,
    // skew is about 0.247, and position 0.5 maps back to about 0.0606 and so to a value of 0.7. A
    // position of 0 skips the exp and gives 0.1.
    const double skew = qualitySkew (centre);
    if (skew != 1.0 && position > 0.0)
        position = std::exp (std::log (position) / skew);
    return 0.1 + 9.9 * position;
}

constexpr float unreadable = std::numeric_limits<float>::quiet_NaN();

float limitedOrUnreadable (std::optional<double> value, double low, double high)
{
    // Numbers outside the range are clamped, so "150" typed as a percent gives 1.0; a missing
    // value becomes NaN.
    return value ? (float)juce::jlimit (low, high, *value) : unreadable;
}
} // namespace

std::optional<double> readTypedValue (const juce::String& text, engine::TextFamily family, std::optional<double> centre)
{
    const auto split = splitNumber (text);
    if (!split)
        return std::nullopt;
    const auto factor = unitFactor (split->unit, family);
    if (!factor)
        return std::nullopt;
    const double number = split->number * *factor;
    if (family == engine::TextFamily::width)
        return number * 1.5 / 100.0;
    if (family == engine::TextFamily::qualityPosition)
        return qualityFromPosition (number / 100.0, centre.value_or (0.7));
    return isTypedAsPercent (family) ? number / 100.0 : number;
}

bool isTypedAsPercent (engine::TextFamily family)
{
    using enum engine::TextFamily;
    return family == percentWhole || family == percentOneDecimal || family == percentWholeSigned ||
           family == percentOneDecimalSigned || family == width || family == qualityPosition;
}

bool isUnreadable (float fromTextResult) { return std::isnan (fromTextResult); }

juce::String percentToText (float value, int decimals, bool withSign)
{
    const float percent = value * 100.0f;
    char buffer[64];
    if (decimals == 1)
        std::snprintf (buffer, sizeof (buffer), "%.1f", (double)percent);
    else
        std::snprintf (buffer, sizeof (buffer), "%g", (double)percent); // six significant digits, no trailing zeros
    juce::String result (buffer);
    // withSign only decides whether "%" is appended. A negative value shows its minus, and no plus
    // is ever added.
    return withSign ? result + "%" : result;
}

float percentFromText (const juce::String& text)
{
    return limitedOrUnreadable (readTypedValue (text, engine::TextFamily::percentWhole), 0.0, 1.0);
}

juce::String millisecondsToText (float value) { return juce::String (juce::roundToInt (value)) + " ms"; }

juce::String hertzToText (float value) { return juce::String (juce::roundToInt (value)) + " Hz"; }

juce::String decibelsToText (float value)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.1f", (double)value);
    return juce::String (buffer) + " dB";
}

// The parameter's range limits these three.
float millisecondsFromText (const juce::String& text)
{
    const auto value = readTypedValue (text, engine::TextFamily::milliseconds);
    return value ? (float)*value : unreadable;
}

float hertzFromText (const juce::String& text)
{
    const auto value = readTypedValue (text, engine::TextFamily::hertz);
    return value ? (float)*value : unreadable;
}

float decibelsFromText (const juce::String& text)
{
    const auto value = readTypedValue (text, engine::TextFamily::decibels);
    return value ? (float)*value : unreadable;
}

juce::String widthToText (float value)
{
    // Shows 0..1.5 as 0..100, so 0.6 shows as "40.0"; values outside the range are clamped for
    // display.
    const double shown = juce::jlimit (0.0, 100.0, (double)value / 1.5 * 100.0);
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.1f", shown);
    return juce::String (buffer);
}

float widthFromText (const juce::String& text)
{
    return limitedOrUnreadable (readTypedValue (text, engine::TextFamily::width), 0.0, 1.5);
}

// Chooses the skew so that the centre's linear position raised to it equals 0.5. Centre 5.05 lies
// at linear 0.5, so its skew is 1.
double qualitySkew (double centre) { return std::log (0.5) / std::log ((centre - 0.1) / (10.0 - 0.1)); }

juce::String qualityPositionToText (float value, double centre)
{
    const double v = juce::jlimit (0.1, 10.0, (double)value);
    // The value is clamped to 0.1..10, mapped linearly to 0..1 and then raised to the skew, so the
    // centre shows as 50.
    double position = juce::jlimit (0.0, 1.0, (v - 0.1) / 9.9);
    const double skew = qualitySkew (centre);
    if (skew != 1.0)
        position = std::pow (position, skew);
    // Shown as a whole number with no unit; value 0.7 with centre 0.7 shows "50".
    return juce::String (juce::roundToInt (position * 100.0));
}

float qualityPositionFromText (const juce::String& text, double centre)
{
    const auto value = readTypedValue (text, engine::TextFamily::qualityPosition, centre);
    return value ? (float)*value : unreadable;
}
} // namespace veltrane::text
