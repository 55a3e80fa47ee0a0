#include "presets/SafeFileWrite.h"

#include <filesystem>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <fcntl.h>
#include <unistd.h>
#endif

namespace veltrane
{
namespace
{
// Pushes the temporary file's bytes to the disk before the rename makes them the real file,
// so a power cut cannot leave an empty file under the old name.
void flushToDisk ([[maybe_unused]] const juce::File& file)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY);
    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
#endif
}

bool writeWholeFile (const juce::File& file, const void* data, size_t size)
{
    juce::FileOutputStream out (file);
    if (!out.openedOk() || !out.setPosition (0) || out.truncate().failed())
        return false;
    if (size > 0 && !out.write (data, size))
        return false;
    out.flush();
    return out.getStatus().wasOk();
}

std::filesystem::path nativePath (const juce::File& file)
{
    return std::filesystem::path (file.getFullPathName().toStdString());
}
} // namespace

bool replaceFileContents (const juce::File& target, const void* data, size_t size)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory())
        return false;
    const auto folder = target.getParentDirectory();
    if (!folder.createDirectory())
        return false;

    const auto temporary = folder.getNonexistentChildFile ("." + target.getFileName(), ".tmp", false);
    if (!writeWholeFile (temporary, data, size))
    {
        temporary.deleteFile();
        return false;
    }
    flushToDisk (temporary);

    // A plain rename replaces the target atomically; the framework's move deletes the target first.
    std::error_code error;
    std::filesystem::rename (nativePath (temporary), nativePath (target), error);
    if (error)
    {
        temporary.deleteFile();
        return false;
    }
    return true;
}

bool copyFileReplacing (const juce::File& source, const juce::File& target)
{
    if (source == target)
        return true;
    juce::MemoryBlock content;
    if (!source.existsAsFile() || !source.loadFileAsData (content))
        return false;
    return replaceFileContents (target, content.getData(), content.getSize());
}
} // namespace veltrane
