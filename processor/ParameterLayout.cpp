/*
 * Turns each row of the engine's parameter table into a JUCE host parameter. Choice, integer and
 * toggle rows use JUCE's stepped types. Every other row becomes a PlainFloatParameter whose range
 * comes from the row and whose text conversions are picked by the row's text family from the
 * ParameterText functions. createParameterLayout adds one parameter per table row, in table order.
 */
#include "processor/ParameterLayout.h"

#include "processor/ParameterText.h"
#include "processor/PlainFloatParameter.h"

namespace veltrane
{
namespace
{
using Attributes = juce::AudioParameterFloatAttributes;
using ToText = std::function<juce::String (float, int)>;
using FromText = std::function<float (const juce::String&)>;

// Both directions are stored on the attributes; PlainFloatParameter reads them back as its toText
// and fromText.
Attributes textAttributes (ToText toText, FromText fromText)
{
    return Attributes()
        .withStringFromValueFunction (std::move (toText))
        .withValueFromStringFunction (std::move (fromText));
}

Attributes percent (int decimals, bool withSign)
{
    // The maximum-length argument is ignored here; PlainFloatParameter cuts the text to length
    // itself.
    return textAttributes ([=] (float v, int) { return text::percentToText (v, decimals, withSign); },
                           [] (const juce::String& t) { return text::percentFromText (t); });
}

Attributes millisecondsText()
{
    return textAttributes ([] (float v, int) { return text::millisecondsToText (v); },
                           [] (const juce::String& t) { return text::millisecondsFromText (t); });
}

Attributes hertzText()
{
    return textAttributes ([] (float v, int) { return text::hertzToText (v); },
                           [] (const juce::String& t) { return text::hertzFromText (t); });
}

Attributes decibelsText()
{
    return textAttributes ([] (float v, int) { return text::decibelsToText (v); },
                           [] (const juce::String& t) { return text::decibelsFromText (t); });
}

Attributes widthText()
{
    return textAttributes ([] (float v, int) { return text::widthToText (v); },
                           [] (const juce::String& t) { return text::widthFromText (t); });
}

// The centre is captured by value, so each quality parameter converts with its own skew.
Attributes qualityPositionText (double centre)
{
    return textAttributes ([=] (float v, int) { return text::qualityPositionToText (v, centre); },
                           [=] (const juce::String& t) { return text::qualityPositionFromText (t, centre); });
}

juce::NormalisableRange<float> rangeOf (const engine::ParameterRow& row)
{
    juce::NormalisableRange<float> range (row.range.low, row.range.high);
    // setSkewForCentre puts the row's centre at normalised 0.5; rows without a centre stay linear.
    if (row.centre)
        range.setSkewForCentre ((float)*row.centre);
    return range;
}

Attributes textsOf (const engine::ParameterRow& row)
{
    using enum engine::TextFamily;
    switch (row.text)
    {
    case percentWhole:
        return percent (0, false);
    case percentOneDecimal:
        return percent (1, false);
    case percentWholeSigned:
        return percent (0, true);
    case percentOneDecimalSigned:
        return percent (1, true);
    case milliseconds:
        return millisecondsText();
    case hertz:
        return hertzText();
    case decibels:
        return decibelsText();
    case width:
        return widthText();
    case qualityPosition:
        // Relies on every qualityPosition row carrying a centre, which is dereferenced without a
        // check.
        return qualityPositionText (*row.centre);
    case framework:
        break;
    }
    // framework rows get default attributes with empty text functions. PlainFloatParameter then
    // falls back to juce::String(plain) for display and getFloatValue for reading.
    return {};
}

// A whole-number parameter that says it moves in steps, as its choices and toggles do: VST3
// hosts then automate its values one by one (JUCE's own integer parameter calls itself continuous).
struct SteppedIntParameter final : juce::AudioParameterInt
{
    using AudioParameterInt::AudioParameterInt;
    bool isDiscrete() const override { return true; }
};

juce::StringArray textsOf (std::span<const char* const> choices)
{
    juce::StringArray texts;
    for (const auto* choice : choices)
        texts.add (choice);
    return texts;
}
} // namespace

std::unique_ptr<juce::RangedAudioParameter> createParameter (const engine::ParameterRow& row)
{
    // Every parameter gets version hint 1.
    const juce::ParameterID id{row.id, 1};
    // Settings the engine never hears stay in states and presets but are offered to no automation.
    const bool automatable = row.use == engine::EngineUse::heard;
    using enum engine::ParameterKind;
    switch (row.kind)
    {
    case choice:
        // The row's float default is truncated to a choice index.
        return std::make_unique<juce::AudioParameterChoice> (
            id, row.name, textsOf (row.choices), (int)row.defaultValue,
            juce::AudioParameterChoiceAttributes().withAutomatable (automatable));
    case integer:
        // Integer and toggle parameters are built without attributes, so the heard/unheard
        // automatable split reaches only choice and real rows.
        return std::make_unique<SteppedIntParameter> (id, row.name, (int)row.range.low, (int)row.range.high,
                                                      (int)row.defaultValue);
    case toggle:
        return std::make_unique<juce::AudioParameterBool> (id, row.name, row.defaultValue > 0.5f);
    case real:
        break;
    }
    // Real rows reach this point through the break, as does any kind the switch does not return
    // from.
    return std::make_unique<PlainFloatParameter> (id, row.name, rangeOf (row), row.defaultValue,
                                                  textsOf (row).withAutomatable (automatable));
}

// Each call builds a fresh StringArray from the engine's text list; the index of a text is its
// stored value.
juce::StringArray noteDivisionChoices() { return textsOf (engine::noteDivisionTexts); }
juce::StringArray delayTypeChoices() { return textsOf (engine::delayTypeTexts); }
juce::StringArray stereoModeChoices() { return textsOf (engine::stereoModeTexts); }
juce::StringArray epicEngineModeChoices() { return textsOf (engine::epicEngineModeTexts); }

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Table order becomes host order, so reordering rows changes how hosts list and index the
    // parameters.
    for (const auto& row : engine::parameterTable)
        layout.add (createParameter (row));
    return layout;
}
} // namespace veltrane
