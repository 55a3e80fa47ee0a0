#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace veltrane
{
// The host's saved state: the parameter tree as XML, with the built-in program index as
// the root attribute "factoryProgram", in the framework's binary XML envelope.
void saveState (juce::AudioProcessorValueTreeState& parameters, int currentProgram, juce::MemoryBlock& destination);

// Restores the parameter tree from such a block and returns its program index (the
// current one when the attribute is missing). A malformed block, or a document with
// another root, changes nothing and gives no value.
std::optional<int> loadState (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes,
                              int currentProgram);
} // namespace veltrane
