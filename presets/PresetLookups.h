#pragma once

#include <juce_core/juce_core.h>

namespace veltrane
{
// Texts for preset headers and summaries. An index outside the table gives its nearest entry.
juce::String delayTypeName (int index);
juce::String stereoModeLabel (int index);
juce::String noteDivisionName (int index);
} // namespace veltrane
