#pragma once

#include <juce_core/juce_core.h>

// Writes that never leave a half-written file behind: the new content goes to a temporary file
// in the target's folder and is then renamed over the target in one step. On any failure the
// old target stays as it was and the temporary file is removed.
namespace veltrane
{
bool replaceFileContents (const juce::File& target, const void* data, size_t size);

// Copies source over target the same way. Copying a file onto itself changes nothing.
bool copyFileReplacing (const juce::File& source, const juce::File& target);
} // namespace veltrane
