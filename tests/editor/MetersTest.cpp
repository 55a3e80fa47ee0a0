#include "editor/Meters.h"
#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using veltrane::test::EditorTest;
constexpr float nan = std::numeric_limits<float>::quiet_NaN ();
constexpr float inf = std::numeric_limits<float>::infinity ();

TEST (MeterScale, LevelsBecomeDecibelsPositionsAndTexts)
{
    struct Case
    {
        float level, decibels, position;
        const char* text;
    };
    for (const auto& c : {Case{1.0f, 0.0f, 60.0f / 66.0f, "0.0 dB"}, Case{4.0f, 12.0412f, 1.0f, "12.0 dB"},
                          Case{0.5f, -6.0206f, 53.9794f / 66.0f, "-6.0 dB"}, Case{0.001f, -60.0f, 0.0f, "-60.0 dB"},
                          Case{0.0f, -80.0f, 0.0f, "-80.0 dB"}, Case{-1.0f, -80.0f, 0.0f, "-80.0 dB"},
                          Case{1e-9f, -80.0f, 0.0f, "-80.0 dB"}, Case{nan, -80.0f, 0.0f, "-80.0 dB"},
                          Case{inf, -80.0f, 0.0f, "-80.0 dB"}})
    {
        EXPECT_NEAR (veltrane::toDecibels (c.level), c.decibels, 1e-3) << c.level;
        EXPECT_NEAR (veltrane::toMeterPosition (c.level), c.position, 1e-5) << c.level;
        EXPECT_EQ (veltrane::decibelText (veltrane::toDecibels (c.level)), c.text) << c.level;
    }
    EXPECT_EQ (veltrane::decibelText (nan), "-80.0 dB");
    EXPECT_EQ (veltrane::decibelText (40.0f), "12.0 dB");
    EXPECT_EQ (veltrane::decibelText (-200.0f), "-80.0 dB");
    EXPECT_EQ (veltrane::decibelText (-0.01f), "0.0 dB");
}

TEST (MeterBallistics, RisesAtOnceFallsByTheFactorAndThenStopsAskingForRepaints)
{
    veltrane::MeterDisplay display;
    EXPECT_FALSE (display.update ({})); // silence on a silent meter: nothing to repaint

    EXPECT_TRUE (display.update ({1.0f, 0.5f, 4.0f, 0.0f}));
    EXPECT_FLOAT_EQ (display.meterPosition[0], 60.0f / 66.0f);
    EXPECT_FLOAT_EQ (display.meterPosition[2], 1.0f);
    EXPECT_NEAR (display.meterDecibels[1], -6.0206f, 1e-3);
    EXPECT_FLOAT_EQ (display.meterDecibels[3], -80.0f);

    // Silence: each tick keeps 0.82 of the way.
    float expectedPosition = display.meterPosition[0];
    float expectedDecibels = display.meterDecibels[0];
    int ticks = 0;
    while (display.update ({}))
    {
        expectedPosition *= 0.82f;
        expectedDecibels = expectedDecibels * 0.82f + -80.0f * 0.18f;
        EXPECT_NEAR (display.meterPosition[0], expectedPosition, 1e-5);
        EXPECT_NEAR (display.meterDecibels[0], expectedDecibels, 1e-3);
        ASSERT_LT (++ticks, 200);
    }
    EXPECT_GT (ticks, 10);
    // Once settled, further silent ticks ask for nothing.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE (display.update ({}));
    EXPECT_LT (display.meterPosition[0], 0.01f);
    EXPECT_GT (display.meterDecibels[0], -80.01f);
}

TEST (MeterBallistics, NonFiniteLevelsReadAsSilence)
{
    veltrane::MeterDisplay display;
    display.update ({nan, inf, -inf, nan});
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (display.meterPosition[i], 0.0f);
        EXPECT_EQ (display.meterDecibels[i], -80.0f);
    }
}

TEST_F (EditorTest, TimerShowsTheProcessorsPeaks)
{
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear ();
    buffer.setSample (0, 10, 0.5f);
    buffer.setSample (1, 10, -0.25f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    editor->timerCallback ();
    const auto& shown = editor->getMeterDisplay ();
    EXPECT_NEAR (shown.meterDecibels[0], -6.02f, 0.01f);
    EXPECT_NEAR (shown.meterDecibels[1], -12.04f, 0.01f);
    EXPECT_GT (shown.meterPosition[0], shown.meterPosition[1]);
    processor.releaseResources ();
}
} // namespace
