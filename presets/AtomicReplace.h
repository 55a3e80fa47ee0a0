#pragma once

#include <juce_core/juce_core.h>

// The last step of a safe write, one file per platform (AtomicReplacePosix.cpp,
// AtomicReplaceWin32.cpp): the finished temporary file's bytes are pushed to the disk and it
// then takes the target's name in one step, replacing an existing target. Readers see either
// the old file or the new one, never a mixture or no file. False, with both files as they
// were, when the replace fails.
namespace veltrane
{
bool moveOverAtomically (const juce::File& finished, const juce::File& target);
} // namespace veltrane
