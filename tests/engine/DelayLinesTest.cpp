// The delay-line family: what a read gives back in each layout and with each interpolation.
#include "engine/lines/DelayLines.h"
#include "OneChannelForms.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

using namespace veltrane::engine;
using namespace veltrane::testing;

namespace
{
// Non-finite delays, used to check that reads hold such requests to the line's range.
constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<double>::infinity();

using OneInterpolated = DelayLines<Interleaved<1>, LinearInterpolation>;
using OneWhole = DelayLines<Interleaved<1>, WholeSamples>;

// A plain circular line written beside a family member, for the reference read.
struct MirrorLine
{
    // Starts zero-filled, like a freshly sized family line whose unwritten slots read back as 0.
    explicit MirrorLine (int length) : samples ((std::size_t)length) {}
    // Writes at writePos, then steps it and wraps to 0 at the length, so writePos always names the
    // next slot to be written.
    void write (double x)
    {
        samples[(std::size_t)writePos] = x;
        writePos = (writePos + 1) % static_cast<int> (samples.size());
    }
    // Delegates to readBack with the plain storage, its length and the next-write slot, so every
    // family read is checked against that single rule.
    double read (double delay) const
    {
        return readBack (samples.data(), static_cast<int> (samples.size()), writePos, delay);
    }
    std::vector<double> samples;
    int writePos = 0;
};

// Bit pattern of a double. Comparing these catches a sign change on zero, and lets NaN results
// match each other where == never would.
std::uint64_t bits (double x) { return std::bit_cast<std::uint64_t> (x); }

double sampleNumber (int line, int step) { return 100.0 * line + step + 1; }
} // namespace

TEST (DelayLines, WholeDelaysReadWhatWasWrittenThatLongAgoThroughTheWraps)
{
    OneWhole line;
    line.setLength (5);
    for (int step = 0; step < 23; ++step)
    {
        // Before each write, delay d must return the value written d steps earlier, or 0 while
        // fewer than d writes exist. 23 steps wrap the length-5 line four times.
        for (int delay = 1; delay <= 5; ++delay)
            ASSERT_EQ (line.read (delay), step >= delay ? sampleNumber (0, step - delay) : 0.0)
                << "step " << step << ", delay " << delay;
        line.write (sampleNumber (0, step));
    }
    // 23 writes leave the write position at 23 mod 5 = 3.
    EXPECT_EQ (line.writePosition(), 23 % 5);
}

TEST (DelayLines, LinearReadsMatchAHandWorkedValue)
{
    // Writes 1..6 into 8 slots, then 1..10 (wrapping) into another line: 2.25 samples back lies a
    // quarter of the way from the sample written 2 ago towards the one written 3 ago.
    struct Case
    {
        int written;
        double delay, expected;
    };
    // With 10 writes into 8 slots, 1 and 2 are overwritten. Delay 1 reads 10, delay 5.5 lies
    // halfway between 6 and 5 and gives 5.5, and delay 6 reads 5 exactly.
    for (const auto& c :
         {Case{6, 2.25, 4.75}, Case{6, 1.0, 6.0}, Case{10, 2.25, 8.75}, Case{10, 5.5, 5.5}, Case{10, 6.0, 5.0}})
    {
        OneInterpolated line;
        line.setLength (8);
        for (int i = 1; i <= c.written; ++i)
            line.write (i);
        EXPECT_DOUBLE_EQ (line.read (c.delay), c.expected) << c.written << " written, delay " << c.delay;
    }
}

TEST (DelayLines, DelaysAreHeldToWhatTheLineCanRead)
{
    // Length 10: an interpolated read holds 1..8 (NaN reads 1), a whole-sample read 1..10.
    OneInterpolated interpolated;
    OneWhole whole;
    interpolated.setLength (10);
    whole.setLength (10);
    // 13 writes into 10 slots: delay d reads 14 - d, so each read's value shows which delay it was
    // held to.
    for (int i = 1; i <= 13; ++i)
    {
        interpolated.write (i);
        whole.write (i);
    }
    struct Case
    {
        double delay, heldTo;
    };
    for (const auto& c : {Case{-3.0, 1.0}, Case{0.0, 1.0}, Case{0.5, 1.0}, Case{-infinity, 1.0}, Case{notANumber, 1.0},
                          Case{8.0, 8.0}, Case{8.5, 8.0}, Case{1.0e9, 8.0}, Case{infinity, 8.0}})
    {
        // limit returns the held delay. Values below 1, -infinity and NaN become 1, and anything
        // from 8 up becomes 8.
        EXPECT_EQ (interpolated.limit (c.delay), c.heldTo) << c.delay;
        EXPECT_EQ (interpolated.read (c.delay), 14.0 - c.heldTo) << c.delay;
    }
    for (const auto& [delay, heldTo] : {std::pair{-2, 1}, std::pair{0, 1}, std::pair{10, 10}, std::pair{11, 10}})
    {
        EXPECT_EQ (whole.read (delay), 14.0 - heldTo) << delay;
        EXPECT_EQ (whole.readLanes ({delay, delay}, 0, 0).left(), 14.0 - heldTo) << delay;
    }
}

TEST (DelayLines, InterleavedPairKeepsItsLinesApartAndReadsEachAtItsOwnDelay)
{
    InterpolatedPair pair;
    WholeSamplePair wholePair;
    pair.setLength (37);
    wholePair.setLength (37);
    MirrorLine left (37), right (37);
    // Below 1, NaN, whole and fractional delays, the longest and beyond.
    const double delays[] = {-3.0, 0.0, 0.999, 1.0, 1.5, 4.25, 12.0, 34.9, 35.0, 35.5, 1.0e9, notANumber};
    for (int step = 0; step < 80; ++step)
    {
        // Left ramps while right follows a parabola, so a swap or mix-up of the two lanes would
        // show in the bits.
        const StereoLanes x (0.1 * step - 1.3, -0.07 * step * step + 0.5);
        pair.write (x);
        wholePair.write (x);
        left.write (x.left());
        right.write (x.right());
        for (std::size_t i = 0; i < std::size (delays); ++i)
        {
            // The right lane takes the delay five places on in the list, so each step pairs unlike
            // delays, NaN included.
            const auto dl = delays[i], dr = delays[(i + 5) % std::size (delays)];
            const auto both = pair.readLanes (StereoLanes (dl, dr));
            ASSERT_EQ (bits (both.left()), bits (left.read (dl))) << step << " " << dl;
            ASSERT_EQ (bits (both.right()), bits (right.read (dr))) << step << " " << dr;
            // read with a single delay applies it to both lanes.
            const auto same = pair.read (dl);
            ASSERT_EQ (bits (same.left()), bits (left.read (dl))) << step << " " << dl;
            ASSERT_EQ (bits (same.right()), bits (right.read (dl))) << step << " " << dl;
        }
        for (const int delay : {1, 7, 35})
        {
            // Left reads at delay and right at 36 - delay, so 1 pairs with 35 and the two ends of
            // the range swap sides.
            const auto taps = wholePair.readLanes ({delay, 36 - delay});
            ASSERT_EQ (taps.left(), left.read (delay)) << step << " " << delay;
            ASSERT_EQ (taps.right(), right.read (36 - delay)) << step << " " << delay;
        }
    }
}

// Writes four lines two at a time and reads them in pairs, crossed over as well, each lane at a
// delay of its own: bit for bit what a plain line of the same length gives.
template <typename Lines> void expectLanesMatchTheReference (Lines& lines, const std::array<int, 4>& lengths)
{
    // One mirror per line, each of that line's own length, as the reference.
    std::vector<MirrorLine> mirrors;
    for (const auto length : lengths)
        mirrors.emplace_back (length);
    // Below 1, whole and fractional delays, the lines' own limits and beyond, NaN.
    const double delays[] = {-3.0, 0.0,   0.5,  1.0,  1.5,  2.75, 3.0,  3.5,  4.25, 8.9,
                             9.0,  13.75, 20.5, 21.0, 21.5, 27.0, 34.9, 35.5, 40.0, notANumber};
    for (int step = 0; step < 90; ++step)
    {
        for (std::size_t first = 0; first < 4; first += 2)
        {
            const StereoLanes x (0.1 * step - 1.3 * (double)first, -0.07 * step * step + 0.5);
            // Types that offer advanceAll store into a named pair of lines and advance every line
            // in one call. The others store a pair by its first index and advance with advance().
            if constexpr (requires { lines.advanceAll(); })
                lines.store (first, first + 1, x);
            else
                lines.store (first, x);
            mirrors[first].write (x.left());
            mirrors[first + 1].write (x.right());
        }
        if constexpr (requires { lines.advanceAll(); })
            lines.advanceAll();
        else
            lines.advance();
        // After advancing, each line's write position must equal its mirror's next-write slot.
        for (std::size_t line = 0; line < 4; ++line)
            ASSERT_EQ (lines.writePosition (line), mirrors[line].writePos);
        for (std::size_t i = 0; i < std::size (delays); ++i)
            for (const auto& [first, second] : {std::pair<std::size_t, std::size_t>{0, 1}, {2, 3}, {3, 0}})
            {
                const auto dl = delays[i], dr = delays[(i + 6) % std::size (delays)];
                const auto two = lines.readLanes (StereoLanes (dl, dr), first, second);
                ASSERT_EQ (bits (two.left()), bits (mirrors[first].read (dl)))
                    << step << " line " << first << " " << dl;
                ASSERT_EQ (bits (two.right()), bits (mirrors[second].read (dr)))
                    << step << " line " << second << " " << dr;
            }
    }
}

TEST (DelayLines, WideInterleavedLinesStoreTwoAtATimeAndReadEachAtItsOwnDelay)
{
    InterpolatedLines<4> lines;
    lines.setLength (29);
    expectLanesMatchTheReference (lines, {29, 29, 29, 29});
}

TEST (DelayLines, PackedLinesOfSeveralLengthsReadAsLinesOfTheirOwn)
{
    // With unequal lengths the same delay falls beyond the range of some lines and inside others,
    // so each line must hold to its own length.
    constexpr std::array<int, 4> lengths{37, 23, 5, 11};
    PackedInterpolatedLines<4> packed;
    packed.setLengths (lengths);
    expectLanesMatchTheReference (packed, lengths);
}

TEST (DelayLines, PackedLinesEachDelayByTheirWholeLengthMovingTogetherOrOneByOne)
{
    constexpr std::array<int, 8> lengths{1, 2, 3, 5, 8, 13, 4, 7};
    for (const bool together : {true, false})
    {
        PackedWholeLines<8> lines;
        lines.setLengths (lengths);
        for (int step = 0; step < 60; ++step)
        {
            // A whole read at a line's full length gives what that line stored that many steps
            // ago, or 0 before then.
            const auto expect = [&] (std::size_t n)
            { return step >= lengths[n] ? sampleNumber ((int)n, step - lengths[n]) : 0.0; };
            for (std::size_t line = 0; line < lengths.size(); line += 2)
            {
                // The pairs cross over as well: line 0 beside line 7, line 2 beside line 1.
                const auto other = (line + 6) % lengths.size() | 1;
                const auto whole = lines.readWhole (line, other);
                ASSERT_EQ (whole.left(), expect (line)) << "line " << line << ", step " << step;
                ASSERT_EQ (whole.right(), expect (other)) << "line " << other << ", step " << step;
                // readLanes at the line's own length must agree with readWhole. The right lane's
                // 99 is not checked.
                ASSERT_EQ (whole.left(), lines.readLanes ({lengths[line], 99}, line, other).left());
            }
            for (std::size_t line = 0; line < lengths.size(); line += 2)
                lines.store (line, line + 1,
                             StereoLanes (sampleNumber ((int)line, step), sampleNumber ((int)line + 1, step)));
            // Moving all lines together or each one separately must give the same reads.
            if (together)
                lines.advanceAll();
            else
                for (std::size_t line = 0; line < lengths.size(); ++line)
                    lines.advance (line);
        }
        // clear zeroes every line's contents but keeps the lengths, as the length check below
        // shows.
        lines.clear();
        for (std::size_t line = 0; line < lengths.size(); ++line)
            EXPECT_EQ (lines.readWhole (line, line).left(), 0.0);
        EXPECT_EQ (lines.length (5), 13);
    }
    // A set with no lengths set reports empty.
    EXPECT_TRUE (PackedWholeLines<4>().empty());
}

// Silence is skipped by moving the lines on in one jump: it must land where the steps would,
// whatever the jump's length against the lines', and the level checks must see one sample.
TEST (DelayLines, JumpsLandWhereTheStepsWouldAndLevelChecksSeeOneSample)
{
    constexpr std::array<int, 4> lengths{7, 3, 11, 5};
    // Frame counts below, at and well past the lines' lengths, including 0 and counts that wrap
    // many times.
    for (const std::int64_t frames : {0, 1, 2, 6, 7, 8, 33, 1001})
    {
        PackedWholeLines<4> jumped, stepped;
        jumped.setLengths (lengths);
        stepped.setLengths (lengths);
        // Both sets first take one ordinary step, so the jump starts away from slot 0.
        jumped.advanceAll();
        stepped.advanceAll();
        jumped.advanceBy (frames);
        for (std::int64_t i = 0; i < frames; ++i)
            stepped.advanceAll();
        for (std::size_t line = 0; line < lengths.size(); ++line)
            EXPECT_EQ (jumped.writePosition (line), stepped.writePosition (line)) << frames << " frames";

        InterpolatedPair pair, steppedPair;
        pair.setLength (9);
        steppedPair.setLength (9);
        pair.advanceBy (frames);
        for (std::int64_t i = 0; i < frames; ++i)
            steppedPair.advance();
        EXPECT_EQ (pair.writePosition(), steppedPair.writePosition()) << frames << " frames";
    }

    // Clearing zeroes exactly the slots passed over, as writing silence there would.
    InterpolatedPair pair;
    pair.setLength (6);
    // Six writes fill every slot of the length-6 pair and bring the write position back to 0.
    for (int i = 0; i < 6; ++i)
        pair.write (StereoLanes (1.0 + i, -1.0 - i));
    pair.advanceBy (4, 2); // clears slots 0 and 1, then moves on to 4
    EXPECT_EQ (pair.writePosition(), 4);
    EXPECT_EQ (pair.read (4.0).left(), 0.0);
    EXPECT_EQ (pair.read (3.0).right(), 0.0);
    EXPECT_EQ (pair.read (2.0).left(), 3.0);
    // The four most recent slots hold 0, 0, 3 and 4; the fifth back still holds 6.
    EXPECT_FALSE (pair.recentWritesAbove (4.5, 4));
    EXPECT_TRUE (pair.recentWritesAbove (4.5, 5));
    EXPECT_TRUE (pair.holdsAbove (5.5));
    // holdsAbove is strict: the largest held value, 6, is not above 6.0.
    EXPECT_FALSE (pair.holdsAbove (6.0));

    PackedWholeLines<4> packed;
    packed.setLengths (lengths);
    // A fresh set holds only zeros, and zero is not above 0.0.
    EXPECT_FALSE (packed.holdsAbove (0.0));
    // Only -1e-9 is stored, so holdsAbove compares magnitudes and stays strict: 1e-9 is above
    // 1e-10 but not above 1e-9.
    packed.store (2, 3, StereoLanes (0.0, -1.0e-9));
    EXPECT_TRUE (packed.holdsAbove (1.0e-10));
    EXPECT_FALSE (packed.holdsAbove (1.0e-9));
}
