#include "PresetLoading.h"

#include "presets/DocumentFiles.h"
#include "presets/PresetDocument.h"

namespace veltrane::render
{
std::optional<juce::String> applyPresetFile (VeltraneAudioProcessor& processor, const juce::File& file)
{
    if (!file.existsAsFile())
        return "preset file not found: " + file.getFullPathName();
    PresetRecord record;
    if (!readPresetTree (loadTreeFromFile (file), record))
        return "not a valid .vltp preset file: " + file.getFullPathName();
    processor.applyEngineParameters (record.params);
    return std::nullopt;
}
} // namespace veltrane::render
