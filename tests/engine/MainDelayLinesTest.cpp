#include "engine/lines/MainDelayLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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
    lines.prepare (sampleRate);
    lines.jumpTo (delay);
    for (int i = 0; i < samplesWritten; ++i)
        lines.write (StereoLanes (i * 1.0e-5, -i * 1.0e-5));
    return lines;
}
} // namespace

TEST (MainDelayLines, SizedForEightSecondsWhateverTheBlockSize)
{
    MainDelayLines lines;
    lines.prepare (48000.0);
    EXPECT_EQ (lines.length(), 384005);
    lines.prepare (44100.0);
    EXPECT_EQ (lines.length(), 5 + 352800);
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

// Changes that arrive during a crossfade: the running fade goes on to its end, heard as it was,
// then the latest change (if it still differs from where the fade went) fades in from there.
TEST (MainDelayLines, ChangesDuringACrossfadeWaitForItToEnd)
{
    const struct
    {
        const char* name;
        std::vector<double> changesAtHalfway; // handed over halfway through the first fade
        double nextTarget;                    // 0: no second fade
    } cases[] = {
        {"one change", {5000.0}, 5000.0},
        {"only the latest is kept", {5000.0, 7000.0, 4000.0}, 4000.0},
        {"back to where the fade goes", {5000.0, 3001.0}, 0.0},
        {"not a number is ignored", {5000.0, std::nan ("")}, 5000.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto lines = rampLines (20000, 1000.0);
        auto alone = rampLines (20000, 1000.0);
        lines.moveTo (3000.0);
        alone.moveTo (3000.0);
        for (int n = 0; n < fadeLength / 2; ++n)
            ASSERT_EQ (lines.readWet (2).left(), alone.readWet (2).left());
        for (const auto change : c.changesAtHalfway)
            lines.moveTo (change);
        EXPECT_EQ (lines.changeWaiting(), c.nextTarget > 0.0);
        // The first fade ends exactly as it would have without the changes ...
        for (int n = fadeLength / 2; n < fadeLength; ++n)
            ASSERT_EQ (lines.readWet (2).left(), alone.readWet (2).left()) << n;
        EXPECT_EQ (lines.currentTap(), 3000.0);
        if (c.nextTarget == 0.0)
        {
            EXPECT_FALSE (lines.crossfading());
            continue;
        }
        // ... and the next one starts from its end: 3000 samples back, 17000 written.
        ASSERT_TRUE (lines.crossfading());
        const double from = 17000 * 1.0e-5, to = (20000 - c.nextTarget) * 1.0e-5;
        for (int n = 0; n < fadeLength; ++n)
            ASSERT_NEAR (lines.readWet (2).left(), from + (to - from) * n / fadeLength, 1.0e-12) << n;
        EXPECT_FALSE (lines.crossfading());
        EXPECT_EQ (lines.currentTap(), c.nextTarget);
    }
}

TEST (MainDelayLines, SilenceRunsWaitingCrossfadesOneAfterTheOther)
{
    // Skipped frames end the running fade and start the waiting one as reads would have:
    // after 1.5 fades, half of the second remains.
    auto read = rampLines (20000, 1000.0);
    auto skipped = rampLines (20000, 1000.0);
    for (auto* lines : {&read, &skipped})
    {
        lines->moveTo (3000.0);
        lines->moveTo (5000.0);
        EXPECT_GT (lines->readSpan(), 5000) << "the waiting tap counts as read";
    }
    for (int n = 0; n < fadeLength * 3 / 2; ++n)
        read.readWet (0);
    skipped.advanceSilently (fadeLength * 3 / 2, 0);
    for (auto* lines : {&read, &skipped})
    {
        EXPECT_FALSE (lines->changeWaiting());
        for (int n = 0; n < fadeLength / 2; ++n)
        {
            ASSERT_TRUE (lines->crossfading()) << n;
            lines->readWet (0);
        }
        EXPECT_FALSE (lines->crossfading());
        EXPECT_EQ (lines->currentTap(), 5000.0);
    }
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
    lines.prepare (1.0); // 5 + 8 samples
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
        lines.prepare (8000.0);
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
    lines.prepare (8000.0);
    lines.jumpTo (1.0e9); // limited to the line: length - 2 samples back
    lines.prepare (16000.0);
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
    lines.prepare (48000.0);
    for (int i = 0; i < 5; ++i)
        lines.write (StereoLanes (0.25 + i, -0.5 - i));
    lines.jumpTo (std::nextafter (5.0, 6.0));
    const auto wet = lines.readWet (2);
    EXPECT_EQ (wet.left(), 0.25);
    EXPECT_EQ (wet.right(), -0.5);
}
