/*
 * Implements a ranged parameter that keeps its plain value in an atomic float and derives the
 * normalised form from it when asked. Incoming plain values are snapped to the range, and
 * non-finite ones are dropped. Text goes through the attribute functions, falling back to plain
 * float formatting and parsing. The free functions let callers treat this class and JUCE's stepped
 * parameters alike, using the exact plain value whenever the parameter is a PlainFloatParameter.
 */
#include "processor/PlainFloatParameter.h"

#include "processor/ParameterText.h"

#include <cmath>

namespace veltrane
{
PlainFloatParameter::PlainFloatParameter (const juce::ParameterID& parameterId, const juce::String& name,
                                          juce::NormalisableRange<float> r, float defaultPlain,
                                          const juce::AudioParameterFloatAttributes& attributes)
    : RangedAudioParameter (parameterId, name, attributes.getAudioProcessorParameterWithIDAttributes()), range (r),
      defaultPlainValue (r.snapToLegalValue (defaultPlain)), plainValue (defaultPlainValue),
      toText (attributes.getStringFromValueFunction()), fromText (attributes.getValueFromStringFunction())
{
    // Fails the build unless the atomic float is lock-free, so reads on the audio thread never
    // take a lock.
    static_assert (std::atomic<float>::is_always_lock_free);
}

void PlainFloatParameter::setPlainValue (float plain) noexcept
{
    // NaN or infinity leaves the held value unchanged.
    if (std::isfinite (plain))
        plainValue.store (range.snapToLegalValue (plain));
}

juce::String PlainFloatParameter::textForPlainValue (float plain, int maximumLength) const
{
    const auto text = toText != nullptr ? toText (plain, maximumLength) : juce::String (plain);
    // A maximum length of zero or less means no limit.
    return maximumLength > 0 ? text.substring (0, maximumLength) : text;
}

std::optional<float> PlainFloatParameter::readPlainValue (const juce::String& text) const
{
    const float read = fromText != nullptr ? fromText (text) : text.getFloatValue();
    // Both a NaN from fromText and an infinite result give nothing.
    if (text::isUnreadable (read) || !std::isfinite (read))
        return std::nullopt;
    return range.snapToLegalValue (read);
}

float PlainFloatParameter::plainValueForText (const juce::String& text) const
{
    return readPlainValue (text).value_or (getPlainValue());
}

float PlainFloatParameter::getValue() const { return range.convertTo0to1 (plainValue.load()); }

void PlainFloatParameter::setValue (float normalisedValue)
{
    // The parameter tree and JUCE's attachments pass values through the normalised form; one
    // that comes back unchanged must not move the plain value off what was set.
    if (normalisedValue != getValue())
        setPlainValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalisedValue)));
}

float PlainFloatParameter::getDefaultValue() const { return range.convertTo0to1 (defaultPlainValue); }

juce::String PlainFloatParameter::getText (float normalisedValue, int maximumLength) const
{
    return textForPlainValue (convertFrom0to1 (normalisedValue), maximumLength);
}

float PlainFloatParameter::getValueForText (const juce::String& text) const
{
    // Unreadable text gives the normalised form of the value held now, so the parameter does not
    // move.
    return range.convertTo0to1 (plainValueForText (text));
}

float plainValueOf (const juce::RangedAudioParameter& parameter)
{
    if (const auto* plain = dynamic_cast<const PlainFloatParameter*> (&parameter))
        return plain->getPlainValue();
    // Other parameters derive their plain value from the normalised one through their own range.
    return parameter.convertFrom0to1 (parameter.getValue());
}

std::atomic<float>* plainValueSource (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId)
{
    if (auto* plain = dynamic_cast<PlainFloatParameter*> (parameters.getParameter (parameterId)))
        return &plain->plainValueSource();
    // For other parameter types, the tree's raw value pointer is returned.
    return parameters.getRawParameterValue (parameterId);
}

void setPlainValueNotifyingHost (juce::RangedAudioParameter& parameter, float plain)
{
    if (!std::isfinite (plain))
        return;
    if (auto* exact = dynamic_cast<PlainFloatParameter*> (&parameter))
    {
        exact->setPlainValue (plain);
        // setPlainValue notifies no one, so listeners are sent the new normalised value here while
        // setValue is bypassed, keeping the plain value exact.
        exact->sendValueChangedMessageToListeners (exact->getValue());
        return;
    }
    const auto& range = parameter.getNormalisableRange();
    // Other parameters are snapped in plain units before normalising and then go through the usual
    // host notification.
    parameter.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plain)));
}
} // namespace veltrane
