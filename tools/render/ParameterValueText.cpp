#include "ParameterValueText.h"

#include "processor/PlainFloatParameter.h"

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

juce::String plainRange (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    return juce::String (range.start) + " to " + juce::String (range.end);
}

std::variant<float, ValueTextError> fromChoice (const juce::AudioParameterChoice& choice, const juce::String& text)
{
    for (int i = 0; i < choice.choices.size(); ++i)
        if (choice.choices[i].equalsIgnoreCase (text))
            return (float)i;
    return ValueTextError{"unknown value '" + text + "' for " + choice.paramID + ": accepted are " +
                          choice.choices.joinIntoString (", ") + ", or an index 0 to " +
                          juce::String (choice.choices.size() - 1)};
}

std::variant<float, ValueTextError> fromSwitch (const juce::AudioParameterBool& toggle, const juce::String& text)
{
    for (auto* on : {"on", "yes", "true"})
        if (text.equalsIgnoreCase (on))
            return 1.0f;
    for (auto* off : {"off", "no", "false"})
        if (text.equalsIgnoreCase (off))
            return 0.0f;
    return ValueTextError{"unknown value '" + text + "' for " + toggle.paramID +
                          ": accepted are on, off, yes, no, true, false, 1 or 0"};
}

std::variant<float, ValueTextError> fromNumberText (const juce::RangedAudioParameter& parameter,
                                                    const juce::String& text)
{
    // Amounts show a bare number that means percent, so they accept "%" as their unit.
    auto unit = unitShownBy (parameter);
    const auto* exact = dynamic_cast<const PlainFloatParameter*> (&parameter);
    if (unit.isEmpty() && exact != nullptr)
        unit = "%";
    const auto split = numberWithUnit (text);
    if (split && unit.isNotEmpty() && split->second.equalsIgnoreCase (unit))
        return exact != nullptr ? exact->plainValueForText (text)
                                : parameter.convertFrom0to1 (parameter.getValueForText (text));

    const auto example = parameter.getText (parameter.getDefaultValue(), 64);
    return ValueTextError{"unknown value '" + text + "' for " + parameter.paramID + ": accepted are a plain number (" +
                          plainRange (parameter) + ")" +
                          (unit.isEmpty()
                               ? juce::String()
                               : " or a number with its unit " + unit + " (as in '" +
                                     (unit == "%" && !example.endsWith ("%") ? example + "%" : example) + "')")};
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
    if (const auto number = parseStrictNumber (text))
        return (float)*number;
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return fromChoice (*choice, text);
    if (auto* toggle = dynamic_cast<const juce::AudioParameterBool*> (&parameter))
        return fromSwitch (*toggle, text);
    return fromNumberText (parameter, text);
}
} // namespace veltrane::render
