/*
 * Tests DensityTaps, which reads four delayed taps per channel. The checks cover the tap positions
 * at 48 kHz, and that an impulse returns at each tap with a fixed weight and nowhere else. A zero
 * level must silence and freeze the block, and tone smoothing must keep following while the blend
 * is zero. Non-finite or huge input must leave the output finite and bounded. separatedTaps builds
 * a voicing that keeps the channels apart, so each output can be checked against its own input.
 */
#include "engine/blocks/DensityTaps.h"
#include "GatedBlockChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace veltrane::engine;

namespace
{
// No spread and a stereo factor of 1.875, so side2 equals side and each output is its own
// channel's tap sum divided by sqrt(1 + 0.18 * 1.875).
Voicing separatedTaps (double level)
{
    Voicing v;
    v.tapsLevel = level;
    v.tapsSpread = 0.0;
    v.tapsSide = 1.875;
    v.stereoSpan = 1.0;
    v.tapsToneBlend = 0.0;
    v.tapsToneCoef = 1.0;
    return v;
}

TEST (DensityTaps, TapDelaysAt48k)
{
    DensityTaps taps;
    taps.prepare (48000.0);
    EXPECT_EQ (taps.bufferLength(), 6244);
    // The longest tap, 4656, fits inside the 6244-sample buffer.
    const int expected[2][4] = {{816, 1392, 2256, 3792}, {912, 1776, 2928, 4656}};
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ (taps.tapDelay (c, j), expected[c][j]);
}

TEST (DensityTaps, ImpulseComesBackAtEachTapWithItsWeight)
{
    DensityTaps taps;
    taps.prepare (48000.0);
    const auto level = 0.8;
    const auto v = separatedTaps (level);
    // sqrt(1 + 0.18 * 1.875) = sqrt(1.3375), about 1.1565.
    const auto norm = std::sqrt (1.0 + 0.18 * 1.875);
    std::vector<StereoSample> out;
    for (int n = 0; n < 5000; ++n)
        out.push_back (processBoth (taps, n == 0 ? 1.0 : 0.0, n == 0 ? -0.5 : 0.0, v));

    const int left[] = {816, 1392, 2256, 3792};
    const int right[] = {912, 1776, 2928, 4656};
    const double weight[] = {0.3, 0.23, 0.16, 0.1};
    for (int j = 0; j < 4; ++j)
    {
        // Worked: the first left tap at 816 gives 0.3 * 0.8 / 1.1565, about 0.2075, and nothing on
        // the right.
        EXPECT_NEAR (out[(size_t)left[j]].left, weight[j] * level / norm, 1.0e-12);
        EXPECT_NEAR (out[(size_t)left[j]].right, 0.0, 1.0e-12);
        EXPECT_NEAR (out[(size_t)right[j]].right, -0.5 * weight[j] * level / norm, 1.0e-12);
        EXPECT_NEAR (out[(size_t)right[j]].left, 0.0, 1.0e-12);
    }
    // Every sample outside the eight tap positions must be exactly zero on both channels.
    double elsewhere = 0.0;
    for (int n = 0; n < 5000; ++n)
        if (std::find (std::begin (left), std::end (left), n) == std::end (left) &&
            std::find (std::begin (right), std::end (right), n) == std::end (right))
            elsewhere += std::abs (out[(size_t)n].left) + std::abs (out[(size_t)n].right);
    EXPECT_EQ (elsewhere, 0.0);
}

TEST (DensityTaps, ClosedLevelIsSilentAndStandsStill)
{
    // Runs the shared gated-block check with a full-level voicing and a zero-level one.
    expectClosedGateFreezesTheBlock<DensityTaps> (48000.0, separatedTaps (1.0), separatedTaps (0.0), 500, 2000, 6000);
}

TEST (DensityTaps, SmoothingFollowsWhileTheToneBlendIsZero)
{
    DensityTaps taps;
    taps.prepare (48000.0);
    auto v = separatedTaps (1.0);
    // Coefficient 0.01 makes the smoothed trace decay slowly. The 900 samples carry the impulse
    // past the first tap at 816 while the blend is still zero.
    v.tapsToneCoef = 0.01;
    for (int n = 0; n < 900; ++n)
        processBoth (taps, n == 0 ? 1.0 : 0.0, 0.0, v);
    // The impulse passed the first tap raw; its smoothed trace is still decaying.
    v.tapsToneBlend = 1.0;
    EXPECT_GT (std::abs (processBoth (taps, 0.0, 0.0, v).left), 1.0e-4);
}

TEST (DensityTaps, StoresOnlyFiniteBoundedInput)
{
    DensityTaps taps;
    taps.prepare (48000.0);
    const auto v = separatedTaps (1.0);
    // NaN on the left and 1e9 on the right once, then silence: later left outputs must stay finite
    // and right ones within 4.
    processBoth (taps, std::nan (""), 1.0e9, v);
    for (int n = 1; n < 1000; ++n)
    {
        const auto out = processBoth (taps, 0.0, 0.0, v);
        ASSERT_TRUE (std::isfinite (out.left));
        ASSERT_LE (std::abs (out.right), 4.0);
    }
}
} // namespace
