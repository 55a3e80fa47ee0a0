/*
 * Turns the value text of a --set into a parameter's plain value, and builds the help listing of
 * every parameter's range. plainValueFromText tries the routes in a fixed order: a strict bare
 * number, then a choice's name, then a switch word, then a number with a unit read by the shared
 * typed-value reader. Every numeric route ends in fromNumber, which refuses values outside the
 * range rather than limiting them. Both error builders append acceptedForms, so each message names
 * what the parameter takes. parameterHelp walks engine::parameterTable, formats each row's range
 * twice through rangeTexts, and wraps the result with wrapped.
 */
#include "ParameterValueText.h"

#include "processor/ParameterText.h"
#include "processor/PlainFloatParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace veltrane::render
{
namespace
{
// Linear search of the parameter table by id. It returns nullptr for a parameter that has no row,
// and callers then offer no unit forms and refuse unit text.
const engine::ParameterRow* rowOf (const juce::RangedAudioParameter& parameter)
{
    for (const auto& row : engine::parameterTable)
        if (parameter.paramID == row.id)
            return &row;
    return nullptr;
}

// Whole values print without a decimal point, so 375.0 gives "375". Other values print with six
// decimals and the trailing zeros removed, so 1.5 gives "1.500000" and then "1.5".
juce::String number (double value)
{
    return value == std::floor (value) ? juce::String ((juce::int64)value)
                                       : juce::String (value, 6).trimCharactersAtEnd ("0");
}

// The units a value of this family may carry, with an example: "a time such as 375 ms or 1.5 s".
juce::String unitForms (const juce::RangedAudioParameter& parameter, engine::TextFamily family)
{
    // The example comes from the display text of the default value, cut at the '%'. A trailing
    // ".0" is dropped, so "40.0%" is shown as "40%".
    if (text::isTypedAsPercent (family))
    {
        auto example = parameter.getText (parameter.getDefaultValue(), 64).upToFirstOccurrenceOf ("%", false, false);
        if (example.endsWith (".0"))
            example = example.dropLastCharacters (2);
        return "a percentage such as " + example + "%";
    }
    switch (family)
    {
    case engine::TextFamily::milliseconds:
        return "a time such as '375 ms' or '1.5 s'";
    case engine::TextFamily::hertz:
        return "a frequency such as '800 Hz' or '2 kHz'";
    case engine::TextFamily::decibels:
        return "a level such as '-6 dB'";
    // Families without a unit form give an empty text, and acceptedForms then names the bare range
    // alone.
    default:
        return {};
    }
}

// What a parameter accepts, for messages: "0 to 1, or a percentage such as 40%".
juce::String acceptedForms (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    // With three choices "A", "B" and "C" this yields "A, B, C, or an index 0 to 2".
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return choice->choices.joinIntoString (", ") + ", or an index 0 to " +
               juce::String (choice->choices.size() - 1);
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return "on, off, yes, no, true, false, 1 or 0";
    if (dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr)
        return "a whole number from " + number (range.start) + " to " + number (range.end) + " (such as 8 or 8x)";
    // Real-valued parameters get their bare range, plus the unit forms of their table row when
    // they have one.
    const auto* row = rowOf (parameter);
    const auto forms = row != nullptr ? unitForms (parameter, row->text) : juce::String();
    return number (range.start) + " to " + number (range.end) + (forms.isEmpty() ? juce::String() : ", or " + forms);
}

ValueTextError unknown (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    return {"unknown value '" + text + "' for " + parameter.paramID + ": " + parameter.paramID + " takes " +
            acceptedForms (parameter)};
}

ValueTextError outOfRange (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    return {parameter.paramID + "=" + text + " is out of range: " + parameter.paramID + " takes " +
            acceptedForms (parameter)};
}

bool within (double value, double low, double high)
{
    // The slack grows with the larger bound and is never below 1e-6. For 20 to 20000 it is 0.02,
    // so 20000.01 passes and jlimit then brings it to 20000. Using min and max also accepts a
    // range whose bounds are given high to low.
    const double slack = 1e-6 * std::max ({1.0, std::abs (low), std::abs (high)});
    return value >= std::min (low, high) - slack && value <= std::max (low, high) + slack;
}

std::variant<float, ValueTextError> fromNumber (const juce::RangedAudioParameter& parameter, double value,
                                                const juce::String& text)
{
    const auto& range = parameter.getNormalisableRange();
    // Any parameter that is not a PlainFloatParameter must get a whole number, so a bare 1.5 for a
    // choice or switch is reported as out of range.
    const bool stepped = dynamic_cast<const PlainFloatParameter*> (&parameter) == nullptr;
    if (!within (value, range.start, range.end) || (stepped && value != std::floor (value)))
        return outOfRange (parameter, text);
    // Only the small overshoot that the slack admits is removed here.
    return juce::jlimit (range.start, range.end, (float)value);
}

std::variant<float, ValueTextError> fromChoice (const juce::AudioParameterChoice& choice, const juce::String& text)
{
    // Names compare without regard to case, and the first match gives the index.
    for (int i = 0; i < choice.choices.size(); ++i)
        if (choice.choices[i].equalsIgnoreCase (text))
            return (float)i;
    return unknown (choice, text);
}

std::variant<float, ValueTextError> fromSwitch (const juce::AudioParameterBool& toggle, const juce::String& text)
{
    // Switch words compare without regard to case. "1" and "0" never get here, because they
    // already passed as bare numbers.
    for (auto* on : {"on", "yes", "true"})
        if (text.equalsIgnoreCase (on))
            return 1.0f;
    for (auto* off : {"off", "no", "false"})
        if (text.equalsIgnoreCase (off))
            return 0.0f;
    return unknown (toggle, text);
}

// A number with a unit, read as the editor's value boxes read it ("250 ms", "1.5 s", "2k",
// "40%", "8x"), then held to the range as a bare number is.
std::variant<float, ValueTextError> fromNumberText (const juce::RangedAudioParameter& parameter,
                                                    const juce::String& text)
{
    const auto* row = rowOf (parameter);
    if (row == nullptr)
        return unknown (parameter, text);
    // The reader uses the row's text family and centre. An empty result means the text was not
    // understood. A value that was read goes through the same range check as a bare number.
    const auto value = text::readTypedValue (text, row->text, row->centre);
    if (!value)
        return unknown (parameter, text);
    return fromNumber (parameter, *value, text);
}
} // namespace

std::optional<double> parseStrictNumber (const juce::String& text)
{
    // The text is trimmed first, so surrounding spaces do not count against the whole-text rule.
    const std::string s = text.trim().toStdString();
    if (s.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod (s.c_str(), &end);
    // strtod must consume every character, so "12abc" stops at 'a' and is refused. "inf" and "nan"
    // parse, but the finiteness test refuses them.
    if (end != s.c_str() + s.size() || !std::isfinite (value))
        return std::nullopt;
    return value;
}

std::variant<float, ValueTextError> plainValueFromText (const juce::RangedAudioParameter& parameter,
                                                        const juce::String& written)
{
    // Trimming, unquoting and trimming again means that a quoted value with spaces inside its
    // quotes still reads as its bare text.
    const auto text = written.trim().unquoted().trim();
    // A bare number is tried before names, so "2" for a choice is index 2, and "1" for a switch
    // means on.
    if (const auto plain = parseStrictNumber (text))
        return fromNumber (parameter, *plain, text);
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return fromChoice (*choice, text);
    if (auto* toggle = dynamic_cast<const juce::AudioParameterBool*> (&parameter))
        return fromSwitch (*toggle, text);
    return fromNumberText (parameter, text);
}

namespace
{
// The range in the units the editor and hosts show, and the same range as bare numbers.
std::pair<juce::String, juce::String> rangeTexts (const engine::ParameterRow& row)
{
    const auto low = row.range.low, high = row.range.high;
    // The bare range is worked out once and used as the second text of every case.
    const auto plain = number (low) + " to " + number (high);
    using enum engine::TextFamily;
    // Choices list their names, integers get an "x" after each bound, switches have fixed texts,
    // and real values fall through to the checks on their text family below.
    switch (row.kind)
    {
    case engine::ParameterKind::choice:
    {
        juce::StringArray choices;
        for (const auto* choice : row.choices)
            choices.add (choice);
        return {choices.joinIntoString (", "), plain};
    }
    case engine::ParameterKind::integer:
        return {number (low) + "x to " + number (high) + "x", plain};
    case engine::ParameterKind::toggle:
        return {"off or on", "0 or 1"};
    case engine::ParameterKind::real:
        break;
    }
    // These two families always show the fixed 0% to 100% text, whatever the row's stored bounds.
    if (row.text == width)
        return {"0% to 100%", plain};
    if (row.text == qualityPosition)
        return {"0% to 100% of its travel", plain};
    // Other percent families scale their bounds by 100, so bounds of 0 and 0.5 show as "0% to
    // 50%".
    if (text::isTypedAsPercent (row.text))
        return {number (low * 100.0) + "% to " + number (high * 100.0) + "%", plain};
    switch (row.text)
    {
    case milliseconds:
        return {number (low) + " ms to " + number (high) + " ms", plain};
    case hertz:
        return {number (low) + " Hz to " + number (high) + " Hz", plain};
    case decibels:
        // A positive upper bound gets a plus sign, so -60 to 12 shows as "-60 dB to +12 dB".
        return {number (low) + " dB to " + (high > 0 ? "+" : "") + number (high) + " dB", plain};
    default:
        // Both texts are equal here, so parameterHelp prints the range only once.
        return {plain, plain};
    }
}

// Breaks a long text into lines of at most `width` characters, the later ones indented.
juce::String wrapped (const juce::String& text, int width, const juce::String& indent)
{
    juce::StringArray words;
    words.addTokens (text, " ", "");
    juce::String result, line;
    for (const auto& word : words)
    {
        // A word moves to a new line when adding it, with its space, would pass the width. A
        // single word longer than the width still stays whole on its own line.
        if (line.isNotEmpty() && line.length() + 1 + word.length() > width)
        {
            result << line << "\n" << indent;
            line.clear();
        }
        line << (line.isEmpty() ? "" : " ") << word;
    }
    return result + line;
}
} // namespace

juce::String parameterHelp()
{
    juce::String help = "Parameters, for --set ID=VALUE: the range as the editor shows it, then as bare numbers:\n";
    // Twenty spaces match the two-space margin plus the id padded to 18 characters, so wrapped
    // lines start under the range column.
    const juce::String indent = juce::String::repeatedString (" ", 20);
    for (const auto& row : engine::parameterTable)
    {
        const auto [shown, plain] = rangeTexts (row);
        // The bare form is added only when it differs from the shown form.
        const auto both = shown == plain ? shown : shown + "   (bare " + plain + ")";
        help << "  " << juce::String (row.id).paddedRight (' ', 18) << wrapped (both, 74, indent) << "\n";
    }
    return help;
}
} // namespace veltrane::render
