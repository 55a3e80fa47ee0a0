#include "presets/ApplicationDataFolder.h"

#include <cstdlib>

namespace veltrane
{
namespace
{
// A folder named by an environment variable, read as UTF-16 (user and folder names outside the
// ANSI code page are common); the shell's own answer serves when the variable is missing or not
// an absolute path.
juce::File folderFromEnvironment (const wchar_t* variable, juce::File::SpecialLocationType fallback)
{
    if (const wchar_t* value = _wgetenv (variable); value != nullptr && *value != 0)
        if (const juce::String path (value); juce::File::isAbsolutePath (path))
            return juce::File (path);
    return juce::File::getSpecialLocation (fallback);
}
} // namespace

// %APPDATA% names the roaming folder in every process the user starts.
juce::File applicationDataFolder()
{
    return folderFromEnvironment (L"APPDATA", juce::File::userApplicationDataDirectory);
}

// %PROGRAMDATA%, usually C:\ProgramData.
juce::File machineDataFolder()
{
    return folderFromEnvironment (L"PROGRAMDATA", juce::File::commonApplicationDataDirectory);
}
} // namespace veltrane
