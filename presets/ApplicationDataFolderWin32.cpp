#include "presets/ApplicationDataFolder.h"

#include <cstdlib>

namespace veltrane
{
juce::File applicationDataFolder()
{
    // %APPDATA% names the roaming folder in every process the user starts; it is read as
    // UTF-16, as user names outside the ANSI code page are common. The shell's own answer
    // serves when the variable is missing or not an absolute path.
    if (const wchar_t* roaming = _wgetenv (L"APPDATA"); roaming != nullptr && *roaming != 0)
        if (const juce::String path (roaming); juce::File::isAbsolutePath (path))
            return juce::File (path);
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}
} // namespace veltrane
