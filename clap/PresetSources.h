#pragma once

#include "presets/PresetRecord.h"

#include <juce_core/juce_core.h>

#include <vector>

// The presets a host can find and load, named as the preset-discovery and preset-load
// extensions name them: a location kind, a location and a load key. A single-preset file
// (.vltp) holds one preset without a key; a bank (.vltb, the user bank among them) holds
// presets keyed by their position; the plug-in itself holds "Factory Init". Files are read
// exactly as the editor's LOAD reads them. Any thread; no plug-in instance needed.
namespace veltrane::clap
{
// The load key of the built-in program "Factory Init" inside the plug-in.
inline constexpr const char* factoryInitLoadKey = "factory-init";

struct PresetEntry
{
    juce::String loadKey; // empty for the one preset of a single-preset file
    PresetRecord record;
};

// Every preset at a location; a bank's presets without a name are left out, as the editor
// lists none. False, with the reason, for a location that holds no Veltrane presets.
bool readPresetsAt (uint32_t locationKind, const char* location, std::vector<PresetEntry>& entries,
                    juce::String& error);

// The one preset at a location with this load key (null for a single-preset file).
bool findPreset (uint32_t locationKind, const char* location, const char* loadKey, PresetRecord& record,
                 juce::String& error);
} // namespace veltrane::clap
