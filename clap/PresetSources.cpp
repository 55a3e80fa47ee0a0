/*
 * Turns a preset location from the host into PresetEntry values. The plug-in location yields the
 * factory init program, and a file location is read first as a bank and then as a single preset.
 * findPreset reuses that listing and picks the entry whose load key matches, so discovery and
 * loading agree on keys.
 */
#include "clap/PresetSources.h"

#include "clap/abi/PresetLoad.h"
#include "presets/BankDocument.h"
#include "presets/DocumentFiles.h"
#include "presets/PresetDocument.h"
#include "presets/PresetTexts.h"
#include "processor/FactoryPrograms.h"

namespace veltrane::clap
{
namespace
{
namespace text = veltrane::preset_text;

bool readPresetsInFile (const juce::File& file, std::vector<PresetEntry>& entries, juce::String& error)
{
    const auto tree = loadTreeFromFile (file);
    BankContent bank;
    // A bank is tried first, and only a tree that is not a bank is read as a single preset, which
    // gets an empty key. For example, a bank with presets named A, "" and C yields keys "0" and
    // "2".
    if (readBankTree (tree, bank))
    {
        // Keys count every preset the bank reads, named or not: they are its editor list's positions.
        for (size_t i = 0; i < bank.presets.size(); ++i)
            if (bank.presets[i].name.isNotEmpty())
                entries.push_back ({juce::String ((int)i), std::move (bank.presets[i])});
        return true;
    }
    PresetRecord record;
    if (readPresetTree (tree, record))
    {
        entries.push_back ({{}, std::move (record)});
        return true;
    }
    // The error text follows the file's extension, not which of the two readers failed.
    error =
        file.hasFileExtension (text::bankExtension) ? text::bankImportFailed.message : text::presetImportFailed.message;
    return false;
}

// Builds the entry from factory program 0, with the delay type taken from that program's values.
PresetEntry factoryInit()
{
    const auto& program = veltrane::factoryPrograms().getReference (0);
    PresetRecord record;
    record.name = program.name;
    record.params = program.values;
    record.delayType = program.values.delayType;
    return {factoryInitLoadKey, record};
}
} // namespace

bool readPresetsAt (uint32_t locationKind, const char* location, std::vector<PresetEntry>& entries, juce::String& error)
{
    // entries is cleared first, so a failed read never leaves behind entries from an earlier call.
    entries.clear();
    if (locationKind == clap_abi::presetLocationPlugin)
    {
        entries.push_back (factoryInit());
        return true;
    }
    if (locationKind != clap_abi::presetLocationFile || location == nullptr || !juce::File::isAbsolutePath (location))
    {
        error = "Not a location of Veltrane presets.";
        return false;
    }
    return readPresetsInFile (juce::File (juce::String::fromUTF8 (location)), entries, error);
}

bool findPreset (uint32_t locationKind, const char* location, const char* loadKey, PresetRecord& record,
                 juce::String& error)
{
    std::vector<PresetEntry> entries;
    if (!readPresetsAt (locationKind, location, entries, error))
        return false;
    // A null load key compares as an empty key, which matches an entry with an empty key, such as
    // a single-preset file's.
    const auto key = loadKey != nullptr ? juce::String::fromUTF8 (loadKey) : juce::String();
    for (auto& entry : entries)
    {
        if (entry.loadKey == key)
        {
            record = std::move (entry.record);
            return true;
        }
    }
    error = key.isEmpty() ? "A load key must choose one of the presets here."
                          : "No preset here has the load key \"" + key + "\".";
    return false;
}
} // namespace veltrane::clap
