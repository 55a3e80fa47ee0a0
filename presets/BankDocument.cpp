/*
 * Converts a preset bank to and from a ValueTree. Building writes a VeltraneBank header and then
 * one preset child per record through buildPresetTree. Reading accepts only that element type,
 * replaces both the name and the presets in content, and keeps just the children that
 * readPresetTree accepts.
 */
#include "presets/BankDocument.h"

#include "presets/PresetDocument.h"

namespace veltrane
{
namespace
{
const juce::Identifier bankType ("VeltraneBank");
}

juce::ValueTree buildBankTree (const juce::String& bankName, const std::vector<PresetRecord>& presets)
{
    juce::ValueTree tree (bankType);
    // An empty bank name is stored as "User" in the header, but each preset child still receives
    // bankName as it was passed in.
    tree.setProperty ("format", "VLTB", nullptr)
        .setProperty ("formatVersion", 4, nullptr)
        .setProperty ("plugin", "Veltrane", nullptr)
        .setProperty ("name", bankName.isEmpty() ? juce::String ("User") : bankName, nullptr)
        .setProperty ("type", "User", nullptr)
        .setProperty ("presetCount", (int)presets.size(), nullptr);
    for (const auto& preset : presets)
        tree.appendChild (buildPresetTree (preset, bankName), nullptr);
    return tree;
}

bool readBankTree (const juce::ValueTree& tree, BankContent& content)
{
    if (!tree.isValid() || !tree.hasType (bankType))
        return false;
    // A bank without a name attribute reads as "User".
    content.name = tree.getProperty ("name", "User").toString();
    content.presets.clear();
    for (const auto& child : tree)
    {
        PresetRecord record;
        if (readPresetTree (child, record))
            content.presets.push_back (std::move (record));
    }
    return true;
}
} // namespace veltrane
