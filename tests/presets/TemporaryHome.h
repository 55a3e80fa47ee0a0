#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

// Points the user's folders at a fresh temporary folder for the lifetime of the object, so that
// the user application-data directory and everything under it belong to the test: HOME (with
// ~/.config) on Linux, %APPDATA% on Windows, where %PROGRAMDATA% (the installed collections'
// parent) also moves into it. On Windows the folder's name holds characters outside the ANSI
// code page, as user names often do.
class TemporaryHome
{
public:
    TemporaryHome()
    {
#ifdef _WIN32
        if (const wchar_t* old = _wgetenv (L"APPDATA"))
            previousHome = juce::String (old);
        _wputenv_s (L"APPDATA", folder.getFullPathName().toWideCharPointer());
        if (const wchar_t* old = _wgetenv (L"PROGRAMDATA"))
            previousMachineData = juce::String (old);
        _wputenv_s (L"PROGRAMDATA", folder.getChildFile ("ProgramData").getFullPathName().toWideCharPointer());
#else
        if (const char* old = std::getenv ("HOME"))
            previousHome = old;
        if (const char* config = std::getenv ("XDG_CONFIG_HOME"))
            previousConfig = config;
        if (const char* data = std::getenv ("XDG_DATA_HOME"))
            previousData = data;
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        ::unsetenv ("XDG_DATA_HOME");
#endif
    }

    ~TemporaryHome()
    {
        folder.deleteRecursively();
#ifdef _WIN32
        if (previousHome.isNotEmpty())
            _wputenv_s (L"APPDATA", previousHome.toWideCharPointer());
        if (previousMachineData.isNotEmpty())
            _wputenv_s (L"PROGRAMDATA", previousMachineData.toWideCharPointer());
#else
        if (previousHome.isNotEmpty())
            ::setenv ("HOME", previousHome.toRawUTF8(), 1);
        if (previousConfig.isNotEmpty())
            ::setenv ("XDG_CONFIG_HOME", previousConfig.toRawUTF8(), 1);
        if (previousData.isNotEmpty())
            ::setenv ("XDG_DATA_HOME", previousData.toRawUTF8(), 1);
#endif
    }

    const juce::File& path() const { return folder; }
#ifdef _WIN32
    juce::File bankFolder() const { return folder.getChildFile ("Veltrane"); }
    juce::File collectionsFolder() const { return folder.getChildFile ("ProgramData/Veltrane"); }
#else
    juce::File bankFolder() const { return folder.getChildFile (".config/Veltrane"); }
    juce::File collectionsFolder() const { return folder.getChildFile (".local/share/Veltrane"); }
#endif

private:
    // ctest runs test processes side by side: the folder must be created atomically under a
    // unique name, or two processes could pick the same one and delete each other's files.
    static juce::File makeUniqueFolder()
    {
        const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
#ifdef _WIN32
        // CreateDirectory fails when the name exists, which makes the pick atomic.
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const auto candidate =
                temp.getChildFile (juce::String (juce::CharPointer_UTF8 ("veltrane-Zoë-Ωmega-")) +
                                   juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
            if (CreateDirectoryW (candidate.getFullPathName().toWideCharPointer(), nullptr))
                return candidate;
        }
        return {};
#else
        auto pattern = temp.getChildFile ("veltrane-home-XXXXXX").getFullPathName().toStdString();
        if (::mkdtemp (pattern.data()) == nullptr)
            return {};
        return juce::File (pattern);
#endif
    }

    juce::File folder = makeUniqueFolder();
    juce::String previousHome, previousConfig, previousData, previousMachineData;
};
