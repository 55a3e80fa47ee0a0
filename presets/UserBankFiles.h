#pragma once

#include <juce_core/juce_core.h>

// Where the user bank lives: the "Veltrane" folder of the user's application-data directory
// (~/.config on Linux, %APPDATA% on Windows). Computed afresh at every use. Both are empty files when the
// application-data directory cannot be determined, so nothing is written elsewhere.
namespace veltrane
{
juce::File userBankFile();
juce::File legacyUserBankFile(); // older location, read once for migration

// Where installed collections such as Essentials.vltb live, read-only: $XDG_DATA_HOME/Veltrane
// or ~/.local/share/Veltrane on Linux, %PROGRAMDATA%\Veltrane on Windows (filled by the installer
// for every user). The bank selector lists every .vltb file in it. Empty when the folder above it
// cannot be determined.
juce::File installedExpansionsFolder();
} // namespace veltrane
