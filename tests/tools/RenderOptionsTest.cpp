#include "RenderOptions.h"

#include <gtest/gtest.h>

using namespace veltrane::render;

namespace
{
const juce::StringArray knownIds { "mix", "delayType", "tempoSync" };

std::variant<RenderOptions, UsageError> parse (const juce::String& commandLine)
{
    return parseRenderOptions (juce::StringArray::fromTokens (commandLine, " ", ""), knownIds);
}
} // namespace

TEST (RenderOptions, ReadsEveryOption)
{
    const auto parsed = parse ("in.wav out.flac --set mix=0.5 --set delayType=3 --bpm 98.5 --tail 2 --block 64 "
                               "--bit-depth 16 --preset p.vltp");
    ASSERT_TRUE (std::holds_alternative<RenderOptions> (parsed));
    const auto& o = std::get<RenderOptions> (parsed);
    EXPECT_EQ (o.input.getFileName(), "in.wav");
    EXPECT_EQ (o.output.getFileName(), "out.flac");
    ASSERT_EQ (o.settings.size(), 2u);
    EXPECT_EQ (o.settings[1].id, "delayType");
    EXPECT_FLOAT_EQ (o.settings[1].value, 3.0f);
    EXPECT_DOUBLE_EQ (*o.bpm, 98.5);
    EXPECT_DOUBLE_EQ (*o.tailSeconds, 2.0);
    EXPECT_EQ (o.blockSize, 64);
    EXPECT_EQ (o.bitDepth, BitDepth::int16);
    EXPECT_EQ (o.preset->getFileName(), "p.vltp");
}

TEST (RenderOptions, ErrorsNameTheOffendingArgument)
{
    const struct { const char* commandLine; const char* named; } cases[] = {
        { "in.wav out.wav --set volume=1", "volume" },
        { "in.wav out.wav --set mix=loud", "loud" },
        { "in.wav out.wav --set mix=0.5x", "0.5x" },
        { "in.wav out.wav --set mix", "mix" },
        { "in.wav out.wav --bpm 0", "--bpm" },
        { "in.wav out.wav --block 0", "--block" },
        { "in.wav out.wav --block 1.5", "--block" },
        { "in.wav out.wav --tail nan", "--tail" },
        { "in.wav out.wav --bit-depth 20", "--bit-depth" },
        { "in.wav out.wav --wet 1", "--wet" },
        { "in.wav out.wav --bpm", "--bpm" },
        { "in.wav", "INPUT and OUTPUT" },
    };
    for (const auto& c : cases)
    {
        const auto parsed = parse (c.commandLine);
        ASSERT_TRUE (std::holds_alternative<UsageError> (parsed)) << c.commandLine;
        EXPECT_TRUE (std::get<UsageError> (parsed).message.contains (c.named))
            << c.commandLine << " -> " << std::get<UsageError> (parsed).message;
    }
}
