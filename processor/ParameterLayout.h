#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace veltrane
{
// The 36 host parameters, in the order hosts list them.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Choice texts, by index. The index is what states and presets store.
juce::StringArray noteDivisionChoices();
juce::StringArray delayTypeChoices();
juce::StringArray stereoModeChoices();
juce::StringArray epicEngineModeChoices();
} // namespace veltrane
