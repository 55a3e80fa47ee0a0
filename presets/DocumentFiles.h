#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Preset and bank documents on disk: XML text in UTF-8, written in the framework's default format.
namespace veltrane
{
// Creates missing parent folders and replaces the file without ever leaving it half written.
bool writeTreeToFile (const juce::ValueTree& tree, const juce::File& file);

// An invalid tree for a missing file, a folder, or anything that is not a sane XML document
// (too large, not UTF-8, binary, nested absurdly deep, malformed).
juce::ValueTree loadTreeFromFile (const juce::File& file);
} // namespace veltrane
