#include "engine/lines/MainDelayLines.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace veltrane::engine;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int fadeLength = 1200; // 25 ms

// Lines where every sample holds its own write index, so a read tells the delay it used: after
// n samples, the left line holds (n - d) * 1e-5 at delay d, the right line its negative.
MainDelayLines rampLines (int samplesWritten, double delay)
{
    MainDelayLines lines;
    lines.prepare (sampleRate, 512);
    lines.jumpTo (delay);
    for (int i = 0; i < samplesWritten; ++i)
        lines.write (StereoLanes (i * 1.0e-5, -i * 1.0e-5));
    return lines;
}
} // namespace

TEST (MainDelayLines, SizedForEightSecondsAndABlock)
{
    MainDelayLines lines;
    lines.prepare (48000.0, 512);
    EXPECT_EQ (lines.length(), 384516);
    lines.prepare (44100.0, 0); // a block of at least one sample
    EXPECT_EQ (lines.length(), 1 + 4 + 352800);
}

TEST (MainDelayLines, TapReadsTheSampleWrittenThatLongAgo)
{
    for (const auto delay : {1.0, 100.0, 100.25})
    {
        auto lines = rampLines (1000, delay);
        const auto wet = lines.readWet (2);
        EXPECT_NEAR (wet.left(), (1000 - delay) * 1.0e-5, 1.0e-15) << delay;
        EXPECT_NEAR (wet.right(), -(1000 - delay) * 1.0e-5, 1.0e-15) << delay;
    }
}

TEST (MainDelayLines, SmallDriftDoesNotStartACrossfadeButAJumpDoes)
{
    auto lines = rampLines (10, 1000.0);
    lines.moveTo (1002.0);
    EXPECT_FALSE (lines.crossfading());
    lines.moveTo (998.0);
    EXPECT_FALSE (lines.crossfading());
    lines.moveTo (1003.0);
    EXPECT_TRUE (lines.crossfading());
    lines.moveTo (std::nan (""));
    EXPECT_TRUE (lines.crossfading());
}

TEST (MainDelayLines, CrossfadeMovesFromTapToTapWithoutAStep)
{
    auto lines = rampLines (20000, 1000.0);
    lines.moveTo (3000.0);

    // Each sample hears from + (to - from) * w with w = n / 1200 ...
    const double from = 19000 * 1.0e-5, to = 17000 * 1.0e-5;
    auto wet = lines.readWet (2);
    EXPECT_DOUBLE_EQ (wet.left(), from); // the first sample hears only the old tap
    double previous = wet.left();
    for (int n = 1; n < fadeLength; ++n)
    {
        wet = lines.readWet (2);
        const double expected = from + (to - from) * n / fadeLength;
        EXPECT_NEAR (wet.left(), expected, 1.0e-12) << n;
        EXPECT_NEAR (wet.left() - previous, (to - from) / fadeLength, 1.0e-12) << n;
        previous = wet.left();
    }
    // ... and afterwards the new tap alone.
    EXPECT_FALSE (lines.crossfading());
    EXPECT_EQ (lines.currentTap(), 3000.0);
    EXPECT_DOUBLE_EQ (lines.readWet (2).left(), to);
}

TEST (MainDelayLines, SecondChangeRestartsFromTheHalfwayTap)
{
    auto lines = rampLines (20000, 1000.0);
    lines.moveTo (3000.0);
    for (int n = 0; n < fadeLength / 2; ++n)
        lines.readWet (2);
    lines.moveTo (5000.0);
    // The new crossfade starts at the single tap reached halfway (2000 samples), not at
    // the mix of the two taps.
    EXPECT_DOUBLE_EQ (lines.readWet (2).left(), 18000 * 1.0e-5);
}

TEST (MainDelayLines, CountdownRunsEvenWhenNoChannelIsRead)
{
    auto lines = rampLines (20000, 1000.0);
    lines.moveTo (3000.0);
    for (int n = 0; n < fadeLength; ++n)
        EXPECT_EQ (lines.readWet (0).left(), 0.0);
    EXPECT_FALSE (lines.crossfading());
    EXPECT_EQ (lines.currentTap(), 3000.0);
}

TEST (MainDelayLines, ResetSilencesButKeepsTheDelay)
{
    auto lines = rampLines (5000, 1000.0);
    lines.moveTo (2000.0);
    lines.readWet (2);
    lines.reset();
    EXPECT_FALSE (lines.crossfading());
    EXPECT_EQ (lines.writePosition(), 0);
    EXPECT_EQ (lines.currentTap(), 1000.0);
    EXPECT_EQ (lines.readWet (2).left(), 0.0);
}

TEST (MainDelayLines, WritesAreClampedAndWrapAround)
{
    MainDelayLines lines;
    lines.prepare (1.0, 1); // 1 + 4 + 8 samples
    lines.jumpTo (1.0);
    lines.write (StereoLanes (std::nan (""), 9.0));
    auto wet = lines.readWet (2);
    EXPECT_EQ (wet.left(), 0.0);
    EXPECT_EQ (wet.right(), 4.0);
    for (int i = 0; i < lines.length() - 1; ++i)
        lines.write (StereoLanes (0.0, -9.0));
    EXPECT_EQ (lines.writePosition(), 0);
    EXPECT_EQ (lines.readWet (2).right(), -4.0);
}

TEST (MainDelayLines, SteadyReadsMatchTheReadAtTheCurrentTap)
{
    // A fractional tap, read before and after the write position wraps, and on one line only,
    // against a pair of lines of the same length read at the same delay.
    for (const auto delay : {1.0, 250.75, 1000.0, 1.0e9})
    {
        MainDelayLines lines;
        lines.prepare (8000.0, 64);
        lines.jumpTo (delay);
        InterpolatedPair reference;
        reference.setLength (lines.length());
        for (int i = 0; i < lines.length() + 3000; ++i)
        {
            const StereoLanes x (std::sin (i * 0.01), std::cos (i * 0.013));
            lines.write (x);
            reference.write (x);
            if (i % 7 != 0)
                continue;
            const auto both = lines.readWet (2);
            ASSERT_EQ (both.left(), reference.read (delay).left()) << delay << " " << i;
            ASSERT_EQ (both.right(), reference.read (delay).right()) << delay << " " << i;
            const auto left = lines.readWet (1);
            ASSERT_EQ (left.left(), both.left());
            ASSERT_EQ (left.right(), 0.0);
            ASSERT_EQ (lines.readWet (0).left(), 0.0);
        }
    }
}

TEST (MainDelayLines, SteadyTapFollowsTheLengthOfANewPrepare)
{
    MainDelayLines lines;
    lines.prepare (8000.0, 64);
    lines.jumpTo (1.0e9); // limited to the line: length - 2 samples back
    lines.prepare (16000.0, 64);
    for (int i = 0; i < lines.length(); ++i)
        lines.write (StereoLanes (i * 1.0e-6, -i * 1.0e-6));
    // After a whole line of writes, length - 2 samples back holds sample 2.
    const auto wet = lines.readWet (2);
    EXPECT_EQ (wet.left(), 2 * 1.0e-6);
    EXPECT_EQ (wet.right(), -2 * 1.0e-6);
}

TEST (MainDelayLines, TapJustPastTheWritePositionReadsTheFirstSlot)
{
    // Just over 5 samples behind position 5, the position wraps to a hair below the line's
    // length, which rounds to the length itself: the read must land on slot 0.
    MainDelayLines lines;
    lines.prepare (48000.0, 512);
    for (int i = 0; i < 5; ++i)
        lines.write (StereoLanes (0.25 + i, -0.5 - i));
    lines.jumpTo (std::nextafter (5.0, 6.0));
    const auto wet = lines.readWet (2);
    EXPECT_EQ (wet.left(), 0.25);
    EXPECT_EQ (wet.right(), -0.5);
}
