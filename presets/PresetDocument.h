#pragma once

#include "presets/PresetRecord.h"

#include <juce_data_structures/juce_data_structures.h>

// Preset documents: one VeltranePreset element holding a descriptive header and a Parameters child.
// Only the name, the header's delay type and the Parameters element are ever read back.
namespace veltrane
{
juce::ValueTree buildPresetTree (const PresetRecord& record, const juce::String& bankName);
juce::ValueTree buildParametersTree (const veltrane::engine::EngineParameters& p);

// Fills record and returns true, or returns false and leaves record untouched.
bool readPresetTree (const juce::ValueTree& tree, PresetRecord& record);

// Absent attributes keep their defaults; values are not clamped here (applying a preset does that).
veltrane::engine::EngineParameters readParametersTree (const juce::ValueTree& parameters);
} // namespace veltrane
