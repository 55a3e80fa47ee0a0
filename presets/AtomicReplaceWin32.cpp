#include "presets/AtomicReplace.h"

#include <windows.h>

namespace veltrane
{
namespace
{
// So that a power cut cannot leave an empty file under the old name after the move.
void flushToDisk (const wchar_t* path)
{
    const HANDLE file = CreateFileW (path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
    {
        FlushFileBuffers (file);
        CloseHandle (file);
    }
}
} // namespace

bool moveOverAtomically (const juce::File& finished, const juce::File& target)
{
    // Wide paths throughout: user folders often have names outside the ANSI code page.
    const auto from = finished.getFullPathName();
    const auto to = target.getFullPathName();
    flushToDisk (from.toWideCharPointer());
    // A plain rename fails on Windows when the target exists, and the framework's move deletes
    // the target first; MoveFileEx replaces it in one step on the same volume.
    return MoveFileExW (from.toWideCharPointer(), to.toWideCharPointer(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
} // namespace veltrane
