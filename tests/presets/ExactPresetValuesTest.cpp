/*
 * Checks that plain parameter values pass through preset files bit for bit. Each scene sets values
 * over factory program 0 and snapshots every parameter. It then exports through the store's file
 * dialog, moves all values away, imports the file and compares with EXPECT_EQ. A second test
 * writes a document by hand and checks that its decimal values are what the processor and the
 * saved user bank then hold.
 */
#include "PresetStoreFixture.h"

#include "presets/PresetDocument.h"

// A preset keeps each plain value exactly as the parameter's 32-bit float: what is saved
// from the processor, written to a file and applied again is what was set.
namespace
{
// A named list of parameter id and plain value pairs; the empty list checks the defaults alone.
struct Scene
{
    const char* name;
    std::vector<std::pair<const char*, float>> values;
};

// Values a normalised round trip moves on skewed ranges, and the ends of ranges.
const Scene scenes[] = {
    {"Defaults", {}},
    {"Centres",
     {{"tempoSync", 0.0f},
      {"delayMs", 250.0f},
      {"eqMidFreq", 1000.0f},
      {"eqLowQ", 0.7f},
      {"eqHighQ", 0.7f},
      {"eqHighFreq", 7200.0f},
      {"highCut", 7200.0f},
      {"damping", 7200.0f},
      {"lowCut", 180.0f},
      {"eqLowFreq", 180.0f},
      {"mix", 0.7f},
      {"epicEngine", 0.33f}}},
    {"Lows",
     {{"delayMs", 1.0f},
      {"eqMidFreq", 100.0f},
      {"eqLowQ", 0.1f},
      {"eqHighFreq", 1000.0f},
      {"highCut", 1000.0f},
      {"lowCut", 20.0f},
      {"outputGain", -24.0f},
      {"eqMidGain", -18.0f}}},
    {"Highs",
     {{"delayMs", 8000.0f},
      {"eqMidFreq", 8000.0f},
      {"eqLowQ", 10.0f},
      {"eqHighFreq", 20000.0f},
      {"damping", 20000.0f},
      {"lowCut", 1000.0f},
      {"outputGain", 12.0f},
      {"width", 1.5f}}},
};

class ExactPresetValuesTest : public PresetStoreFixture
{
protected:
    // The export and import dialogs are answered with files in this folder under the fixture's
    // temporary home.
    juce::File downloads() const { return home.path().getChildFile ("Downloads"); }

    // Only ranged parameters have a paramID, so any other parameter is skipped.
    std::vector<juce::String> parameterIds() const
    {
        std::vector<juce::String> ids;
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                ids.push_back (ranged->paramID);
        return ids;
    }

    // Taken after the scene is set, so the comparison covers every parameter, not only those the
    // scene changed.
    std::map<juce::String, float> allPlainValues()
    {
        std::map<juce::String, float> values;
        for (const auto& id : parameterIds())
            values[id] = plain (id.toRawUTF8());
        return values;
    }
};
} // namespace

TEST_F (ExactPresetValuesTest, AnExportedPresetAppliesTheSameValues)
{
    open();
    downloads().createDirectory();
    for (const auto& scene : scenes)
    {
        SCOPED_TRACE (scene.name);
        // Each scene starts from factory program 0, so values from the previous scene do not carry
        // over.
        processor.loadFactoryProgram (0);
        for (const auto& [id, value] : scene.values)
            processor.setParameterValue (id, value);
        for (const auto& [id, value] : scene.values)
            ASSERT_EQ (plain (id), value) << id << " as set";
        const auto expected = allPlainValues();

        store->exportPreset();
        const auto file = downloads().getChildFile (juce::String (scene.name) + ".vltp");
        // Answering the pending file chooser is what makes the export write the file.
        answer (dialogs.pendingFile, file);
        ASSERT_TRUE (file.existsAsFile());

        // Maps each value v to v * 0.5 + 0.25 (250 becomes 125.25, 0 becomes 0.25), so the import
        // has to restore it. A value of 0.5 maps to itself.
        for (const auto& id : parameterIds()) // move everything away
            processor.setParameterValue (id, plain (id.toRawUTF8()) * 0.5f + 0.25f);
        store->importPreset();
        answer (dialogs.pendingFile, file);

        for (const auto& [id, value] : expected)
            EXPECT_EQ (plain (id.toRawUTF8()), value) << id;
    }
}

// The document leaves most parameters out and gives values as short decimal text. The test expects
// each to be applied as that float, and, through bankOnDisk and the file text, the import to be
// stored in the user bank with delayMs still written as 250.
TEST_F (ExactPresetValuesTest, ADocumentsValueIsTheValueApplied)
{
    downloads().createDirectory();
    const auto file = downloads().getChildFile ("Typed.vltp");
    file.replaceWithText (R"(<VeltranePreset name="Typed" delayType="1">
                               <Parameters delayMs="250" eqMidFreq="1000" eqHighFreq="7200" eqLowQ="0.7"
                                           tempoSync="0"/>
                             </VeltranePreset>)");
    open();
    store->importPreset();
    answer (dialogs.pendingFile, file);
    EXPECT_EQ (plain ("delayMs"), 250.0f);
    EXPECT_EQ (plain ("eqMidFreq"), 1000.0f);
    EXPECT_EQ (plain ("eqHighFreq"), 7200.0f);
    EXPECT_EQ (plain ("eqLowQ"), 0.7f);
    EXPECT_EQ (processor.captureEngineParameters().delayMs, 250.0f);

    // Saved back into the user bank, the document says the same.
    const auto onDisk = bankOnDisk();
    ASSERT_EQ (onDisk.presets.size(), 1u);
    EXPECT_EQ (onDisk.presets[0].params.delayMs, 250.0f);
    EXPECT_TRUE (veltrane::userBankFile().loadFileAsString().contains ("delayMs=\"250"));
}
