#pragma once

#include "processor/VeltraneAudioProcessor.h"

#include <optional>

namespace veltrane::render
{
// Reads a preset file and applies it as the editor would. Returns an error text on failure.
std::optional<juce::String> applyPresetFile (VeltraneAudioProcessor& processor, const juce::File& file);
} // namespace veltrane::render
