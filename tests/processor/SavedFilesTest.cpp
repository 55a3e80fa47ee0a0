// Files that users saved with earlier versions must keep loading to the same values and
// the same sound. tests/data/saved holds plug-in states, a preset and a bank written by
// version 0.9.0, with every parameter away from its default in at least one of them, and
// what that version read back from each: every parameter's plain value and a short render.
// These files are never regenerated; a failure here means saved work would change.
// (VELTRANE_WRITE_SAVED_FILES=1 only fills in files that are missing, for a new case.)

#include "presets/BankDocument.h"
#include "presets/DocumentFiles.h"
#include "presets/PresetDocument.h"
#include "processor/ParameterIds.h"
#include "processor/PlainFloatParameter.h"
#include "processor/VeltraneAudioProcessor.h"
#include "support/CorpusRender.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace veltrane;
using namespace veltrane::saved_files;

bool writingMissingFiles()
{
    const char* flag = std::getenv ("VELTRANE_WRITE_SAVED_FILES");
    return flag != nullptr && std::string (flag) == "1";
}

// Plain values away from every default. The second set holds the other switch positions,
// so that every parameter is off its default somewhere in the corpus.
const std::map<std::string, float> firstSettings = {
    {"mix", 0.73f},        {"noteDivision", 11.0f},  {"tempoSync", 0.0f},      {"delayMs", 61.25f},
    {"delayType", 2.0f},   {"stereoMode", 1.0f},     {"feedback", 0.81f},      {"lowCut", 145.0f},
    {"highCut", 9300.0f},  {"damping", 6100.0f},     {"duck", 0.37f},          {"width", 0.85f},
    {"diffusion", 0.64f},  {"bloom", 0.42f},         {"drive", 0.31f},         {"preDelayMs", 125.5f},
    {"repeat", 13.0f},     {"density", 0.57f},       {"smear", 0.46f},         {"tail", 0.78f},
    {"eqLowFreq", 240.0f}, {"eqLowGain", -4.5f},     {"eqLowQ", 1.3f},         {"eqMidFreq", 2400.0f},
    {"eqMidGain", 3.25f},  {"eqMidQ", 0.45f},        {"eqHighFreq", 11000.0f}, {"eqHighGain", -9.0f},
    {"eqHighQ", 2.2f},     {"freeze", 0.0f},         {"throw", 1.0f},          {"outputGain", -3.5f},
    {"epicEngine", 0.66f}, {"epicEngineMode", 1.0f}, {"feedbackEngine", 1.0f}, {"bypass", 0.0f},
};

const std::map<std::string, float> secondSettings = {
    {"mix", 0.22f},        {"noteDivision", 17.0f},  {"tempoSync", 0.0f},      {"delayMs", 43.0f},
    {"delayType", 3.0f},   {"stereoMode", 2.0f},     {"feedback", 0.35f},      {"lowCut", 610.0f},
    {"highCut", 4200.0f},  {"damping", 2500.0f},     {"duck", 0.9f},           {"width", 0.2f},
    {"diffusion", 0.12f},  {"bloom", 0.88f},         {"drive", 0.77f},         {"preDelayMs", 480.0f},
    {"repeat", 29.0f},     {"density", 0.93f},       {"smear", 0.05f},         {"tail", 0.11f},
    {"eqLowFreq", 33.0f},  {"eqLowGain", 10.5f},     {"eqLowQ", 7.5f},         {"eqMidFreq", 160.0f},
    {"eqMidGain", -16.0f}, {"eqMidQ", 9.1f},         {"eqHighFreq", 1500.0f},  {"eqHighGain", 6.75f},
    {"eqHighQ", 0.15f},    {"freeze", 1.0f},         {"throw", 1.0f},          {"outputGain", 7.25f},
    {"epicEngine", 0.18f}, {"epicEngineMode", 1.0f}, {"feedbackEngine", 1.0f}, {"bypass", 1.0f},
};

using ParameterValues = std::map<std::string, float>;

void applySettings (VeltraneAudioProcessor& processor, const std::map<std::string, float>& settings)
{
    for (const auto& [id, plain] : settings)
        processor.setParameterValue (id, plain);
}

ParameterValues parameterValues (VeltraneAudioProcessor& processor)
{
    ParameterValues values;
    for (const auto* id : veltrane::param::allIds)
        values[id] = veltrane::plainValueSource (processor.parameters, id)->load();
    return values;
}

// Parameters as text, one "id name value" line each; the name lets the CLAP test find them.
void writeParameterFile (const std::filesystem::path& path, VeltraneAudioProcessor& processor)
{
    std::ofstream file (path);
    for (const auto* id : veltrane::param::allIds)
    {
        char value[64];
        std::snprintf (value, sizeof (value), "%.9g", veltrane::plainValueSource (processor.parameters, id)->load());
        file << id << '\t' << processor.parameters.getParameter (id)->getName (64) << '\t' << value << '\n';
    }
}

void writeRender (const std::filesystem::path& path, const std::vector<float>& samples)
{
    std::ofstream file (path, std::ios::binary);
    file.write (reinterpret_cast<const char*> (samples.data()), (std::streamsize) (samples.size() * sizeof (float)));
}

juce::File savedFile (const std::string& name) { return juce::File (savedPath (name).string()); }

void writeState (const std::map<std::string, float>& settings, const std::string& name)
{
    VeltraneAudioProcessor processor;
    applySettings (processor, settings);
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    savedFile (name).replaceWithData (block.getData(), block.getSize());
}

PresetRecord recordOf (const std::map<std::string, float>& settings, const juce::String& name)
{
    VeltraneAudioProcessor processor;
    applySettings (processor, settings);
    PresetRecord record;
    record.name = name;
    record.params = processor.captureEngineParameters();
    // The capture fixes these two; a preset written by hand or an older version may hold others.
    record.params.feedback = settings.at ("feedback");
    record.params.preDelayMs = settings.at ("preDelayMs");
    record.delayType = record.params.delayType;
    return record;
}

// Writes the saved files of today's version where they are missing.
void writeMissingSavedFiles()
{
    std::filesystem::create_directories (savedPath (""));
    if (!std::filesystem::exists (savedPath ("state.juce")))
        writeState (firstSettings, "state.juce");
    if (!std::filesystem::exists (savedPath ("state.clap")))
        writeState (secondSettings, "state.clap"); // the CLAP layer streams exactly this envelope
    if (!std::filesystem::exists (savedPath ("preset.vltp")))
        veltrane::writeTreeToFile (veltrane::buildPresetTree (recordOf (firstSettings, "Saved Preset"), "Saved Bank"),
                                   savedFile ("preset.vltp"));
    if (!std::filesystem::exists (savedPath ("bank.vltb")))
        veltrane::writeTreeToFile (veltrane::buildBankTree ("Saved Bank", {recordOf (secondSettings, "Second Settings"),
                                                                           recordOf (firstSettings, "First Settings")}),
                                   savedFile ("bank.vltb"));
}

// Values that 0.9.0 moved while loading: it passed every value through the normalised form,
// which turned the 125.5 ms in its preset documents into 125.499992 ms. Parameters now hold
// the value the document holds. (Pre Delay does not reach the sound, so the renders agree.)
struct ExactNow
{
    const char* expectedName;
    const char* id;
    float documentValue;
};
const ExactNow exactNow[] = {
    {"preset.vltp", "preDelayMs", 125.5f},
    {"bank.vltb-2", "preDelayMs", 125.5f},
};

float valueLoadedNow (const char* expectedName, const std::string& id, float loadedBy090)
{
    for (const auto& e : exactNow)
        if (expectedName == std::string (e.expectedName) && id == e.id)
        {
            EXPECT_NEAR (e.documentValue, loadedBy090, 1.0e-5f) << id << ": only the rounding may differ";
            return e.documentValue;
        }
    return loadedBy090;
}

// How each saved file reaches a fresh processor.
struct SavedCase
{
    const char* expectedName; // the .params and .f32 files
    std::function<bool (VeltraneAudioProcessor&)> load;
};

bool loadState (VeltraneAudioProcessor& processor, const char* name)
{
    juce::MemoryBlock block;
    if (!savedFile (name).loadFileAsData (block))
        return false;
    processor.setStateInformation (block.getData(), (int)block.getSize());
    return true;
}

bool loadPreset (VeltraneAudioProcessor& processor)
{
    PresetRecord record;
    if (!veltrane::readPresetTree (veltrane::loadTreeFromFile (savedFile ("preset.vltp")), record))
        return false;
    processor.applyEngineParameters (record.params);
    return record.name == "Saved Preset";
}

bool loadBankEntry (VeltraneAudioProcessor& processor, size_t index, const char* name)
{
    veltrane::BankContent bank;
    if (!veltrane::readBankTree (veltrane::loadTreeFromFile (savedFile ("bank.vltb")), bank) ||
        bank.name != "Saved Bank" || bank.presets.size() != 2)
        return false;
    processor.applyEngineParameters (bank.presets[index].params);
    return bank.presets[index].name == name;
}

const SavedCase savedCases[] = {
    {"state.juce", [] (VeltraneAudioProcessor& p) { return loadState (p, "state.juce"); }},
    {"state.clap", [] (VeltraneAudioProcessor& p) { return loadState (p, "state.clap"); }},
    {"preset.vltp", loadPreset},
    {"bank.vltb-1", [] (VeltraneAudioProcessor& p) { return loadBankEntry (p, 0, "Second Settings"); }},
    {"bank.vltb-2", [] (VeltraneAudioProcessor& p) { return loadBankEntry (p, 1, "First Settings"); }},
};
} // namespace

TEST (SavedFiles, LoadToTheValuesAndSoundOfTheVersionThatWroteThem)
{
    if (writingMissingFiles())
        writeMissingSavedFiles();

    for (const auto& c : savedCases)
    {
        SCOPED_TRACE (c.expectedName);
        const auto parametersPath = savedPath (std::string (c.expectedName) + ".params");
        const auto renderPath = savedPath (std::string (c.expectedName) + ".f32");

        VeltraneAudioProcessor processor;
        ASSERT_TRUE (c.load (processor));
        if (writingMissingFiles() && !std::filesystem::exists (parametersPath))
        {
            writeParameterFile (parametersPath, processor);
            writeRender (renderPath, renderThrough (processor));
            continue;
        }

        const auto expected = readParameterFile (parametersPath);
        ASSERT_EQ (expected.size(), veltrane::param::allIds.size());
        const auto loaded = parameterValues (processor);
        for (const auto& [id, parameter] : expected)
            EXPECT_EQ (loaded.at (id), valueLoadedNow (c.expectedName, id, parameter.value)) << id;

        EXPECT_EQ (movedSamples (renderThrough (processor), readRender (renderPath)), 0u);
    }
}

TEST (SavedFiles, HoldEveryParameterAwayFromItsDefault)
{
    VeltraneAudioProcessor fresh;
    const auto defaults = parameterValues (fresh);
    std::map<std::string, int> changedIn;
    for (const auto& c : savedCases)
        for (const auto& [id, parameter] : readParameterFile (savedPath (std::string (c.expectedName) + ".params")))
            changedIn[id] += parameter.value != defaults.at (id) ? 1 : 0;

    ASSERT_EQ (changedIn.size(), veltrane::param::allIds.size());
    for (const auto& [id, count] : changedIn)
        EXPECT_GT (count, 0) << id << " is at its default in every saved file";
}
