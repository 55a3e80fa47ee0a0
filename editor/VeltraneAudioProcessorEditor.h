#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VeltraneAudioProcessor;

class VeltraneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit VeltraneAudioProcessorEditor (VeltraneAudioProcessor& processor);
    ~VeltraneAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

private:
    VeltraneAudioProcessor& processor;
};
