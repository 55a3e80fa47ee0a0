#include "ParameterValueText.h"

#include "processor/PlainFloatParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace veltrane::render
{
namespace
{
// "-6 dB" splits into -6 and "dB"; a text that does not start with a number gives nothing.
std::optional<std::pair<double, juce::String>> numberWithUnit (const juce::String& text)
{
    const std::string s = text.trim().toStdString();
    char* end = nullptr;
    const double value = std::strtod (s.c_str(), &end);
    if (end == s.c_str() || !std::isfinite (value))
        return std::nullopt;
    return std::pair{value, juce::String (end).trim()};
}

juce::String unitShownBy (const juce::RangedAudioParameter& parameter)
{
    const auto shown = parameter.getText (parameter.getDefaultValue(), 64);
    if (const auto split = numberWithUnit (shown))
        return split->second;
    return {};
}

juce::String number (double value)
{
    return value == std::floor (value) ? juce::String ((juce::int64)value)
                                       : juce::String (value, 6).trimCharactersAtEnd ("0");
}

// The unit a number may carry in this parameter's texts: its own ("ms", "Hz", "dB"), or "%" for
// amounts, which show a bare number that means percent.
juce::String unitAccepted (const juce::RangedAudioParameter& parameter)
{
    const auto unit = unitShownBy (parameter);
    return unit.isEmpty() && dynamic_cast<const PlainFloatParameter*> (&parameter) != nullptr ? "%" : unit;
}

// What a parameter accepts, for messages: "0 to 1, or a percentage such as 40%".
juce::String acceptedForms (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return choice->choices.joinIntoString (", ") + ", or an index 0 to " +
               juce::String (choice->choices.size() - 1);
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return "on, off, yes, no, true, false, 1 or 0";
    if (dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr)
        return "a whole number from " + number (range.start) + " to " + number (range.end);
    const auto unit = unitAccepted (parameter);
    auto example = parameter.getText (parameter.getDefaultValue(), 64);
    if (example.endsWith (".0"))
        example = example.dropLastCharacters (2);
    if (unit == "%")
        return number (range.start) + " to " + number (range.end) + ", or a percentage such as " + example + "%";
    return number (range.start) + " to " + number (range.end) +
           (unit.isEmpty() ? juce::String() : ", or a number with its unit " + unit + " such as '" + example + "'");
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
    const double slack = 1e-6 * std::max ({1.0, std::abs (low), std::abs (high)});
    return value >= std::min (low, high) - slack && value <= std::max (low, high) + slack;
}

std::variant<float, ValueTextError> fromNumber (const juce::RangedAudioParameter& parameter, double value,
                                                const juce::String& text)
{
    const auto& range = parameter.getNormalisableRange();
    const bool stepped = dynamic_cast<const PlainFloatParameter*> (&parameter) == nullptr;
    if (!within (value, range.start, range.end) || (stepped && value != std::floor (value)))
        return outOfRange (parameter, text);
    return (float)value;
}

std::variant<float, ValueTextError> fromChoice (const juce::AudioParameterChoice& choice, const juce::String& text)
{
    for (int i = 0; i < choice.choices.size(); ++i)
        if (choice.choices[i].equalsIgnoreCase (text))
            return (float)i;
    return unknown (choice, text);
}

std::variant<float, ValueTextError> fromSwitch (const juce::AudioParameterBool& toggle, const juce::String& text)
{
    for (auto* on : {"on", "yes", "true"})
        if (text.equalsIgnoreCase (on))
            return 1.0f;
    for (auto* off : {"off", "no", "false"})
        if (text.equalsIgnoreCase (off))
            return 0.0f;
    return unknown (toggle, text);
}

// A number with the unit the parameter shows, within the numbers its own texts show at the
// ends of its range ("0" to "100" for mix, "1 ms" to "8000 ms" for delayMs).
std::variant<float, ValueTextError> fromNumberText (const juce::RangedAudioParameter& parameter,
                                                    const juce::String& text)
{
    const auto unit = unitAccepted (parameter);
    const auto split = numberWithUnit (text);
    if (!split || unit.isEmpty() || !split->second.equalsIgnoreCase (unit))
        return unknown (parameter, text);
    const auto low = numberWithUnit (parameter.getText (0.0f, 64));
    const auto high = numberWithUnit (parameter.getText (1.0f, 64));
    if (low && high && !within (split->first, low->first, high->first))
        return outOfRange (parameter, text);
    auto* exact = dynamic_cast<const PlainFloatParameter*> (&parameter);
    return exact != nullptr ? exact->plainValueForText (text)
                            : parameter.convertFrom0to1 (parameter.getValueForText (text));
}
} // namespace

std::optional<double> parseStrictNumber (const juce::String& text)
{
    const std::string s = text.trim().toStdString();
    if (s.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod (s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite (value))
        return std::nullopt;
    return value;
}

std::variant<float, ValueTextError> plainValueFromText (const juce::RangedAudioParameter& parameter,
                                                        const juce::String& written)
{
    const auto text = written.trim().unquoted().trim();
    if (const auto plain = parseStrictNumber (text))
        return fromNumber (parameter, *plain, text);
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return fromChoice (*choice, text);
    if (auto* toggle = dynamic_cast<const juce::AudioParameterBool*> (&parameter))
        return fromSwitch (*toggle, text);
    return fromNumberText (parameter, text);
}
} // namespace veltrane::render
