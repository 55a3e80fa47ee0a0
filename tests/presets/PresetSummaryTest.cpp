/*
 * Pins the text and numbers the preset summary derives from engine parameters: the seven analysis
 * lines, the feedback risk bands, the epic amount in its two modes and the clamping of the name
 * lookups. Default-constructed parameters serve as the factory program.
 */
#include "presets/PresetSummary.h"
#include "presets/PresetLookups.h"

#include <gtest/gtest.h>

using namespace veltrane;

TEST (PresetSummary, FactoryProgramReadsAsDocumented)
{
    const veltrane::engine::EngineParameters factory;
    EXPECT_EQ (analysisText (factory), "Delay Type: Ceruvan Sync\nNote Division: 1/8D\nStereo Mode: STRAIGHT\n"
                                       "Mix: 40%\nRepeat: 8x\nEpic Amount: 0%\n"
                                       "Feedback Tone: low guard 20 Hz, damping 20000 Hz");
    EXPECT_EQ (feedbackRiskOf (factory.feedback), "medium");
    EXPECT_EQ (epicAmountOf (factory), 0.0f);
}

TEST (PresetSummary, FeedbackRiskEdges)
{
    // Bands: below 0.55 is low, below 0.74 medium, below 0.9 high, and 0.9 or more edge; NaN falls
    // into low.
    const struct
    {
        float feedback;
        const char* risk;
    } cases[] = {{0.0f, "low"},       {0.5499f, "low"}, {0.55f, "medium"},
                 {0.7399f, "medium"}, {0.74f, "high"},  {0.8999f, "high"},
                 {0.9f, "edge"},      {1.0f, "edge"},   {std::numeric_limits<float>::quiet_NaN(), "low"}};
    for (const auto& c : cases)
        EXPECT_EQ (feedbackRiskOf (c.feedback), c.risk) << c.feedback;
}

TEST (PresetSummary, EpicAmountFollowsTheModeAndClamps)
{
    veltrane::engine::EngineParameters epic;
    epic.epicEngine = 0.35f;
    EXPECT_FLOAT_EQ (epicAmountOf (epic), 0.35f);
    epic.epicEngine = 1.7f;
    // The epic amount is clamped to the range 0 to 1.
    EXPECT_EQ (epicAmountOf (epic), 1.0f);
    epic.epicEngine = -0.2f;
    EXPECT_EQ (epicAmountOf (epic), 0.0f);

    veltrane::engine::EngineParameters ultimate;
    ultimate.epicEngineMode = 1;
    ultimate.epicEngine = 0.9f; // not used in this mode
    ultimate.diffusion = 0.5f;
    ultimate.bloom = 0.2f;
    ultimate.density = 0.1f;
    ultimate.smear = 0.3f;
    ultimate.tail = 0.4f;
    ultimate.repeat = 16;
    // In mode 1 the amount is a weighted sum of diffusion, bloom, density, smear, tail and repeat
    // mapped as (repeat - 1) / 31, so 16 repeats count as 15/31; the weights add up to 1.14.
    const float expected =
        0.5f * 0.22f + 0.2f * 0.25f + 0.1f * 0.22f + 0.3f * 0.2f + 0.4f * 0.14f + 15.0f / 31.0f * 0.11f;
    EXPECT_NEAR (epicAmountOf (ultimate), expected, 1.0e-6f);

    ultimate.diffusion = ultimate.bloom = ultimate.density = ultimate.smear = ultimate.tail = 1.0f;
    ultimate.repeat = 32;
    EXPECT_EQ (epicAmountOf (ultimate), 1.0f); // 1.14 before the clamp
}

TEST (PresetSummary, LinesRoundHalvesToEven)
{
    veltrane::engine::EngineParameters p;
    // Without tempo sync the second line gives a delay time in ms instead of a note division.
    p.tempoSync = false;
    const struct
    {
        float delayMs;
        const char* line;
    } cases[] = {{437.5f, "Delay Time: 438 ms"}, {436.5f, "Delay Time: 436 ms"}, {375.2f, "Delay Time: 375 ms"}};
    for (const auto& c : cases)
    {
        p.delayMs = c.delayMs;
        const auto lines = juce::StringArray::fromLines (analysisText (p));
        ASSERT_EQ (lines.size(), 7);
        EXPECT_EQ (lines[1], c.line);
    }
}

TEST (PresetSummary, LinesDescribeEveryInput)
{
    veltrane::engine::EngineParameters p;
    p.delayType = 3;
    p.noteDivision = 12;
    p.stereoMode = 2;
    p.mix = 0.125f;
    p.repeat = 23;
    p.epicEngine = 0.555f;
    // Mix 0.125 shows as 12%, again rounding the half to even, while 180.4 Hz and 7200.6 Hz round
    // to 180 and 7201.
    p.lowCutHz = 180.4f;
    p.dampingHz = 7200.6f;
    const auto lines = juce::StringArray::fromLines (analysisText (p));
    const juce::StringArray expected{"Delay Type: Gravity Bloom",
                                     "Note Division: 1/16T",
                                     "Stereo Mode: PING",
                                     "Mix: 12%",
                                     "Repeat: 23x",
                                     "Epic Amount: 56%",
                                     "Feedback Tone: low guard 180 Hz, damping 7201 Hz"};
    EXPECT_EQ (lines, expected);
}

TEST (PresetLookups, IndexesOutsideTheTablesClampToTheEnds)
{
    // An index below a table gives its first entry and one past its end gives its last, so 17 and
    // 40 both give 1/32T.
    const struct
    {
        juce::String (*lookup) (int);
        int index;
        const char* text;
    } cases[] = {
        {delayTypeName, -1, "Ceruvan Sync"}, {delayTypeName, 1, "Razo Zuvo"}, {delayTypeName, 9, "Gravity Bloom"},
        {stereoModeLabel, -5, "STRAIGHT"},   {stereoModeLabel, 1, "CROSS"},   {stereoModeLabel, 3, "PING"},
        {noteDivisionName, -1, "1/1"},       {noteDivisionName, 8, "1/8D"},   {noteDivisionName, 17, "1/32T"},
        {noteDivisionName, 40, "1/32T"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.lookup (c.index), c.text) << c.index;
}
