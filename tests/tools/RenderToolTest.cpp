/*
 * End-to-end tests of the command-line renderer. Each test writes input WAV files and preset
 * documents into its temporary folder, runs the built program through runRenderer, and checks the
 * exit code, the printed text and the files left behind. Several tests compare rendered audio
 * sample for sample with another source: either a VeltraneAudioProcessor driven block by block
 * inside the test, or a second render of the same sound given through different arguments. Other
 * tests check that refused or failed runs leave existing files untouched, and that --help
 * documents every option and each parameter's range.
 */
#include "engine/controls/ParameterTable.h"
#include "presets/BankDocument.h"
#include "presets/DocumentFiles.h"
#include "presets/PresetDocument.h"
#include "processor/VeltraneAudioProcessor.h"
#include "tests/tools/RenderToolRunner.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
using veltrane::test::readWav;
using veltrane::test::runRenderer;
using veltrane::test::writeWav;

// Only the first quarter of the frames holds noise, uniform between -0.5 and 0.5, and the rest
// stays silent, so echoes land on zero input. With 4800 frames that is 1200 noisy frames per
// channel. Channels draw consecutive random values, so they differ from each other. A given seed
// always yields the same buffer, which the tests rely on to rebuild the renderer's input.
juce::AudioBuffer<float> noiseBurst (int channels, int length, juce::int64 seed = 7)
{
    juce::AudioBuffer<float> audio (channels, length);
    audio.clear();
    juce::Random random (seed);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length / 4; ++i)
            audio.setSample (c, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
    return audio;
}

// Every test starts from in.wav, a stereo 4800-frame burst at 48 kHz. Tests that need another
// input overwrite that file.
class RenderToolTest : public veltrane::test::TemporaryFolderTest
{
protected:
    juce::File input;

    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        input = folder.getChildFile ("in.wav");
        writeWav (input, noiseBurst (2, 4800), 48000.0);
    }
};
} // namespace

// Sample for sample, the same audio in two WAV files.
void expectSameAudio (const juce::File& a, const juce::File& b)
{
    // The rate is read but never compared; only lengths, channel counts and samples must match.
    double rate = 0.0;
    const auto first = readWav (a, rate);
    const auto second = readWav (b, rate);
    ASSERT_EQ (first.getNumSamples(), second.getNumSamples()) << a.getFileName() << " " << b.getFileName();
    ASSERT_EQ (first.getNumChannels(), second.getNumChannels());
    for (int c = 0; c < first.getNumChannels(); ++c)
        for (int i = 0; i < first.getNumSamples(); ++i)
            ASSERT_EQ (first.getSample (c, i), second.getSample (c, i)) << a.getFileName() << " sample " << i;
}

// Takes the first list by value, so calls can nest with temporaries and the caller's array is left
// unchanged.
juce::StringArray withArguments (juce::StringArray arguments, const juce::StringArray& more)
{
    arguments.addArray (more);
    return arguments;
}

// The renderer must equal a processor fed the same input with the same four parameters, in the
// same 100-frame blocks.
TEST_F (RenderToolTest, OutputEqualsTheProcessorDrivenDirectly)
{
    const auto output = folder.getChildFile ("out.wav");
    const auto result = runRenderer ({input.getFullPathName(), output.getFullPathName(), "--set", "mix=0.8", "--set",
                                      "tempoSync=0", "--set", "delayMs=20", "--set", "delayType=2", "--tail", "0.25",
                                      "--block", "100", "--bit-depth", "32f"});
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // The run's summary includes a real-time figure.
    EXPECT_TRUE (result.output.contains ("real time")) << result.output;

    double sampleRate = 0.0;
    const auto rendered = readWav (output, sampleRate);
    EXPECT_EQ (sampleRate, 48000.0);
    // 4800 input frames plus a 0.25 s tail, which is 12000 frames at 48 kHz.
    ASSERT_EQ (rendered.getNumSamples(), 4800 + 12000);

    veltrane::VeltraneAudioProcessor processor;
    processor.setParameterValue ("mix", 0.8f);
    processor.setParameterValue ("tempoSync", 0.0f);
    processor.setParameterValue ("delayMs", 20.0f);
    processor.setParameterValue ("delayType", 2.0f);
    // Prepared with the block size given by --block 100, so both sides process the same block
    // boundaries.
    processor.prepareToPlay (48000.0, 100);
    juce::AudioBuffer<float> expected (2, 4800 + 12000);
    expected.clear();
    for (int c = 0; c < 2; ++c)
        expected.copyFrom (c, 0, noiseBurst (2, 4800), c, 0, 4800);
    juce::MidiBuffer midi;
    for (int start = 0; start < expected.getNumSamples(); start += 100)
    {
        // A view of 100 frames of expected starting at start, so processBlock writes its output in
        // place. 16800 is a multiple of 100, so no view runs past the end.
        juce::AudioBuffer<float> block (expected.getArrayOfWritePointers(), 2, start, 100);
        processor.processBlock (block, midi);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (rendered.getSample (c, i), expected.getSample (c, i)) << "channel " << c << " sample " << i;
}

TEST_F (RenderToolTest, APresetFileRendersLikeItsSettings)
{
    // Each preset document is paired with the --set arguments it must render like. The pairs cover
    // both the header's delay type and the older root element.
    const struct
    {
        const char* document;
        juce::StringArray settings;
    } cases[] = {
        // The header's delay type wins; feedback is always 0.6 once applied.
        {R"(<VeltranePreset name="Slap" delayType="1">
               <Parameters mix="0.7" tempoSync="0" delayMs="35" repeat="3" feedback="0.95"/>
             </VeltranePreset>)",
         {"--set", "mix=0.7", "--set", "tempoSync=0", "--set", "delayMs=35", "--set", "repeat=3", "--set",
          "delayType=1"}},
        // An older document: another root, and a 0..1 "motion" amount instead of the repeat count.
        {R"(<Preset name="Old" delayType="3">
               <Parameters mix="0.6" tempoSync="0" delayMs="50" motion="0.5"/>
             </Preset>)",
         {"--set", "mix=0.6", "--set", "tempoSync=0", "--set", "delayMs=50", "--set", "repeat=14", "--set",
          "delayType=3"}},
    };
    for (const auto& c : cases)
    {
        const auto preset = folder.getChildFile ("preset.vltp");
        preset.replaceWithText (c.document);
        const auto fromPreset = folder.getChildFile ("preset.wav");
        const auto fromSettings = folder.getChildFile ("settings.wav");
        const juce::StringArray common{"--tail", "0.1", "--bit-depth", "32f"};
        auto withPreset = juce::StringArray{input.getFullPathName(), fromPreset.getFullPathName(), "--preset",
                                            preset.getFullPathName()};
        withPreset.addArray (common);
        auto withSettings = juce::StringArray{input.getFullPathName(), fromSettings.getFullPathName()};
        withSettings.addArray (c.settings);
        withSettings.addArray (common);
        // The same input and the common tail and bit depth are used, so any difference between the
        // files comes from preset versus settings.
        ASSERT_EQ (runRenderer (withPreset).exitCode, 0);
        ASSERT_EQ (runRenderer (withSettings).exitCode, 0);

        double rate = 0.0;
        const auto a = readWav (fromPreset, rate);
        const auto b = readWav (fromSettings, rate);
        ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
        // Compared over the input's length, this shows the settings changed the sound, so two
        // equal files cannot come from both runs ignoring what they were given.
        const auto dry = readWav (input, rate);
        bool differsFromDry = false;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i))
                    << c.document << " channel " << ch << " sample " << i;
                differsFromDry =
                    differsFromDry || (i < dry.getNumSamples() && a.getSample (ch, i) != dry.getSample (ch, i));
            }
        EXPECT_TRUE (differsFromDry);
    }
}

// A one-sample click and a 250 ms delay must give silence up to frame 12000 and a clear echo
// there. This must hold for a preset, for plain --set values and for the same values written with
// units. The plain values must also match a processor that holds them exactly.
TEST_F (RenderToolTest, ExactValuesFromSetAndPresetReachTheEngine)
{
    // 250 ms at 48 kHz is 12000 samples; a delay even a hair short spreads the echo onto 11999.
    juce::AudioBuffer<float> click (2, 1);
    click.clear();
    click.setSample (0, 0, 1.0f);
    click.setSample (1, 0, 1.0f);
    writeWav (input, click, 48000.0);
    const auto preset = folder.getChildFile ("echo.vltp");
    // A preset with the same eight values as the table below.
    preset.replaceWithText (R"(<VeltranePreset name="Echo" delayType="1">
                                 <Parameters tempoSync="0" delayMs="250" diffusion="0" width="1" mix="1"
                                             eqMidFreq="1000" eqLowQ="0.7" eqHighFreq="7200"/>
                               </VeltranePreset>)");
    const struct
    {
        const char* id;
        const char* text;
        float value;
    } settings[] = {{"tempoSync", "0", 0.0f}, {"delayMs", "250", 250.0f},
                    {"diffusion", "0", 0.0f}, {"width", "1", 1.0f},
                    {"mix", "1", 1.0f},       {"eqMidFreq", "1000", 1000.0f},
                    {"eqLowQ", "0.7", 0.7f},  {"eqHighFreq", "7200", 7200.0f}};
    // Builds one --set pair per row from its text column, such as delayMs=250.
    juce::StringArray withSettings;
    for (const auto& setting : settings)
        withSettings.addArray ({"--set", juce::String (setting.id) + "=" + setting.text});
    // The same values written as the editor shows them, with the units people type.
    const juce::StringArray withUnits{"--set", "tempoSync=off", "--set", "delayMs=0.25 s",    "--set", "diffusion=0%",
                                      "--set", "width=1",       "--set", "mix=100%",          "--set", "eqMidFreq=1k",
                                      "--set", "eqLowQ=0.7",    "--set", "eqHighFreq=7.2 kHz"};

    // The renderer must sound like a processor that holds exactly these values.
    veltrane::VeltraneAudioProcessor processor;
    for (const auto& setting : settings)
        processor.setParameterValue (setting.id, setting.value);
    // Confirms the processor keeps the float values unrounded before it is used as the reference.
    const auto held = processor.captureEngineParameters();
    EXPECT_EQ (held.delayMs, 250.0f);
    EXPECT_EQ (held.eqMidFreqHz, 1000.0f);
    EXPECT_EQ (held.eqLowQ, 0.7f);
    EXPECT_EQ (held.eqHighFreqHz, 7200.0f);
    processor.prepareToPlay (48000.0, 512);
    // 25 blocks of 512 is 12800 frames, past the echo at 12000. The comparison below covers only
    // the shorter of this and the rendered length.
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

    for (const auto& options : {juce::StringArray{"--preset", preset.getFullPathName()}, withSettings, withUnits})
    {
        SCOPED_TRACE (options.joinIntoString (" "));
        const auto output = folder.getChildFile ("out.wav");
        auto arguments = juce::StringArray{
            input.getFullPathName(), output.getFullPathName(), "--tail", "0.26", "--bit-depth", "32f"};
        arguments.addArray (options);
        const auto result = runRenderer (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        double sampleRate = 0.0;
        const auto rendered = readWav (output, sampleRate);
        ASSERT_GT (rendered.getNumSamples(), 12000);
        // Only the two settings-only runs are compared with the processor; the preset run is
        // checked for timing alone.
        const bool settingsAlone = options == withSettings || options == withUnits;
        for (int ch = 0; ch < 2; ++ch)
        {
            // Frames 0 to 99 are left unchecked. An echo arriving even one frame early would fall
            // inside this range.
            for (int i = 100; i < 12000; ++i)
                ASSERT_EQ (rendered.getSample (ch, i), 0.0f) << "channel " << ch << " sample " << i;
            EXPECT_GT (std::abs (rendered.getSample (ch, 12000)), 0.3f);
            // The preset's other fields differ from a fresh processor's; the settings alone do not.
            for (int i = 0; settingsAlone && i < std::min (rendered.getNumSamples(), expected.getNumSamples()); ++i)
                ASSERT_EQ (rendered.getSample (ch, i), expected.getSample (ch, i))
                    << "channel " << ch << " sample " << i;
        }
    }
}

// A mono input with mix at 0 must stay one channel and must not carry the delay's tail past the
// input.
TEST_F (RenderToolTest, ADryRenderEndsWithItsInputAndMonoStaysMono)
{
    // Replaces the fixture's stereo input with a mono burst from the same seed.
    writeWav (input, noiseBurst (1, 4800), 48000.0);
    const auto output = folder.getChildFile ("out.wav");
    const auto result = runRenderer ({input.getFullPathName(), output.getFullPathName(), "--set", "mix=0"});
    ASSERT_EQ (result.exitCode, 0) << result.output;
    double sampleRate = 0.0;
    const auto rendered = readWav (output, sampleRate);
    EXPECT_EQ (rendered.getNumChannels(), 1);
    // Nothing the delay holds is heard without its wet signal: the file ends with the block
    // that ends the input.
    EXPECT_GE (rendered.getNumSamples(), 4800);
    EXPECT_LE (rendered.getNumSamples(), 4800 + 512);
}

TEST_F (RenderToolTest, ErrorsExplainThemselvesAndTouchNothing)
{
    const auto existing = folder.getChildFile ("keep.wav");
    // Named as the output in several cases below, so its text shows whether a failed run touched
    // it.
    existing.replaceWithText ("not audio, but must survive");
    const auto garbage = folder.getChildFile ("garbage.wav");
    // A text file shaped like the start of a WAV header but with no usable contents, so it cannot
    // be read as audio.
    garbage.replaceWithText ("RIFF....WAVEjunk");

    // Each case pairs arguments with text the error must contain. The fourth asks for a folder
    // inside keep.wav, which is a file, so the output folder cannot be made.
    const struct
    {
        juce::StringArray arguments;
        const char* message;
    } cases[] = {
        {{folder.getChildFile ("missing.wav").getFullPathName(), existing.getFullPathName()}, "input file not found"},
        {{garbage.getFullPathName(), existing.getFullPathName()}, "not a readable"},
        {{input.getFullPathName(), input.getFullPathName()}, "output file is the input file"},
        {{input.getFullPathName(), existing.getChildFile ("out.wav").getFullPathName()},
         "cannot create the output folder"},
        {{input.getFullPathName(), folder.getChildFile ("out.mp3").getFullPathName()}, "unsupported output format"},
        {{input.getFullPathName(), existing.getFullPathName(), "--set", "bogus=1"}, "unknown parameter 'bogus'"},
        {{input.getFullPathName(), existing.getFullPathName(), "--preset",
          folder.getChildFile ("none.vltp").getFullPathName()},
         "none.vltp"},
        {{input.getFullPathName(), existing.getFullPathName(), "--preset", garbage.getFullPathName()},
         "not a valid .vltp preset or .vltb bank file"},
    };
    for (const auto& c : cases)
    {
        const auto result = runRenderer (c.arguments);
        EXPECT_NE (result.exitCode, 0) << c.arguments.joinIntoString (" ");
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        // Checked after every case, including those that name keep.wav as the output.
        EXPECT_EQ (existing.loadFileAsString(), "not audio, but must survive");
    }
    // Only keep.wav, garbage.wav and in.wav remain, so no failed run left a partial output or
    // temporary file in the folder.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 3); // no temporary files left
}

TEST (RenderToolHelp, DocumentsEveryOption)
{
    const auto result = runRenderer ({"--help"});
    EXPECT_EQ (result.exitCode, 0);
    // Option names and phrases from the help text, each checked as a plain substring of the
    // output.
    for (auto* option : {"--preset", "--preset-name", "--list-presets", "--set", "--bpm", "--tail", "--block",
                         "--bit-depth", "-90 dBFS", "-o OUT_DIR", "--jobs", "--fail-on-clip", "--no-clobber",
                         "An existing output file is replaced", "--channels 2", "--version", "is refused"})
        EXPECT_TRUE (result.output.contains (option)) << option;
}

// Each parameter has its line, with the range as the editor shows it and as bare numbers.
TEST (RenderToolHelp, ListsEveryParameterWithItsRangeInBothForms)
{
    const auto result = runRenderer ({"--help"});
    ASSERT_EQ (result.exitCode, 0);
    juce::StringArray lines;
    lines.addLines (result.output);
    // Finds the first line whose text, after leading spaces, starts with the id and a space. It
    // returns an empty string when there is none, which fails the checks below.
    const auto lineOf = [&lines] (const juce::String& id)
    {
        for (const auto& line : lines)
            if (line.trimStart().startsWith (id + " "))
                return line;
        return juce::String();
    };
    // Every row of the engine's parameter table must have its own line in the help.
    for (const auto& row : veltrane::engine::parameterTable)
        EXPECT_TRUE (lineOf (row.id).isNotEmpty()) << row.id;
    // Each expected range is checked as a substring, so highCut's check covers only its shown form
    // and eqMidQ's only its bare form.
    const std::pair<const char*, const char*> expected[] = {
        {"mix", "0% to 100%   (bare 0 to 1)"},
        {"width", "0% to 100%   (bare 0 to 1.5)"},
        {"delayMs", "1 ms to 8000 ms   (bare 1 to 8000)"},
        {"highCut", "1000 Hz to 20000 Hz"},
        {"outputGain", "-24 dB to +12 dB   (bare -24 to 12)"},
        {"repeat", "1x to 32x   (bare 1 to 32)"},
        {"tempoSync", "off or on   (bare 0 or 1)"},
        {"delayType", "Ceruvan Sync, Razo Zuvo, Diffusion Cloud, Gravity Bloom   (bare 0 to 3)"},
        {"eqMidQ", "(bare 0.1 to 10)"},
    };
    for (const auto& [id, range] : expected)
        EXPECT_TRUE (lineOf (id).contains (range)) << id << ": " << lineOf (id);
}

TEST_F (RenderToolTest, AFolderRendersInParallelLikeSingleFilesAndABadFileDoesNotStopIt)
{
    const auto inputs = folder.getChildFile ("takes");
    inputs.createDirectory();
    // b.wav is mono at 44.1 kHz, so the batch mixes channel counts and sample rates.
    writeWav (inputs.getChildFile ("a.wav"), noiseBurst (2, 4800, 1), 48000.0);
    writeWav (inputs.getChildFile ("b.wav"), noiseBurst (1, 2400, 2), 44100.0);
    writeWav (inputs.getChildFile ("c.wav"), noiseBurst (2, 9600, 3), 48000.0);
    inputs.getChildFile ("broken.wav").replaceWithText ("RIFF....WAVEjunk");
    inputs.getChildFile ("notes.txt").replaceWithText ("not audio, not an input");
    const auto out = folder.getChildFile ("out");
    out.createDirectory();
    const juce::StringArray settings{"--set",         "mix=0.7", "--set", "delayMs=30 ms", "--set",
                                     "tempoSync=off", "--tail",  "0.2",   "--bit-depth",   "32f"};

    // The takes folder expands to its audio files, and in.wav is added, giving five inputs: a, b,
    // c, broken.wav and in.wav. notes.txt is not counted.
    const auto batch = runRenderer (withArguments (
        {"-o", out.getFullPathName(), inputs.getFullPathName(), input.getFullPathName(), "--jobs", "3"}, settings));
    EXPECT_EQ (batch.exitCode, 1) << batch.output; // one file failed
    for (auto* line :
         {"[5/5]", "broken.wav", "not a readable", "in.wav -> in.wav", "4 of 5 files rendered", "1 failed"})
        EXPECT_TRUE (batch.output.contains (line)) << line << " in\n" << batch.output;
    // A failed file leaves no output, and the .txt file is never taken as an input.
    EXPECT_FALSE (out.getChildFile ("broken.wav").exists());
    EXPECT_FALSE (out.getChildFile ("notes.txt").exists());

    // Each batch result must equal a single-file render with the same settings, so three parallel
    // jobs change no sample.
    for (auto* name : {"a.wav", "b.wav", "c.wav"})
    {
        const auto single = folder.getChildFile (juce::String ("single-") + name);
        ASSERT_EQ (runRenderer (withArguments ({inputs.getChildFile (name).getFullPathName(), single.getFullPathName()},
                                               settings))
                       .exitCode,
                   0);
        expectSameAudio (out.getChildFile (name), single);
    }
}

TEST_F (RenderToolTest, ValueTextsAndBankPresetsRenderLikePlainValues)
{
    const juce::StringArray common{"--tail", "0.1", "--bit-depth", "32f"};
    // Renders into the named file with the shared tail and bit depth, and returns the file so two
    // renders can be compared directly.
    const auto render = [&] (const char* output, const juce::StringArray& arguments)
    {
        const auto file = folder.getChildFile (output);
        const auto result = runRenderer (
            withArguments (withArguments ({input.getFullPathName(), file.getFullPathName()}, arguments), common));
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return file;
    };
    // Each text form must render like its plain number: 1/4D like 5, the quoted type name like 3,
    // -6 dB like -6, 35% like 0.35 and off like 0.
    expectSameAudio (render ("texts.wav", {"--set", "noteDivision=1/4D", "--set", "delayType=\"Gravity Bloom\"",
                                           "--set", "outputGain=-6 dB", "--set", "mix=35%", "--set", "freeze=off"}),
                     render ("plain.wav", {"--set", "noteDivision=5", "--set", "delayType=3", "--set", "outputGain=-6",
                                           "--set", "mix=0.35", "--set", "freeze=0"}));

    // Fields not set keep PresetRecord's defaults. wash sets its delay type both on the record and
    // in its params.
    veltrane::PresetRecord slap, wash;
    slap.name = "Slap";
    slap.params.tempoSync = false;
    slap.params.delayMs = 40.0f;
    wash.name = "Wash";
    wash.delayType = wash.params.delayType = 2;
    wash.params.mix = 0.8f;
    const auto bank = folder.getChildFile ("pack.vltb");
    ASSERT_TRUE (veltrane::writeTreeToFile (veltrane::buildBankTree ("Pack", {slap, wash}), bank));
    const auto single = folder.getChildFile ("wash.vltp");
    // The same wash record written as a single preset file. Choosing it from the bank with
    // --preset-name must sound identical.
    ASSERT_TRUE (veltrane::writeTreeToFile (veltrane::buildPresetTree (wash, "Pack"), single));
    expectSameAudio (render ("from-bank.wav", {"--preset", bank.getFullPathName(), "--preset-name", "Wash"}),
                     render ("from-file.wav", {"--preset", single.getFullPathName()}));

    const auto listed = runRenderer ({"--list-presets", bank.getFullPathName()});
    EXPECT_EQ (listed.exitCode, 0);
    // Only the names, one per line in bank order, with nothing else on either stream.
    EXPECT_EQ (listed.output, "Slap\nWash\n");

    // Each refused case must name what would have worked. A bank given without --preset-name lists
    // the names to choose from.
    const struct
    {
        juce::StringArray arguments;
        const char* message;
    } refused[] = {
        {{"--set", "delayType=Tape"}, "Ceruvan Sync, Razo Zuvo, Diffusion Cloud, Gravity Bloom"},
        {{"--set", "delayMs=2 kHz"}, "ms"},
        {{"--preset", bank.getFullPathName()}, "--preset-name: Slap, Wash"},
        {{"--preset", bank.getFullPathName(), "--preset-name", "Dub"}, "no preset named 'Dub'"},
    };
    for (const auto& c : refused)
    {
        const auto result = runRenderer (withArguments (
            {input.getFullPathName(), folder.getChildFile ("refused.wav").getFullPathName()}, c.arguments));
        EXPECT_NE (result.exitCode, 0) << c.arguments.joinIntoString (" ");
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        // Refused before anything is written, so the output file never appears.
        EXPECT_FALSE (folder.getChildFile ("refused.wav").exists());
    }
}

TEST_F (RenderToolTest, ClippingIsCountedAndReportedAndFailsOnlyWhenAsked)
{
    // With mix at 0 and no tail, the output is the dry input 12 dB louder. The burst's peaks near
    // 0.5 end up near 2.0, past full scale.
    const juce::StringArray loud{"--set", "mix=0", "--set", "outputGain=12 dB", "--tail", "0"};
    // Integer formats clip and warn. Adding --fail-on-clip turns the warning into exit 1 with no
    // file written. A 32-bit float file keeps values above 1, so it neither warns nor fails.
    const struct
    {
        juce::StringArray more;
        const char* output;
        int exitCode;
        bool warned;
        bool written;
    } cases[] = {
        {{"--bit-depth", "24"}, "clipped.wav", 0, true, true},
        {{"--bit-depth", "16", "--fail-on-clip"}, "refused.wav", 1, true, false},
        {{"--bit-depth", "32f", "--fail-on-clip"}, "float.wav", 0, false, true},
    };
    for (const auto& c : cases)
    {
        const auto output = folder.getChildFile (c.output);
        const auto result = runRenderer (
            withArguments (withArguments ({input.getFullPathName(), output.getFullPathName()}, loud), c.more));
        EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
        EXPECT_EQ (output.exists(), c.written) << c.output;
        for (auto* advice : {"samples above full scale", "--bit-depth 32f", "outputGain"})
            EXPECT_EQ (result.output.contains (advice), c.warned) << advice << " in\n" << result.output;
    }
    // Uniform noise up to 0.5, made 12 dB louder: about half of the burst's 2 x 1200 samples pass full scale.
    const auto warning = runRenderer (withArguments (
        withArguments ({input.getFullPathName(), folder.getChildFile ("again.wav").getFullPathName()}, loud),
        {"--bit-depth", "24"}));
    // Reads the number right after the file name in the warning line; getLargeIntValue takes its
    // leading digits.
    const auto count = warning.output.fromFirstOccurrenceOf ("warning: again.wav: ", false, false).getLargeIntValue();
    EXPECT_GT (count, 1000);
    EXPECT_LT (count, 1400);
}

TEST_F (RenderToolTest, NoClobberKeepsAnExistingOutput)
{
    const auto output = folder.getChildFile ("taken.wav");
    output.replaceWithText ("someone's file");
    const juce::StringArray arguments{input.getFullPathName(), output.getFullPathName(), "--tail", "0"};
    // The existing file must be refused with a message naming the flag.
    const auto refused = runRenderer (withArguments (arguments, {"--no-clobber"}));
    EXPECT_EQ (refused.exitCode, 1);
    EXPECT_TRUE (refused.output.contains ("--no-clobber")) << refused.output;
    EXPECT_EQ (output.loadFileAsString(), "someone's file");

    EXPECT_EQ (runRenderer (arguments).exitCode, 0);
    // Without --no-clobber the same output is replaced.
    EXPECT_NE (output.loadFileAsString(), "someone's file");
}

// What the renderer would have had to guess is refused, with the range and the texts that work.
TEST_F (RenderToolTest, OutOfRangeValuesAreRefusedAndNothingIsWritten)
{
    const auto output = folder.getChildFile ("out.wav");
    const struct
    {
        const char* setting;
        const char* message;
    } cases[] = {
        {"mix=40", "mix takes 0 to 1, or a percentage such as 40%"},
        {"mix=150%", "mix takes 0 to 1, or a percentage such as 40%"},
        {"delayMs=-3", "delayMs takes 1 to 8000"},
        {"repeat=0", "repeat takes a whole number from 1 to 32"},
    };
    for (const auto& c : cases)
    {
        // Only the out-of-range setting differs from a normal render, so the exit code and message
        // come from it alone.
        const auto result = runRenderer ({input.getFullPathName(), output.getFullPathName(), "--set", c.setting});
        EXPECT_EQ (result.exitCode, 1) << c.setting;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        EXPECT_FALSE (output.exists()) << c.setting;
    }
}

TEST_F (RenderToolTest, ATailStillRingingAt8SecondsIsReportedAfterItsFilesLine)
{
    // Settings meant to keep echoes going past the 8 s cap. The file line then reads 8.100 s: the
    // 0.1 s input plus 8 s.
    const juce::StringArray endless{"--set", "delayType=Diffusion Cloud",
                                    "--set", "noteDivision=1/2",
                                    "--set", "diffusion=90%",
                                    "--set", "repeat=32",
                                    "--set", "tail=100%",
                                    "--set", "mix=50%"};
    const auto output = folder.getChildFile ("cloud.wav");
    const auto cut = runRenderer (withArguments ({input.getFullPathName(), output.getFullPathName()}, endless));
    ASSERT_EQ (cut.exitCode, 0) << cut.output;
    // indexOf gives -1 when the text is missing, so the checks below require both lines, with the
    // note after the file line.
    const auto line = cut.output.indexOf ("cloud.wav: 8.100 s");
    const auto note = cut.output.indexOf ("note: cloud.wav: tail cut at 8 s; --tail SECONDS renders longer");
    EXPECT_GE (line, 0) << cut.output;
    EXPECT_GT (note, line) << cut.output;

    // A fixed tail is what was asked for, and a tail that ends by itself is whole: no note.
    for (auto more : {withArguments (endless, {"--tail", "2"}), juce::StringArray{"--set", "mix=0"}})
    {
        // Rendered to the same output path as before, so the file is replaced.
        const auto whole = runRenderer (withArguments ({input.getFullPathName(), output.getFullPathName()}, more));
        EXPECT_EQ (whole.exitCode, 0);
        EXPECT_FALSE (whole.output.contains ("tail cut")) << whole.output;
    }
}

TEST_F (RenderToolTest, ClipWarningFollowsItsFilesLineAndCountsOneSample)
{
    juce::AudioBuffer<float> quiet (2, 4800);
    quiet.clear();
    // Channel 0 gets 0.1 on every seventh frame, about 0.4 at +12 dB and still below full scale.
    for (int i = 0; i < 4800; i += 7)
        quiet.setSample (0, i, 0.1f);
    quiet.setSample (1, 100, 0.5f); // the only sample beyond full scale once 12 dB louder
    writeWav (input, quiet, 48000.0);
    const auto result = runRenderer ({input.getFullPathName(), folder.getChildFile ("one.wav").getFullPathName(),
                                      "--set", "mix=0", "--set", "outputGain=12 dB", "--tail", "0"});
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // 4800 frames at 48 kHz with no tail, printed as 0.100 s.
    const auto line = result.output.indexOf ("one.wav: 0.100 s");
    const auto warning = result.output.indexOf ("warning: one.wav: 1 sample above full scale");
    EXPECT_GE (line, 0) << result.output;
    EXPECT_GT (warning, line) << result.output;
}

TEST_F (RenderToolTest, ChannelsTwoRendersAMonoInputAsAStereoTrack)
{
    const auto mono = noiseBurst (1, 4800);
    juce::AudioBuffer<float> both (2, mono.getNumSamples());
    both.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    // Both channels hold the same mono samples, so this file is what --channels 2 should make of
    // the mono input.
    both.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());
    writeWav (input, mono, 48000.0);
    const auto stereoInput = folder.getChildFile ("both.wav");
    writeWav (stereoInput, both, 48000.0);

    const juce::StringArray pingPong{"--set", "stereoMode=Ping", "--set", "mix=50%", "--tail", "1"};
    const auto fromMono = folder.getChildFile ("from-mono.wav"), fromStereo = folder.getChildFile ("from-stereo.wav");
    ASSERT_EQ (
        runRenderer (withArguments ({input.getFullPathName(), fromMono.getFullPathName(), "--channels", "2"}, pingPong))
            .exitCode,
        0);
    ASSERT_EQ (
        runRenderer (withArguments ({stereoInput.getFullPathName(), fromStereo.getFullPathName()}, pingPong)).exitCode,
        0);
    // The mono input rendered with --channels 2 must equal this two-channel copy rendered without
    // the flag.
    expectSameAudio (fromMono, fromStereo);
    double rate = 0.0;
    const auto rendered = readWav (fromMono, rate);
    ASSERT_EQ (rendered.getNumChannels(), 2);
    // Ping-pong moves the repeats between the sides, which a mono output could not show.
    float difference = 0.0f;
    for (int i = 0; i < rendered.getNumSamples(); ++i)
        difference = std::max (difference, std::abs (rendered.getSample (0, i) - rendered.getSample (1, i)));
    EXPECT_GT (difference, 0.01f);

    // Any count other than the ones accepted is refused with a message naming --channels.
    const auto refused = runRenderer ({input.getFullPathName(), fromMono.getFullPathName(), "--channels", "3"});
    EXPECT_EQ (refused.exitCode, 1);
    EXPECT_TRUE (refused.output.contains ("--channels")) << refused.output;
}

TEST (RenderToolVersion, PrintsTheVersion)
{
    const auto result = runRenderer ({"--version"});
    EXPECT_EQ (result.exitCode, 0);
    // The whole output, once trimmed, is the program name and its version.
    EXPECT_EQ (result.output.trim(), "veltrane-render 0.9.0");
}

// A float WAV carries the 18-byte format chunk and the fact chunk of non-PCM data, which sox reads without
// complaint.
TEST_F (RenderToolTest, FloatWavFilesHaveTheFormatChunkOfFloatData)
{
    const auto output = folder.getChildFile ("float.wav");
    ASSERT_EQ (runRenderer ({input.getFullPathName(), output.getFullPathName(), "--bit-depth", "32f", "--tail", "0.5"})
                   .exitCode,
               0);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (output.loadFileAsData (bytes));
    const auto* data = static_cast<const char*> (bytes.getData());
    // The 12-byte RIFF header puts the fmt chunk at 12. Its 18-byte body runs from 20 to 38, where
    // the fact chunk starts. Its frame count comes after the 4-byte id and 4-byte size, at 46.
    ASSERT_GT (bytes.getSize(), 60u);
    EXPECT_EQ (juce::String (data + 12, 4), "fmt ");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (data + 16), 18u);  // chunk size
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (data + 20), 3u); // WAVE_FORMAT_IEEE_FLOAT
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (data + 36), 0u); // cbSize
    EXPECT_EQ (juce::String (data + 38, 4), "fact");
    // 4800 input frames plus the 0.5 s tail of 24000 frames.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (data + 34 + 12), (juce::uint32) (4800 + 24000)); // frames
    expectSameAudio (output, output);                                                             // JUCE reads it back

    juce::ChildProcess sox;
    ASSERT_TRUE (sox.start (juce::StringArray{"sox", output.getFullPathName(), "-n", "stat"},
                            juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        << "sox is needed (scripts/install-deps.sh installs it)";
    // Reads until the process closes its output, before the exit code is taken.
    const auto said = sox.readAllProcessOutput();
    EXPECT_EQ (sox.getExitCode(), 0u) << said;
    EXPECT_FALSE (said.containsIgnoreCase ("missing")) << said;
    EXPECT_FALSE (said.containsIgnoreCase ("WARN")) << said;
    // 57600 samples are 28800 frames times two channels.
    EXPECT_TRUE (said.contains ("Samples read:") && said.contains ("57600")) << said;
}

// A missing output folder is made the same way for INPUT OUTPUT and for -o.
TEST_F (RenderToolTest, AMissingOutputFolderIsMadeInBothModes)
{
    // Two levels of folders that do not exist yet.
    const auto single = folder.getChildFile ("new/single/out.wav");
    const auto singleResult = runRenderer ({input.getFullPathName(), single.getFullPathName(), "--tail", "0"});
    EXPECT_EQ (singleResult.exitCode, 0) << singleResult.output;
    EXPECT_TRUE (single.existsAsFile());

    const auto batchFolder = folder.getChildFile ("new/batch");
    // In -o mode the output keeps the input's file name inside the new folder.
    const auto batch = runRenderer ({"-o", batchFolder.getFullPathName(), input.getFullPathName(), "--tail", "0"});
    EXPECT_EQ (batch.exitCode, 0) << batch.output;
    EXPECT_TRUE (batchFolder.getChildFile ("in.wav").existsAsFile());

    // A file standing where the folder should be is refused alike.
    const auto blocker = folder.getChildFile ("blocker");
    // A plain file where a folder is needed, so the paths below cannot be made in either mode.
    blocker.replaceWithText ("a file");
    for (const auto& arguments :
         {juce::StringArray{input.getFullPathName(), blocker.getChildFile ("out.wav").getFullPathName()},
          juce::StringArray{"-o", blocker.getChildFile ("sub").getFullPathName(), input.getFullPathName()}})
    {
        const auto refused = runRenderer (arguments);
        EXPECT_EQ (refused.exitCode, 1);
        EXPECT_TRUE (refused.output.contains ("cannot create the output folder")) << refused.output;
    }
}

TEST_F (RenderToolTest, AnOutputThatIsASymbolicLinkIsWrittenThroughToItsTarget)
{
    const auto target = folder.getChildFile ("takes/target.wav");
    target.getParentDirectory().createDirectory();
    target.replaceWithText ("old contents");
    const auto link = folder.getChildFile ("link.wav");
    // Creates link.wav pointing at target.wav, replacing any existing link.
    ASSERT_TRUE (target.createSymbolicLink (link, true));

    const auto result = runRenderer ({input.getFullPathName(), link.getFullPathName(), "--tail", "0"});
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // The renderer wrote through the link instead of replacing it with a new file.
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (link.getLinkedTarget(), target);
    double rate = 0.0;
    EXPECT_EQ (readWav (target, rate).getNumSamples(), 4800);
    // Only target.wav is in its folder, so nothing temporary was left beside it.
    EXPECT_EQ (target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*").size(), 1);
}
