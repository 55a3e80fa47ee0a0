#include "presets/AtomicReplace.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace veltrane
{
namespace
{
// So that a power cut cannot leave an empty file under the old name after the rename.
void flushToDisk (const char* path)
{
    const int fd = ::open (path, O_RDONLY);
    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}
} // namespace

bool moveOverAtomically (const juce::File& finished, const juce::File& target)
{
    const auto from = finished.getFullPathName();
    flushToDisk (from.toRawUTF8());
    // A plain rename replaces the target atomically; the framework's move deletes the target first.
    return std::rename (from.toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}
} // namespace veltrane
