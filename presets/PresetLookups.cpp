#include "presets/PresetLookups.h"

#include "processor/ParameterLayout.h"

namespace veltrane
{
namespace
{
juce::String clampedEntry (const juce::StringArray& table, int index)
{
    return table[juce::jlimit (0, table.size() - 1, index)];
}
} // namespace

juce::String delayTypeName (int index) { return clampedEntry (delayTypeChoices(), index); }

// Upper case on purpose: summaries shout the stereo mode, unlike the parameter's choice texts.
juce::String stereoModeLabel (int index) { return clampedEntry ({"STRAIGHT", "CROSS", "PING"}, index); }

juce::String noteDivisionName (int index) { return clampedEntry (noteDivisionChoices(), index); }
} // namespace veltrane
