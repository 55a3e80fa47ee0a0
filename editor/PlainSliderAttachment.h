#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace veltrane
{
// Keeps a slider and a parameter in step through plain values, so the knob shows and sets
// exactly the value the parameter holds. JUCE's slider attachment passes each value through
// the normalised form, which moves it (a preset's 250 ms would show as 249.99997 ms, and
// typing 250 would set that).
class PlainSliderAttachment : private juce::AudioProcessorParameter::Listener,
                              private juce::Slider::Listener,
                              private juce::AsyncUpdater
{
public:
    PlainSliderAttachment (juce::RangedAudioParameter& parameter, juce::Slider& slider, juce::UndoManager* undoManager);
    ~PlainSliderAttachment() override;

private:
    void showParameterValue();

    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override { showParameterValue(); }
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::RangedAudioParameter& parameter;
    juce::Slider& slider;
    juce::UndoManager* undoManager;
    bool showing = false; // the slider is being set from the parameter
};
} // namespace veltrane
