/*
 * On Linux, the framework's user application-data folder, with no machine-wide folder.
 */
#include "presets/ApplicationDataFolder.h"

namespace veltrane
{
juce::File applicationDataFolder() { return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory); }

juce::File machineDataFolder() { return {}; }
} // namespace veltrane
