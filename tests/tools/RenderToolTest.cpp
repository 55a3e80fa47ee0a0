#include "processor/VeltraneAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
struct RunResult
{
    int exitCode = -1;
    juce::String output;
};

RunResult runRenderer (const juce::StringArray& arguments)
{
    juce::StringArray command { VELTRANE_RENDER_PROGRAM };
    command.addArray (arguments);
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};
    RunResult result;
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    result.exitCode = (int) process.getExitCode();
    return result;
}

juce::AudioBuffer<float> noiseBurst (int channels, int length)
{
    juce::AudioBuffer<float> audio (channels, length);
    audio.clear();
    juce::Random random (7);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length / 4; ++i)
            audio.setSample (c, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
    return audio;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.release(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::AudioBuffer<float> readWav (const juce::File& file, double& sampleRate)
{
    std::unique_ptr<juce::AudioFormatReader> reader (
        juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    sampleRate = reader->sampleRate;
    return audio;
}

class RenderToolTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File folder;
    juce::File input;

    void SetUp() override
    {
        folder = folderName.getFile();
        folder.createDirectory();
        input = folder.getChildFile ("in.wav");
        writeWav (input, noiseBurst (2, 4800), 48000.0);
    }

    void TearDown() override { folder.deleteRecursively(); }
};
} // namespace

TEST_F (RenderToolTest, OutputEqualsTheProcessorDrivenDirectly)
{
    const auto output = folder.getChildFile ("out.wav");
    const auto result = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--set", "mix=0.8", "--set",
                                       "tempoSync=0", "--set", "delayMs=20", "--set", "delayType=2", "--tail", "0.25",
                                       "--block", "100", "--bit-depth", "32f" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("real time")) << result.output;

    double sampleRate = 0.0;
    const auto rendered = readWav (output, sampleRate);
    EXPECT_EQ (sampleRate, 48000.0);
    ASSERT_EQ (rendered.getNumSamples(), 4800 + 12000);

    VeltraneAudioProcessor processor;
    processor.setParameterValue ("mix", 0.8f);
    processor.setParameterValue ("tempoSync", 0.0f);
    processor.setParameterValue ("delayMs", 20.0f);
    processor.setParameterValue ("delayType", 2.0f);
    processor.prepareToPlay (48000.0, 100);
    juce::AudioBuffer<float> expected (2, 4800 + 12000);
    expected.clear();
    for (int c = 0; c < 2; ++c)
        expected.copyFrom (c, 0, noiseBurst (2, 4800), c, 0, 4800);
    juce::MidiBuffer midi;
    for (int start = 0; start < expected.getNumSamples(); start += 100)
    {
        juce::AudioBuffer<float> block (expected.getArrayOfWritePointers(), 2, start, 100);
        processor.processBlock (block, midi);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (rendered.getSample (c, i), expected.getSample (c, i)) << "channel " << c << " sample " << i;
}

TEST_F (RenderToolTest, APresetFileRendersLikeItsSettings)
{
    const struct
    {
        const char* document;
        juce::StringArray settings;
    } cases[] = {
        // The header's delay type wins; feedback is always 0.6 once applied.
        { R"(<VeltranePreset name="Slap" delayType="1">
               <Parameters mix="0.7" tempoSync="0" delayMs="35" repeat="3" feedback="0.95"/>
             </VeltranePreset>)",
          { "--set", "mix=0.7", "--set", "tempoSync=0", "--set", "delayMs=35", "--set", "repeat=3", "--set",
            "delayType=1" } },
        // An older document: another root, and a 0..1 "motion" amount instead of the repeat count.
        { R"(<Preset name="Old" delayType="3">
               <Parameters mix="0.6" tempoSync="0" delayMs="50" motion="0.5"/>
             </Preset>)",
          { "--set", "mix=0.6", "--set", "tempoSync=0", "--set", "delayMs=50", "--set", "repeat=14", "--set",
            "delayType=3" } },
    };
    for (const auto& c : cases)
    {
        const auto preset = folder.getChildFile ("preset.vltp");
        preset.replaceWithText (c.document);
        const auto fromPreset = folder.getChildFile ("preset.wav");
        const auto fromSettings = folder.getChildFile ("settings.wav");
        const juce::StringArray common { "--tail", "0.1", "--bit-depth", "32f" };
        auto withPreset = juce::StringArray { input.getFullPathName(), fromPreset.getFullPathName(), "--preset",
                                              preset.getFullPathName() };
        withPreset.addArray (common);
        auto withSettings = juce::StringArray { input.getFullPathName(), fromSettings.getFullPathName() };
        withSettings.addArray (c.settings);
        withSettings.addArray (common);
        ASSERT_EQ (runRenderer (withPreset).exitCode, 0);
        ASSERT_EQ (runRenderer (withSettings).exitCode, 0);

        double rate = 0.0;
        const auto a = readWav (fromPreset, rate);
        const auto b = readWav (fromSettings, rate);
        ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
        const auto dry = readWav (input, rate);
        bool differsFromDry = false;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << c.document << " channel " << ch << " sample " << i;
                differsFromDry = differsFromDry || (i < dry.getNumSamples() && a.getSample (ch, i) != dry.getSample (ch, i));
            }
        EXPECT_TRUE (differsFromDry);
    }
}

TEST_F (RenderToolTest, ExactValuesFromSetAndPresetReachTheEngine)
{
    // 250 ms at 48 kHz is 12000 samples; a delay even a hair short spreads the echo onto 11999.
    juce::AudioBuffer<float> click (2, 1);
    click.clear();
    click.setSample (0, 0, 1.0f);
    click.setSample (1, 0, 1.0f);
    writeWav (input, click, 48000.0);
    const auto preset = folder.getChildFile ("echo.vltp");
    preset.replaceWithText (R"(<VeltranePreset name="Echo" delayType="1">
                                 <Parameters tempoSync="0" delayMs="250" diffusion="0" width="1" mix="1"
                                             eqMidFreq="1000" eqLowQ="0.7" eqHighFreq="7200"/>
                               </VeltranePreset>)");
    const struct
    {
        const char* id;
        const char* text;
        float value;
    } settings[] = { { "tempoSync", "0", 0.0f },         { "delayMs", "250", 250.0f }, { "diffusion", "0", 0.0f },
                     { "width", "1", 1.0f },             { "mix", "1", 1.0f },         { "eqMidFreq", "1000", 1000.0f },
                     { "eqLowQ", "0.7", 0.7f },          { "eqHighFreq", "7200", 7200.0f } };
    juce::StringArray withSettings;
    for (const auto& setting : settings)
        withSettings.addArray ({ "--set", juce::String (setting.id) + "=" + setting.text });

    // The renderer must sound like a processor that holds exactly these values.
    VeltraneAudioProcessor processor;
    for (const auto& setting : settings)
        processor.setParameterValue (setting.id, setting.value);
    const auto held = processor.captureEngineParameters();
    EXPECT_EQ (held.delayMs, 250.0f);
    EXPECT_EQ (held.eqMidFreqHz, 1000.0f);
    EXPECT_EQ (held.eqLowQ, 0.7f);
    EXPECT_EQ (held.eqHighFreqHz, 7200.0f);
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> expected (2, 25 * 512);
    expected.clear();
    expected.copyFrom (0, 0, click, 0, 0, 1);
    expected.copyFrom (1, 0, click, 1, 0, 1);
    juce::MidiBuffer midi;
    for (int start = 0; start < expected.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<float> block (expected.getArrayOfWritePointers(), 2, start, 512);
        processor.processBlock (block, midi);
    }

    for (const auto& options : { juce::StringArray { "--preset", preset.getFullPathName() }, withSettings })
    {
        SCOPED_TRACE (options.joinIntoString (" "));
        const auto output = folder.getChildFile ("out.wav");
        auto arguments = juce::StringArray { input.getFullPathName(), output.getFullPathName(), "--tail", "0.26",
                                             "--bit-depth", "32f" };
        arguments.addArray (options);
        const auto result = runRenderer (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        double sampleRate = 0.0;
        const auto rendered = readWav (output, sampleRate);
        ASSERT_GT (rendered.getNumSamples(), 12000);
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 100; i < 12000; ++i)
                ASSERT_EQ (rendered.getSample (ch, i), 0.0f) << "channel " << ch << " sample " << i;
            EXPECT_GT (std::abs (rendered.getSample (ch, 12000)), 0.3f);
            // The preset's other fields differ from a fresh processor's; the settings alone do not.
            for (int i = 0; options == withSettings && i < std::min (rendered.getNumSamples(), expected.getNumSamples());
                 ++i)
                ASSERT_EQ (rendered.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << " sample " << i;
        }
    }
}

TEST_F (RenderToolTest, DefaultTailEndsAfterOneQuietSecondAndMonoStaysMono)
{
    writeWav (input, noiseBurst (1, 4800), 48000.0);
    const auto output = folder.getChildFile ("out.wav");
    const auto result = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--set", "mix=0" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    double sampleRate = 0.0;
    const auto rendered = readWav (output, sampleRate);
    EXPECT_EQ (rendered.getNumChannels(), 1);
    // A dry signal ends with the input, so the tail is one quiet second (rounded up to whole blocks).
    EXPECT_GE (rendered.getNumSamples(), 4800 + 48000);
    EXPECT_LT (rendered.getNumSamples(), 4800 + 48000 + 512);
}

TEST_F (RenderToolTest, ErrorsExplainThemselvesAndTouchNothing)
{
    const auto existing = folder.getChildFile ("keep.wav");
    existing.replaceWithText ("not audio, but must survive");
    const auto garbage = folder.getChildFile ("garbage.wav");
    garbage.replaceWithText ("RIFF....WAVEjunk");

    const struct { juce::StringArray arguments; const char* message; } cases[] = {
        { { folder.getChildFile ("missing.wav").getFullPathName(), existing.getFullPathName() }, "input file not found" },
        { { garbage.getFullPathName(), existing.getFullPathName() }, "not a readable" },
        { { input.getFullPathName(), input.getFullPathName() }, "output file is the input file" },
        { { input.getFullPathName(), folder.getChildFile ("no/such/folder/out.wav").getFullPathName() }, "output folder does not exist" },
        { { input.getFullPathName(), folder.getChildFile ("out.mp3").getFullPathName() }, "unsupported output format" },
        { { input.getFullPathName(), existing.getFullPathName(), "--set", "bogus=1" }, "unknown parameter 'bogus'" },
        { { input.getFullPathName(), existing.getFullPathName(), "--preset", folder.getChildFile ("none.vltp").getFullPathName() }, "none.vltp" },
        { { input.getFullPathName(), existing.getFullPathName(), "--preset", garbage.getFullPathName() },
          "not a valid .vltp preset file" },
    };
    for (const auto& c : cases)
    {
        const auto result = runRenderer (c.arguments);
        EXPECT_NE (result.exitCode, 0) << c.arguments.joinIntoString (" ");
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        EXPECT_EQ (existing.loadFileAsString(), "not audio, but must survive");
    }
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 3); // no temporary files left
}

TEST (RenderToolHelp, DocumentsEveryOption)
{
    const auto result = runRenderer ({ "--help" });
    EXPECT_EQ (result.exitCode, 0);
    for (auto* option : { "--preset", "--set", "--bpm", "--tail", "--block", "--bit-depth", "-90 dBFS" })
        EXPECT_TRUE (result.output.contains (option)) << option;
}
