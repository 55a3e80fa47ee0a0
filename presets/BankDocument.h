#pragma once

#include "presets/PresetRecord.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

// Bank documents (the user bank and expansion files): a VeltraneBank element with one
// VeltranePreset child per preset, each carrying the bank's name.
namespace veltrane
{
juce::ValueTree buildBankTree (const juce::String& bankName, const std::vector<PresetRecord>& presets);

struct BankContent
{
    juce::String name{"User"};
    std::vector<PresetRecord> presets;
};

// Children that are not valid presets are dropped; the header's preset count is not trusted.
// Returns false for anything that is not a bank document.
bool readBankTree (const juce::ValueTree& tree, BankContent& content);
} // namespace veltrane
