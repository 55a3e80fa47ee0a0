/*
 * Checks the meter code from level to picture. Linear levels become decibels, bar positions and
 * texts, and MeterDisplay smooths falls tick by tick while reporting which meter group changed.
 * Within the editor, repainting only the areas it reports must reproduce a full repaint, and the
 * timer must show the processor's peaks. The pure tests need no fixture. The editor tests feed
 * blocks through processBlock and then call timerCallback, which is where the display picks up new
 * peaks.
 */
#include "editor/Meters.h"
#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using veltrane::test::EditorTest;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

TEST (MeterScale, LevelsBecomeDecibelsPositionsAndTexts)
{
    struct Case
    {
        float level, decibels, position;
        const char* text;
    };
    // Positions map -60 dB to 0 across 66 dB: 0 dB gives 60/66, -6.02 dB gives 53.98/66, and 12 dB
    // is held at 1. Zero, negative, 1e-9, NaN and infinite levels all read as the -80 dB floor.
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
    // Texts are clamped to the same -80 to 12 dB span as the levels.
    EXPECT_EQ (veltrane::decibelText (40.0f), "12.0 dB");
    EXPECT_EQ (veltrane::decibelText (-200.0f), "-80.0 dB");
    // A small negative value rounds to "0.0 dB" with no minus sign.
    EXPECT_EQ (veltrane::decibelText (-0.01f), "0.0 dB");
}

TEST (MeterBallistics, RisesAtOnceFallsByTheFactorAndThenStopsAskingForRepaints)
{
    veltrane::MeterDisplay display;
    EXPECT_FALSE (display.update ({})); // silence on a silent meter: nothing to repaint

    // Rises show at full height in the same tick, and the call returns true because something
    // moved.
    EXPECT_TRUE (display.update ({1.0f, 0.5f, 4.0f, 0.0f}));
    EXPECT_FLOAT_EQ (display.meterPosition[0], 60.0f / 66.0f);
    EXPECT_FLOAT_EQ (display.meterPosition[2], 1.0f);
    EXPECT_NEAR (display.meterDecibels[1], -6.0206f, 1e-3);
    EXPECT_FLOAT_EQ (display.meterDecibels[3], -80.0f);

    // Silence: each tick keeps 0.82 of the way.
    float expectedPosition = display.meterPosition[0];
    float expectedDecibels = display.meterDecibels[0];
    int ticks = 0;
    // Runs until update stops asking for a repaint. Each silent tick multiplies the position by
    // 0.82 and moves the decibels 18% of the way to -80. From 60/66 ≈ 0.909, one tick gives ≈
    // 0.745.
    while (display.update ({}))
    {
        expectedPosition *= 0.82f;
        expectedDecibels = expectedDecibels * 0.82f + -80.0f * 0.18f;
        EXPECT_NEAR (display.meterPosition[0], expectedPosition, 1e-5);
        EXPECT_NEAR (display.meterDecibels[0], expectedDecibels, 1e-3);
        // Guards against a display that never settles and would otherwise loop forever.
        ASSERT_LT (++ticks, 200);
    }
    EXPECT_GT (ticks, 10);
    // Once settled, further silent ticks ask for nothing.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE (display.update ({}));
    // Settling leaves the bar under 1% of its height while the decibels still sit just above the
    // floor.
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

TEST (MeterBallistics, TellsWhichGroupMoved)
{
    struct Case
    {
        const char* what;
        veltrane::MeterLevels levels;
        bool input, output;
    };
    veltrane::MeterDisplay display;
    display.update ({0.5f, 0.5f, 0.5f, 0.5f});
    // The cases run in order on one display, each starting from the previous levels. Indices 0 and
    // 1 are the input group and 2 and 3 the output group. The last case drops index 0 and index 3,
    // so both groups fall.
    for (const auto& c : {Case{"nothing new", {0.5f, 0.5f, 0.5f, 0.5f}, false, false},
                          Case{"right input rises", {0.5f, 0.9f, 0.5f, 0.5f}, true, false},
                          Case{"left output rises", {0.5f, 0.9f, 0.8f, 0.5f}, false, true},
                          Case{"both fall", {0.0f, 0.9f, 0.8f, 0.0f}, true, true}})
    {
        const auto moved = display.update (c.levels);
        EXPECT_EQ (moved.input, c.input) << c.what;
        EXPECT_EQ (moved.output, c.output) << c.what;
        // The result converts to true exactly when either group moved.
        EXPECT_EQ ((bool)moved, c.input || c.output) << c.what;
    }
}

// Plays blocks of a sine at the given peak, then runs one timer tick of the editor.
void playAndTick (veltrane::VeltraneAudioProcessor& processor, veltrane::VeltraneAudioProcessorEditor& editor,
                  float peak, int blocks)
{
    // A 256-sample stereo sine advancing 0.05 radians per sample, scaled to the requested peak.
    juce::AudioBuffer<float> buffer (2, 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (c, i, peak * std::sin (0.05f * (float)i));
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
        processor.processBlock (buffer, midi);
    editor.timerCallback();
}

// Pixels in which some channel differs by more than the tolerance.
int differingPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            const int largest =
                std::max ({std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                           std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha())});
            // A pixel counts once, however many of its channels differ.
            count += largest > tolerance ? 1 : 0;
        }
    return count;
}

TEST_F (EditorTest, RepaintingOnlyTheMeterAreasGivesTheWholeNewPicture)
{
    processor.prepareToPlay (48000.0, 256);
    const auto bounds = editor->getLocalBounds();
    playAndTick (processor, *editor, 0.9f, 10);
    // Stands for the pixels a window keeps between repaints.
    auto shown = editor->createComponentSnapshot (bounds, true, 1.0f);
    const auto before = shown.createCopy();
    const auto decibelsBefore = editor->getMeterDisplay().meterDecibels;

    // Silence shorter than the delay: input and output both fall.
    playAndTick (processor, *editor, 0.0f, 20);
    const auto decibelsAfter = editor->getMeterDisplay().meterDecibels;
    ASSERT_LT (decibelsAfter[0], decibelsBefore[0] - 1.0f); // both groups have moved
    ASSERT_LT (decibelsAfter[2], decibelsBefore[2] - 1.0f);

    // As a window repaints: the asked-for areas are cleared and painted again, the rest stays.
    juce::RectangleList<int> areas;
    // Only the areas the editor asks to repaint are cleared and redrawn.
    for (const auto& area : editor->getMeterRepaintAreas())
        areas.add (area);
    for (const auto& area : areas)
        shown.clear (area);
    {
        juce::Graphics g (shown);
        g.reduceClipRegion (areas);
        // The clip keeps painting inside the requested areas, as a windowing system would.
        editor->paintEntireComponent (g, true);
    }
    const auto whole = editor->createComponentSnapshot (bounds, true, 1.0f);
    // Proves the meters changed visibly, so the equality check below is not trivially true.
    EXPECT_GT (differingPixels (before, whole, 8), 100); // the meters look different now
    // JUCE's gradient fills may round the last column of a clipped region by one level.
    EXPECT_EQ (differingPixels (shown, whole, 1), 0);
    // The areas are the two meter groups, a small part of the window.
    int repainted = 0;
    for (const auto& area : areas)
        repainted += area.getWidth() * area.getHeight();
    // The repainted area must be under an eighth of the window.
    EXPECT_LT (repainted * 8, bounds.getWidth() * bounds.getHeight());
    processor.releaseResources();
}

TEST_F (EditorTest, TimerShowsTheProcessorsPeaks)
{
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    // Peaks are taken as magnitudes: 0.5 gives -6.02 dB and -0.25 gives -12.04 dB.
    buffer.setSample (0, 10, 0.5f);
    buffer.setSample (1, 10, -0.25f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    editor->timerCallback();
    const auto& shown = editor->getMeterDisplay();
    EXPECT_NEAR (shown.meterDecibels[0], -6.02f, 0.01f);
    EXPECT_NEAR (shown.meterDecibels[1], -12.04f, 0.01f);
    EXPECT_GT (shown.meterPosition[0], shown.meterPosition[1]);
    processor.releaseResources();
}
} // namespace
