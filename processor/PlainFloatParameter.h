#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <optional>

namespace veltrane
{
// A float parameter that holds the plain value it was given, exactly. JUCE's own float
// parameter only takes normalised values, and plain -> normalised -> plain moves most values
// (375 ms comes back as 374.999969 ms). Here the normalised form is derived from the plain
// value, never the other way round.
class PlainFloatParameter : public juce::RangedAudioParameter
{
public:
    PlainFloatParameter (const juce::ParameterID& parameterId, const juce::String& name,
                         juce::NormalisableRange<float> range, float defaultPlainValue,
                         const juce::AudioParameterFloatAttributes& attributes);

    // Any thread, lock- and allocation-free. Listeners are not told (see setPlainValueNotifyingHost).
    float getPlainValue() const noexcept { return plainValue.load(); }
    void setPlainValue (float plain) noexcept;
    // Where the audio callback and the host read the plain value.
    std::atomic<float>& plainValueSource() noexcept { return plainValue; }

    float getDefaultPlainValue() const noexcept { return defaultPlainValue; }
    juce::String textForPlainValue (float plain, int maximumLength) const;
    // The plain value a typed text stands for, limited to the range; nothing when the text
    // cannot be read.
    std::optional<float> readPlainValue (const juce::String& text) const;
    // As readPlainValue, but a text that cannot be read gives the value held now.
    float plainValueForText (const juce::String& text) const;

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }
    float getValue() const override;
    // A normalised value that the current plain value already maps to keeps that plain value.
    void setValue (float normalisedValue) override;
    float getDefaultValue() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

private:
    const juce::NormalisableRange<float> range;
    const float defaultPlainValue;
    std::atomic<float> plainValue;
    const std::function<juce::String (float, int)> toText;
    const std::function<float (const juce::String&)> fromText;
};

// The plain value a parameter holds: exact for a PlainFloatParameter, derived from the
// normalised value for JUCE's stepped parameters (whose steps convert exactly).
float plainValueOf (const juce::RangedAudioParameter& parameter);

// The atomic plain value the audio callback reads for a parameter of this tree.
std::atomic<float>* plainValueSource (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId);

// Sets a plain value (limited to the range) and tells the parameter's listeners and the host,
// as setValueNotifyingHost does for a normalised one. Callers that make it one edit wrap it
// in beginChangeGesture and endChangeGesture. Ignores values that are not finite.
void setPlainValueNotifyingHost (juce::RangedAudioParameter& parameter, float plain);
} // namespace veltrane
