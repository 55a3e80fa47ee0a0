#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

// Points HOME at a fresh temporary folder for the lifetime of the object, so that the user
// application-data directory (~/.config) and everything under it belong to the test.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (const char* old = std::getenv ("HOME"))
            previousHome = old;
        if (const char* config = std::getenv ("XDG_CONFIG_HOME"))
            previousConfig = config;
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }

    ~TemporaryHome()
    {
        folder.deleteRecursively();
        if (previousHome.isNotEmpty())
            ::setenv ("HOME", previousHome.toRawUTF8(), 1);
        if (previousConfig.isNotEmpty())
            ::setenv ("XDG_CONFIG_HOME", previousConfig.toRawUTF8(), 1);
    }

    const juce::File& path() const { return folder; }
    juce::File bankFolder() const { return folder.getChildFile (".config/Veltrane"); }

private:
    // ctest runs test processes side by side: the folder must be created atomically under a
    // unique name, or two processes could pick the same one and delete each other's files.
    static juce::File makeUniqueFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("veltrane-home-XXXXXX")
                           .getFullPathName()
                           .toStdString();
        if (::mkdtemp (pattern.data()) == nullptr)
            return {};
        return juce::File (pattern);
    }

    juce::File folder = makeUniqueFolder();
    juce::String previousHome, previousConfig;
};
