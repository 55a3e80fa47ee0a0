#include "engine/blocks/BloomNetwork.h"
#include "GatedBlockChecks.h"
#include "engine/lanes/EngineHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace veltrane::engine;

namespace
{
// Open gate, no recirculation, no smoothing: each line plays back exactly what it was given.
Voicing transparentBloom (double depth)
{
    Voicing v;
    v.bloomGate = 1.0;
    v.bloomInput = 1.0;
    v.bloomMatrix = 0.0;
    v.bloomOutput = 1.0;
    v.bloomSide = 1.0;
    v.bloomDepth = depth;
    v.bloomReadCoef = 1.0;
    v.bloomToneBlend = 0.0;
    v.bloomToneCoef = 1.0;
    v.stereoSpan = 1.0;
    return v;
}

int firstNonZeroAfterImpulse (BloomNetwork& network, const Voicing& v, int limit)
{
    for (int n = 0; n < limit; ++n)
    {
        const auto out = processBoth (network, n == 0 ? 1.0 : 0.0, 0.0, v);
        if (out.left != 0.0 || out.right != 0.0)
            return n;
    }
    return -1;
}

TEST (BloomNetwork, BaseDelaysAt48k)
{
    BloomNetwork network;
    network.prepare (48000.0);
    const int expected[] = {2098, 3221, 4988, 7167};
    for (int k = 0; k < BloomNetwork::lineCount; ++k)
    {
        EXPECT_EQ (network.baseDelay (k), expected[k]);
        EXPECT_EQ (network.lineLength (k), expected[k] + 164);
    }
}

struct DepthCase
{
    double depth;
    int earliest; // samples after the impulse
    int latest;
};

class BloomModulationDepth : public ::testing::TestWithParam<DepthCase>
{
};

// Line 0 starts at phase 0, so its read sits half the depth above the base delay, but
// never further than the 162 spare samples allow.
TEST_P (BloomModulationDepth, FirstEchoOfLineZero)
{
    BloomNetwork network;
    network.prepare (48000.0);
    const auto first = firstNonZeroAfterImpulse (network, transparentBloom (GetParam().depth), 8000);
    EXPECT_GE (first, GetParam().earliest);
    EXPECT_LE (first, GetParam().latest);
}

INSTANTIATE_TEST_SUITE_P (Depths, BloomModulationDepth,
                          ::testing::Values (DepthCase{0.0, 2098, 2098}, DepthCase{100.0, 2098 + 49, 2098 + 52},
                                             DepthCase{400.0, 2098 + 162, 2098 + 162}));

// Line 0 hears the left input, line 1 the right, line 2 their mean and line 3 half their
// difference; each line's first echo comes back at its base delay through the output mix.
TEST (BloomNetwork, EachLineHearsItsShareOfTheInput)
{
    struct Case
    {
        double left, right;
    };
    for (const auto& in : {Case{1.0, 0.0}, Case{0.0, 1.0}, Case{0.8, -0.3}, Case{0.5, 0.5}})
    {
        BloomNetwork network;
        network.prepare (48000.0);
        const auto v = transparentBloom (0.0);
        const double share[BloomNetwork::lineCount] = {in.left, in.right, (in.left + in.right) / 2.0,
                                                       (in.left - in.right) / 2.0};
        std::vector<StereoSample> out;
        for (int n = 0; n <= network.baseDelay (3); ++n)
            out.push_back (n == 0 ? processBoth (network, in.left, in.right, v) : processBoth (network, 0.0, 0.0, v));

        const auto norm = std::sqrt (1.24);
        for (int k = 0; k < BloomNetwork::lineCount; ++k)
        {
            double r[BloomNetwork::lineCount] = {};
            r[k] = softSaturate (share[k], 0.25);
            const auto t = 0.36 * (r[0] + r[1]) + 0.58 * r[2];
            const auto side = 0.32 * (r[0] - r[1]) + 0.72 * r[3] - 0.08 * r[2];
            const auto echo = out[(size_t)network.baseDelay (k)];
            EXPECT_NEAR (echo.left, (t + side) / norm, 1.0e-15) << in.left << ", " << in.right << ", line " << k;
            EXPECT_NEAR (echo.right, (t - side) / norm, 1.0e-15) << in.left << ", " << in.right << ", line " << k;
        }
    }
}

TEST (BloomNetwork, ClosedGateIsSilentAndHoldsTheLines)
{
    auto open = transparentBloom (30.0);
    open.bloomMatrix = 0.5;
    auto closed = open;
    closed.bloomGate = 0.0;
    // Reopened, it replays what the lines held when the gate closed.
    expectClosedGateFreezesTheBlock<BloomNetwork> (48000.0, open, closed, 3000, 5000, 10000);
}

TEST (BloomNetwork, RecirculationStaysBoundedAndDecays)
{
    BloomNetwork network;
    network.prepare (48000.0);
    auto v = transparentBloom (150.0);
    v.bloomMatrix = 0.66;
    v.bloomToneBlend = 0.5;
    v.bloomToneCoef = 0.3;
    double early = 0.0, late = 0.0;
    for (int n = 0; n < 48000 * 6; ++n)
    {
        const auto x = n < 4800 ? std::sin (n * 0.05) : 0.0;
        const auto out = processBoth (network, x, x * 0.5, v);
        ASSERT_TRUE (std::isfinite (out.left) && std::isfinite (out.right));
        const auto e = out.left * out.left + out.right * out.right;
        if (n < 48000)
            early += e;
        else if (n >= 48000 * 5)
            late += e;
    }
    EXPECT_GT (early, 1.0);
    EXPECT_LT (late, early * 1.0e-3);
}

TEST (BloomNetwork, ResetClearsTheLines)
{
    BloomNetwork network;
    network.prepare (48000.0);
    const auto v = transparentBloom (0.0);
    for (int n = 0; n < 100; ++n)
        processBoth (network, 1.0, 1.0, v);
    network.reset();
    for (int n = 0; n < 8000; ++n)
    {
        const auto out = processBoth (network, 0.0, 0.0, v);
        ASSERT_EQ (out.left, 0.0);
        ASSERT_EQ (out.right, 0.0);
    }
}
} // namespace

// The network reads its lines for the coming sample at the end of each sample. A voicing handed
// over through setControls must reach the very next sample's reads: a network told the voicing
// only when it changes plays bit for bit what one made to read afresh every sample (a zero-length
// silent stretch discards any read taken ahead) plays.
TEST (BloomNetwork, AVoicingChangeReachesTheNextSamplesReads)
{
    BloomNetwork toldOnChange, readingAfresh;
    toldOnChange.prepare (48000.0);
    readingAfresh.prepare (48000.0);
    std::uint32_t noise = 12345;
    for (int n = 0; n < 20000; ++n)
    {
        // The depth and the read smoothing move every 1000 samples, and every sample for a while.
        const bool everySample = n >= 15000 && n < 15100;
        auto v = transparentBloom (40.0 * ((n / 1000) % 5) + (everySample ? 0.3 * (n - 15000) : 0.0));
        v.bloomReadCoef = 0.3 + 0.1 * ((n / 1000) % 3);
        v.bloomMatrix = 0.7;
        if (n % 1000 == 0 || everySample)
        {
            toldOnChange.setControls (v);
            readingAfresh.setControls (v);
        }
        readingAfresh.advanceSilently (0, v);
        noise = noise * 1664525u + 1013904223u;
        const StereoLanes in ((double)(noise >> 8) / (1 << 24) - 0.5, 0.25);
        const auto a = toldOnChange.process (in, v), b = readingAfresh.process (in, v);
        ASSERT_EQ (a.left(), b.left()) << "sample " << n;
        ASSERT_EQ (a.right(), b.right()) << "sample " << n;
    }
}
