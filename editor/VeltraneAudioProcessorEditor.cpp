#include "editor/VeltraneAudioProcessorEditor.h"

#include "processor/VeltraneAudioProcessor.h"

VeltraneAudioProcessorEditor::VeltraneAudioProcessorEditor (VeltraneAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setSize (980, 640);
}

VeltraneAudioProcessorEditor::~VeltraneAudioProcessorEditor() = default;

void VeltraneAudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }
