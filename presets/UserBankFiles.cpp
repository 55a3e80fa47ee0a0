/*
 * Builds the paths of the user bank files under the application-data folder, and the folder of
 * installed collections. It returns an empty juce::File wherever the base folder has an empty
 * path.
 */
#include "presets/UserBankFiles.h"

#include "presets/ApplicationDataFolder.h"

namespace veltrane
{
namespace
{
juce::File userBankFolderChild (const char* fileName)
{
    const auto base = applicationDataFolder();
    // An empty base path gives an empty File, so callers see the failure instead of a path built
    // from nothing.
    if (base.getFullPathName().isEmpty())
        return {};
    return base.getChildFile ("Veltrane").getChildFile (fileName);
}
} // namespace

juce::File userBankFile() { return userBankFolderChild ("UserBank.vltb"); }

juce::File legacyUserBankFile() { return userBankFolderChild ("UserBank.xml"); }

juce::File installedExpansionsFolder()
{
#if JUCE_WINDOWS
    const auto machine = machineDataFolder();
    return machine.getFullPathName().isEmpty() ? juce::File() : machine.getChildFile ("Veltrane");
#else
    // $XDG_DATA_HOME/Veltrane, or ~/.local/share/Veltrane when that is unset or not absolute.
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // Only an absolute XDG_DATA_HOME is used; an empty or relative value falls through to the
    // home-directory default.
    if (juce::File::isAbsolutePath (dataHome))
        return juce::File (dataHome).getChildFile ("Veltrane");
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Veltrane");
#endif
}
} // namespace veltrane
