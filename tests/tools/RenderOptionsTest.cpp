/*
 * Checks that parseRenderOptions turns a tokenised command line into one of two results: a
 * RenderOptions holding every parsed flag and file, or a UsageError whose message names the
 * argument at fault. Each test writes its command line as one string, which the local parse helper
 * splits on spaces. The helper passes a fixed list of three parameter ids as the known set. The
 * tests cover a full set of options, the -o mode where every plain argument is an input, how
 * errors name the bad value, unknown options in each position, and the -- separator after which
 * every argument is a file.
 */
#include "RenderOptions.h"

#include <gtest/gtest.h>

using namespace veltrane::render;

namespace
{
// Only these ids count as parameters in these tests, so --set with any other id, such as volume,
// must give a UsageError that names that id.
const juce::StringArray knownIds{"mix", "delayType", "tempoSync"};

// Splits on single spaces with no quote characters, so each space-separated word becomes one
// argument and no value here can contain a space.
std::variant<RenderOptions, UsageError> parse (const juce::String& commandLine)
{
    return parseRenderOptions (juce::StringArray::fromTokens (commandLine, " ", ""), knownIds);
}
} // namespace

TEST (RenderOptions, ReadsEveryOption)
{
    // Two positional files, two --set pairs and every other option with or without its value, all
    // in one command line, so a flag that swallowed its neighbour would shift the fields checked
    // below.
    const auto parsed = parse ("in.wav out.flac --set mix=0.5 --set delayType=3 --bpm 98.5 --tail 2 --block 64 "
                               "--bit-depth 16 --preset p.vltb --preset-name Dub --jobs 3 --fail-on-clip --no-clobber "
                               "--channels 2");
    ASSERT_TRUE (std::holds_alternative<RenderOptions> (parsed));
    const auto& o = std::get<RenderOptions> (parsed);
    ASSERT_EQ (o.inputs.size(), 1u);
    EXPECT_EQ (o.inputs[0].getFileName(), "in.wav");
    // With exactly two positional files the second becomes the output, so output holds a value and
    // outputFolder stays empty.
    EXPECT_EQ (o.output->getFileName(), "out.flac");
    EXPECT_FALSE (o.outputFolder.has_value());
    // Settings keep command-line order, so index 1 is the second --set, delayType, and its value
    // is kept as the raw text "3".
    ASSERT_EQ (o.settings.size(), 2u);
    EXPECT_EQ (o.settings[1].id, "delayType");
    EXPECT_EQ (o.settings[1].text, "3");
    EXPECT_DOUBLE_EQ (*o.bpm, 98.5);
    EXPECT_DOUBLE_EQ (*o.tailSeconds, 2.0);
    EXPECT_EQ (o.blockSize, 64);
    // The text 16 maps to the int16 enumerator.
    EXPECT_EQ (o.bitDepth, BitDepth::int16);
    EXPECT_EQ (o.preset->getFileName(), "p.vltb");
    EXPECT_EQ (o.presetName, "Dub");
    EXPECT_EQ (o.jobs, 3);
    EXPECT_TRUE (o.failOnClip);
    EXPECT_TRUE (o.noClobber);
    EXPECT_EQ (o.channels, 2);
    EXPECT_EQ (std::get<RenderOptions> (parse ("in.wav out.wav")).channels, 0); // as the input
    // --version is accepted alone, without the INPUT and OUTPUT that a render needs.
    EXPECT_TRUE (std::get<RenderOptions> (parse ("--version")).showVersion);
}

TEST (RenderOptions, AnOutputFolderTakesEveryOtherArgumentAsInput)
{
    // -o names a folder, so every other plain argument is an input, whether it looks like a file
    // or a folder name. Here that is a.wav, songs and b.flac, in order.
    const auto parsed = parse ("-o out a.wav songs b.flac --set mix=50%");
    ASSERT_TRUE (std::holds_alternative<RenderOptions> (parsed));
    const auto& o = std::get<RenderOptions> (parsed);
    EXPECT_EQ (o.outputFolder->getFileName(), "out");
    ASSERT_EQ (o.inputs.size(), 3u);
    EXPECT_EQ (o.inputs[1].getFileName(), "songs");
    EXPECT_FALSE (o.output.has_value());
    // The value after = is kept as written, percent sign included.
    EXPECT_EQ (o.settings[0].text, "50%");

    // --list-presets takes the bank as its own value and needs no input or output files.
    const auto listing = parse ("--list-presets bank.vltb");
    ASSERT_TRUE (std::holds_alternative<RenderOptions> (listing));
    EXPECT_EQ (std::get<RenderOptions> (listing).listPresets->getFileName(), "bank.vltb");
}

TEST (RenderOptions, ErrorsNameTheOffendingArgument)
{
    // Each bad command line is paired with text its error message must contain: the refused
    // parameter id, the option whose value is missing or out of range, or the missing operands.
    const struct
    {
        const char* commandLine;
        const char* named;
    } cases[] = {
        {"in.wav out.wav --set volume=1", "volume"},
        {"in.wav out.wav --set mix", "mix"},
        {"in.wav out.wav --set mix=", "mix"},
        {"in.wav out.wav --jobs 0", "--jobs"},
        {"in.wav out.wav --preset-name Dub", "--preset"},
        {"-o out", "input"},
        {"--list-presets bank.vltb in.wav", "--list-presets"},
        {"in.wav out.wav --bpm 0", "--bpm"},
        {"in.wav out.wav --block 0", "--block"},
        {"in.wav out.wav --block 1.5", "--block"},
        {"in.wav out.wav --tail nan", "--tail"},
        {"in.wav out.wav --bit-depth 20", "--bit-depth"},
        {"in.wav out.wav --wet 1", "--wet"},
        {"in.wav out.wav --bpm", "--bpm"},
        {"in.wav", "INPUT and OUTPUT"},
    };
    for (const auto& c : cases)
    {
        const auto parsed = parse (c.commandLine);
        // The command line is streamed on failure so a failing case can be told apart inside the
        // loop.
        ASSERT_TRUE (std::holds_alternative<UsageError> (parsed)) << c.commandLine;
        EXPECT_TRUE (std::get<UsageError> (parsed).message.contains (c.named))
            << c.commandLine << " -> " << std::get<UsageError> (parsed).message;
    }
}

// An unknown option is named as unknown wherever it stands, with or without a value after it,
// and never taken for a missing value or a file name.
TEST (RenderOptions, AnUnknownOptionIsReportedInEveryPosition)
{
    for (const auto* commandLine :
         {"--frobnicate in.wav out.wav", "in.wav --frobnicate out.wav", "in.wav out.wav --frobnicate",
          "in.wav out.wav --frobnicate=3", "in.wav out.wav --frobnicate 3", "-x in.wav out.wav", "in.wav out.wav -x",
          "-o out --frobnicate a.wav", "--set mix=1 --frobnicate in.wav out.wav"})
    {
        const auto parsed = parse (commandLine);
        ASSERT_TRUE (std::holds_alternative<UsageError> (parsed)) << commandLine;
        const auto& message = std::get<UsageError> (parsed).message;
        EXPECT_TRUE (message.startsWith ("unknown option -")) << commandLine << " -> " << message;
        EXPECT_FALSE (message.contains ("missing value")) << commandLine;
    }
    // After "--" every argument is a file, even one named like an option.
    const auto files = parse ("--set mix=1 -- -in.wav --out.wav");
    ASSERT_TRUE (std::holds_alternative<RenderOptions> (files));
    // The leading dash stays part of the file name because nothing after -- is read as an option.
    EXPECT_EQ (std::get<RenderOptions> (files).inputs[0].getFileName(), "-in.wav");
    EXPECT_EQ (std::get<RenderOptions> (files).output->getFileName(), "--out.wav");
}
