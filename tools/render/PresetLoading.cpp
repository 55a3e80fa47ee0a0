/*
 * Reads a .vltp preset or a .vltb bank into a list of preset records, then either picks one by
 * name or lists their names. readPresets first tries to read the file's tree as a bank, and only
 * if that fails as a single preset. fromBank records which of the two it was. findPreset and
 * listPresetNames both go through readPresets and pass its PresetError on unchanged.
 */
#include "PresetLoading.h"

#include "presets/BankDocument.h"
#include "presets/DocumentFiles.h"
#include "presets/PresetDocument.h"

namespace veltrane::render
{
namespace
{
struct Presets
{
    // A bank needs a preset name, while a single preset file does not.
    bool fromBank = false;
    std::vector<PresetRecord> records;
};

// Every preset of a bank or preset document.
std::variant<Presets, PresetError> readPresets (const juce::File& file)
{
    if (!file.existsAsFile())
        return PresetError{"preset file not found: " + file.getFullPathName()};
    const auto tree = loadTreeFromFile (file);
    BankContent bank;
    // The tree is read as a bank first. Only when that fails is it read as a single preset.
    if (readBankTree (tree, bank))
        return Presets{true, std::move (bank.presets)};
    PresetRecord record;
    if (!readPresetTree (tree, record))
        return PresetError{"not a valid .vltp preset or .vltb bank file: " + file.getFullPathName()};
    // A single preset file always yields exactly one record, which findPreset relies on when it
    // uses front().
    return Presets{false, {std::move (record)}};
}

juce::StringArray namesOf (const Presets& presets)
{
    juce::StringArray names;
    for (const auto& preset : presets.records)
        names.add (preset.name);
    return names;
}
} // namespace

std::variant<PresetRecord, PresetError> findPreset (const juce::File& file, const juce::String& name)
{
    auto read = readPresets (file);
    if (auto* error = std::get_if<PresetError> (&read))
        return *error;
    const auto& content = std::get<Presets> (read);
    // For a preset file, an empty name or its own name returns its record. Any other name falls
    // through to the loop, which finds nothing and lists the one name the file holds.
    if (!content.fromBank && (name.isEmpty() || name == content.records.front().name))
        return content.records.front();
    // A bank with no name given is refused, and the message lists the names to choose from.
    if (content.fromBank && name.isEmpty())
        return PresetError{file.getFileName() + " is a bank; choose one of its presets with --preset-name: " +
                           namesOf (content).joinIntoString (", ")};
    // Names must match exactly and with the same case. When names repeat, the first one wins.
    for (const auto& preset : content.records)
        if (preset.name == name)
            return preset;
    return PresetError{"no preset named '" + name + "' in " + file.getFileName() +
                       "; it holds: " + namesOf (content).joinIntoString (", ")};
}

std::variant<juce::StringArray, PresetError> listPresetNames (const juce::File& file)
{
    auto read = readPresets (file);
    if (auto* error = std::get_if<PresetError> (&read))
        return *error;
    return namesOf (std::get<Presets> (read));
}
} // namespace veltrane::render
