/*
 * Replaces a file's contents by writing the new bytes to a dot-prefixed .tmp file in the target's
 * folder and then handing it to moveOverAtomically. Any failure deletes that temporary file and
 * returns false. copyFileReplacing reads the whole source into memory and sends it through the
 * same path.
 */
#include "presets/SafeFileWrite.h"

#include "presets/AtomicReplace.h"

namespace veltrane
{
namespace
{
bool writeWholeFile (const juce::File& file, const void* data, size_t size)
{
    juce::FileOutputStream out (file);
    // The stream is rewound and truncated, so no bytes from an existing file can survive past the
    // new content.
    if (!out.openedOk() || !out.setPosition (0) || out.truncate().failed())
        return false;
    // A size of zero skips the write and leaves an empty file, which still counts as success.
    if (size > 0 && !out.write (data, size))
        return false;
    out.flush();
    return out.getStatus().wasOk();
}
} // namespace

bool replaceFileContents (const juce::File& target, const void* data, size_t size)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory())
        return false;
    const auto folder = target.getParentDirectory();
    if (!folder.createDirectory())
        return false;

    // The temporary file sits beside the target. It is named after the target with a leading dot
    // and a .tmp suffix, and a number is added if that name is taken.
    const auto temporary = folder.getNonexistentChildFile ("." + target.getFileName(), ".tmp", false);
    if (!writeWholeFile (temporary, data, size))
    {
        temporary.deleteFile();
        return false;
    }
    if (!moveOverAtomically (temporary, target))
    {
        temporary.deleteFile();
        return false;
    }
    return true;
}

bool copyFileReplacing (const juce::File& source, const juce::File& target)
{
    // A source equal to the target is left untouched and reported as success.
    if (source == target)
        return true;
    juce::MemoryBlock content;
    if (!source.existsAsFile() || !source.loadFileAsData (content))
        return false;
    return replaceFileContents (target, content.getData(), content.getSize());
}
} // namespace veltrane
