#pragma once

#include "presets/PresetRecord.h"

#include <juce_core/juce_core.h>

#include <variant>

namespace veltrane::render
{
struct PresetError
{
    juce::String message;
};

// The preset named `name` in a bank file (.vltb), or the preset of a preset file (.vltp), whose
// name must then match when one is given.
std::variant<PresetRecord, PresetError> findPreset (const juce::File& file, const juce::String& name);

// The names of the presets in a bank file, or the one name in a preset file.
std::variant<juce::StringArray, PresetError> listPresetNames (const juce::File& file);
} // namespace veltrane::render
