#include "PresetLoading.h"

namespace veltrane::render
{
std::optional<juce::String> applyPresetFile (VeltraneAudioProcessor&, const juce::File& file)
{
    return juce::String ("preset files are not supported yet: " + file.getFullPathName());
}
} // namespace veltrane::render
