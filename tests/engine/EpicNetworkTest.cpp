#include "engine/blocks/EpicNetwork.h"
#include "BlockSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

using namespace veltrane::engine;
using veltrane::testing::processEpic;

namespace
{
double noise (int n) { return std::sin (n * 12.9898 + std::sin (n * 78.233)) * 0.5; }

TEST (EpicNetwork, NominalLineLengthsAt48k)
{
    EpicNetwork network;
    network.prepare (48000.0);
    const int expected[] = {1791, 2300, 2943, 3826, 4661, 5439, 6332, 7253};
    for (int i = 0; i < EpicNetwork::lineCount; ++i)
        EXPECT_EQ (network.nominalLength (i), expected[i]);
}

// Amount 0.8, tail 1, Gravity Bloom: with the drive's gain of 1.064 the lines' gains from the
// formula would make the network ring forever, so each gives up the same factor, that which
// leaves the whole network (the sum of the lines' gains with the drive, in dB per pass over the
// lines' summed lengths) a reverberation time of 24 s.
double longestRingingGain (int line)
{
    const double lengths[] = {1791, 2300, 2943, 3826, 4661, 5439, 6332, 7253};
    double seconds = 0.0, logGain = 0.0;
    for (double length : lengths)
    {
        seconds += length / 48000.0;
        logGain += std::log10 (std::min (std::pow (10.0, -0.96 * length / (48000.0 * 1.32 * 3.34)), 0.9985) * 1.064);
    }
    const double factor = std::pow (10.0, (-3.0 * seconds / 24.0 - logGain) / 8.0);
    return std::min (std::pow (10.0, -0.96 * lengths[line] / (48000.0 * 1.32 * 3.34)), 0.9985) * factor;
}

struct GainCase
{
    double amount, tail, type;
    int line;
    double expected;
};

class EpicLineGain : public ::testing::TestWithParam<GainCase>
{
};

TEST_P (EpicLineGain, FollowsTailAndType)
{
    const auto c = GetParam();
    EpicNetwork network;
    network.prepare (48000.0);
    EXPECT_NEAR (network.lineGain (c.line, c.amount, c.tail, c.type), c.expected, 1.0e-4);
}

// 10^(-3 len / (sr T)) with the tail and type setting T; the longest loops at most 0.9985.
INSTANTIATE_TEST_SUITE_P (
    Settings, EpicLineGain,
    ::testing::Values (GainCase{0.0, 0.5, 0.0, 0, 0.8982}, // T = 2.4 s
                       GainCase{0.0, 0.0, 0.0, 0, std::pow (10.0, -3.0 * 1791.0 / (48000.0 * 1.8))},
                       GainCase{0.0, 1.0, 3.0, 7, std::pow (10.0, -3.0 * 7253.0 / (48000.0 * 3.34))},
                       GainCase{0.8, 1.0, 3.0, 0, longestRingingGain (0)},
                       GainCase{0.8, 1.0, 3.0, 7, longestRingingGain (7)},
                       GainCase{0.0, 1.0, 2.0, 0, std::pow (10.0, -3.0 * 1791.0 / (48000.0 * 3.14))}));

TEST (EpicNetwork, AmountsAboveEightTenthsSoundTheSame)
{
    EpicNetwork a, b;
    a.prepare (48000.0);
    b.prepare (48000.0);
    for (int n = 0; n < 48000; ++n)
    {
        const auto x = n < 4800 ? noise (n) : 0.0;
        const auto outA = processEpic (a, {x, -x}, 0.8, 0.6, 2.5).sample();
        const auto outB = processEpic (b, {x, -x}, 1.0, 0.6, 2.5).sample();
        ASSERT_EQ (outA.left, outB.left) << n;
        ASSERT_EQ (outA.right, outB.right) << n;
    }
}

TEST (EpicNetwork, SilentUntilItHasInputAndBelowTheThreshold)
{
    EpicNetwork network;
    network.prepare (48000.0);
    for (int n = 0; n < 10000; ++n)
    {
        const auto out = processEpic (network, {0.0, 0.0}, 1.0, 0.5, 3.0).sample();
        ASSERT_EQ (out.left, 0.0);
        ASSERT_EQ (out.right, 0.0);
    }
    for (int n = 0; n < 1000; ++n)
    {
        const auto out = processEpic (network, {1.0, 1.0}, 0.0001, 0.5, 3.0).sample();
        ASSERT_EQ (out.left, 0.0);
        ASSERT_EQ (out.right, 0.0);
    }
}

TEST (EpicNetwork, TailRingsAndDecaysWithTheTailSetting)
{
    // Energy left in the third second after a burst: a longer tail keeps more.
    auto ringing = [] (double tail)
    {
        EpicNetwork network;
        network.prepare (48000.0);
        double energy = 0.0, burst = 0.0;
        for (int n = 0; n < 48000 * 3; ++n)
        {
            const auto x = n < 2400 ? noise (n) : 0.0;
            const auto out = processEpic (network, {x, x * 0.7}, 0.5, tail, 2.0).sample();
            const auto e = out.left * out.left + out.right * out.right;
            if (n < 48000)
                burst += e;
            else if (n >= 96000)
                energy += e;
        }
        EXPECT_GT (burst, 0.0);
        return energy / burst;
    };
    const auto shortTail = ringing (0.0);
    const auto longTail = ringing (1.0);
    EXPECT_GT (shortTail, 0.0);
    EXPECT_LT (shortTail, 0.05);
    EXPECT_GT (longTail, shortTail * 2.0);
}

TEST (EpicNetwork, ExtremeInputStaysBounded)
{
    EpicNetwork network;
    network.prepare (48000.0);
    for (int n = 0; n < 48000; ++n)
    {
        const auto x = n % 3 == 0 ? std::nan ("") : (n % 2 == 0 ? 1.0e12 : -4.0);
        const auto out = processEpic (network, {x, -x}, 1.0, 1.0, 3.0).sample();
        ASSERT_TRUE (std::isfinite (out.left) && std::isfinite (out.right)) << n;
        ASSERT_LE (std::abs (out.left), 4.0);
        ASSERT_LE (std::abs (out.right), 4.0);
    }
}

// A non-finite tail or type (which the loop's smoothed controls never are) stills the network as
// an amount of 0 would, and leaves nothing behind: afterwards it plays what a network given an
// amount of 0 for that stretch plays, bit for bit.
TEST (EpicNetwork, NonFiniteControlsStillItAsAnAmountOfZeroWould)
{
    for (const auto& [tail, type] : {std::pair{std::nan (""), 3.0}, {1.0, std::numeric_limits<double>::infinity()}})
    {
        EpicNetwork toldNonFinite, toldZero;
        toldNonFinite.prepare (48000.0);
        toldZero.prepare (48000.0);
        for (int n = 0; n < 30000; ++n)
        {
            const StereoLanes x (std::sin (n * 0.05), std::cos (n * 0.031));
            const bool stretch = n >= 10000 && n < 12000;
            const auto a = stretch ? processEpic (toldNonFinite, x, 1.0, tail, type)
                                   : processEpic (toldNonFinite, x, 1.0, 0.7, 2.5);
            const auto b = processEpic (toldZero, x, stretch ? 0.0 : 1.0, 0.7, 2.5);
            ASSERT_EQ (a.left(), b.left()) << n;
            ASSERT_EQ (a.right(), b.right()) << n;
            if (n == 29999)
            {
                EXPECT_NE (a.left(), 0.0); // it still sounds
            }
        }
    }
}

struct WindowCase
{
    double sampleRate;
    double window;
};

class EpicGrainWindow : public ::testing::TestWithParam<WindowCase>
{
};

TEST_P (EpicGrainWindow, FortyMillisecondsAtLeast256Samples)
{
    EpicGrains grains;
    grains.prepare (GetParam().sampleRate);
    EXPECT_EQ (grains.windowLength(), GetParam().window);
}

INSTANTIATE_TEST_SUITE_P (Rates, EpicGrainWindow,
                          ::testing::Values (WindowCase{48000.0, 1920.0}, WindowCase{8000.0, 320.0},
                                             WindowCase{4000.0, 256.0}));

TEST (EpicGrains, HoldsAConstantOnEachSideApart)
{
    EpicGrains grains;
    grains.prepare (48000.0);
    StereoLanes out;
    for (int n = 0; n < 4000; ++n)
        out = grains.smearGrains (StereoLanes (0.5, -0.125));
    EXPECT_NEAR (out.left(), 0.5, 1.0e-5);
    EXPECT_NEAR (out.right(), -0.125, 1.0e-5);
    EpicGrains unprepared;
    EXPECT_EQ (unprepared.smearGrains (StereoLanes (0.25, -0.5)).left(), 0.25);
    EXPECT_EQ (unprepared.smearGrains (StereoLanes (0.25, -0.5)).right(), -0.5);
}
} // namespace
