// veltrane-bank: writes an expansion (.vltb) from a preset table, so the presets that ship
// are reviewed and changed as text.
//
// Usage: veltrane-bank TABLE OUTPUT.vltb

#include "PresetTable.h"

#include "presets/BankDocument.h"
#include "presets/DocumentFiles.h"
#include "processor/VeltraneAudioProcessor.h"

#include <cstdio>

namespace veltrane::bank
{
namespace
{
int fail (const juce::String& message)
{
    std::fprintf (stderr, "veltrane-bank: %s\n", message.toRawUTF8());
    return 1;
}
} // namespace

int runCommandLine (int argc, char* argv[])
{
    if (argc != 3)
        return fail ("usage: veltrane-bank TABLE OUTPUT.vltb");
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto tableFile = cwd.getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto output = cwd.getChildFile (juce::String::fromUTF8 (argv[2]));
    if (!tableFile.existsAsFile())
        return fail ("table not found: " + tableFile.getFullPathName());

    const auto read = readPresetTable (tableFile.loadFileAsString());
    if (auto* error = std::get_if<juce::String> (&read))
        return fail (tableFile.getFileName() + ", " + *error);
    const auto& table = std::get<PresetTable> (read);

    juce::ScopedJuceInitialiser_GUI juceRuntime; // the parameter tree needs a message manager
    VeltraneAudioProcessor processor;
    std::vector<PresetRecord> records;
    for (const auto& preset : table.presets)
    {
        auto record = buildRecord (preset, processor);
        if (auto* error = std::get_if<juce::String> (&record))
            return fail (*error);
        records.push_back (std::get<PresetRecord> (record));
    }
    if (!writeTreeToFile (buildBankTree (table.bankName, records), output))
        return fail ("cannot write " + output.getFullPathName());
    std::printf ("wrote %d presets to %s\n", (int)records.size(), output.getFullPathName().toRawUTF8());
    return 0;
}
} // namespace veltrane::bank

// A program's entry point is global.
int main (int argc, char* argv[]) { return veltrane::bank::runCommandLine (argc, argv); }
