#pragma once

#include "engine/controls/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace veltrane
{
// The 36 host parameters, one per row of the parameter table, in the order hosts list them.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// The host parameter a table row describes.
std::unique_ptr<juce::RangedAudioParameter> createParameter (const engine::ParameterRow& row);

// Choice texts, by index. The index is what states and presets store.
juce::StringArray noteDivisionChoices();
juce::StringArray delayTypeChoices();
juce::StringArray stereoModeChoices();
juce::StringArray epicEngineModeChoices();
} // namespace veltrane
