#pragma once

#include "RenderOptions.h"

#include "presets/PresetRecord.h"

#include <variant>

class VeltraneAudioProcessor;

namespace veltrane::bank
{
// One preset of a preset table: a name, what it is for, and the parameters it changes from
// "Factory Init", as written.
struct TablePreset
{
    juce::String name;
    juce::String intent;
    bool sustains = false; // meant to ring on for longer than 8 seconds
    std::vector<render::ParameterSetting> settings;
};

struct PresetTable
{
    juce::String bankName;
    std::vector<TablePreset> presets;
};

// Reads the text format of presets/essentials/Essentials.txt. Errors name the line.
std::variant<PresetTable, juce::String> readPresetTable (const juce::String& text);

// The record of a table preset: "Factory Init" with the preset's settings applied through the
// processor's parameters, as the preset bar would capture it.
std::variant<PresetRecord, juce::String> buildRecord (const TablePreset& preset, VeltraneAudioProcessor& processor);
} // namespace veltrane::bank
