#pragma once

#include <juce_core/juce_core.h>

// The user's own application-data folder, one file per platform: ~/.config (or
// $XDG_CONFIG_HOME) on Linux, the roaming %APPDATA% on Windows. Empty when it cannot be
// determined.
namespace veltrane
{
juce::File applicationDataFolder();

// The folder that installers fill for every user of the machine: %PROGRAMDATA% on Windows.
// Empty on Linux, where collections are installed for each user.
juce::File machineDataFolder();
} // namespace veltrane
