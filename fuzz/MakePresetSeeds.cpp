// Writes the seed corpora of the preset and bank fuzzers with the code that writes preset
// and bank files, so the seeds are documents the plug-in itself produces.
//   make_preset_seeds <fuzz/corpus folder>
#include "presets/BankDocument.h"
#include "presets/DocumentFiles.h"
#include "presets/PresetDocument.h"

#include <cstdio>

namespace veltrane::fuzzing
{
namespace
{
// delayType is set both on the record and inside its params, since the preset fuzzer requires the
// two to agree; adjust then changes other fields on top of the defaults.
PresetRecord record (const char* name, int delayType, void (*adjust) (engine::EngineParameters&))
{
    PresetRecord r;
    r.name = name;
    r.delayType = delayType;
    r.params.delayType = delayType;
    adjust (r.params);
    return r;
}

// Four presets: the defaults, then three that push settings to large values (8000 ms free delay
// with full bloom and freeze; full drive and smear; 1000 Hz cuts and damping with -18 dB EQ and
// +12 dB output).
std::vector<PresetRecord> examples()
{
    return {
        record ("Init", 0, [] (engine::EngineParameters&) {}),
        record ("Frozen Bloom", 3,
                [] (engine::EngineParameters& p)
                {
                    p.tempoSync = false;
                    p.delayMs = 8000.0f;
                    p.bloom = 1.0f;
                    p.density = 1.0f;
                    p.freeze = true;
                    p.feedbackEngineEnabled = true;
                    p.stereoMode = 2;
                }),
        record ("Epic Throw", 2,
                [] (engine::EngineParameters& p)
                {
                    p.epicEngine = 1.0f;
                    p.epicEngineMode = 1;
                    p.throwActive = true;
                    p.drive = 1.0f;
                    p.smear = 1.0f;
                    p.noteDivision = 17;
                }),
        record ("Dark Tape \xc3\xa9", 1,
                [] (engine::EngineParameters& p)
                {
                    p.lowCutHz = 1000.0f;
                    p.highCutHz = 1000.0f;
                    p.dampingHz = 1000.0f;
                    p.duck = 1.0f;
                    p.eqLowGainDb = -18.0f;
                    p.outputGainDb = 12.0f;
                    p.repeat = 32;
                }),
    };
}

// Reports the failing path on stderr and returns false, so the caller can keep writing the
// remaining seeds.
bool write (const juce::ValueTree& tree, const juce::File& file)
{
    if (writeTreeToFile (tree, file))
        return true;
    std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
    return false;
}
} // namespace

int runCommandLine (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: make_preset_seeds <fuzz/corpus folder>\n");
        return 2;
    }
    // A relative folder argument is resolved against the current working directory.
    const juce::File corpus (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto presets = examples();
    bool ok = true;
    // Each preset goes to its own file in preset_fuzzer, numbered from 0, so four presets give
    // preset-0.vltp to preset-3.vltp.
    for (size_t i = 0; i < presets.size(); ++i)
        ok &= write (buildPresetTree (presets[i], "User"),
                     corpus.getChildFile ("preset_fuzzer").getChildFile ("preset-" + juce::String ((int)i) + ".vltp"));
    // The bank corpus gets three shapes: a bank with all the presets, one with only the first
    // preset, and one with none.
    ok &= write (buildBankTree ("Expansion", presets), corpus.getChildFile ("bank_fuzzer/expansion.vltb"));
    ok &= write (buildBankTree ("User", {presets[0]}), corpus.getChildFile ("bank_fuzzer/one.vltb"));
    ok &= write (buildBankTree ("Empty", {}), corpus.getChildFile ("bank_fuzzer/empty.vltb"));
    // Every write is attempted even after a failure. The exit code is 0 when all writes succeed, 1
    // when any failed, and 2 on wrong usage.
    return ok ? 0 : 1;
}
} // namespace veltrane::fuzzing

// A program's entry point is global.
int main (int argc, char** argv) { return veltrane::fuzzing::runCommandLine (argc, argv); }
