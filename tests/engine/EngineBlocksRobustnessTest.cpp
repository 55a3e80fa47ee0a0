/*
 * Chains the diffusion, bloom, density-tap and wet-layer blocks by hand, with a voicing near the
 * top of their ranges. The chain must pass three checks. First, NaN, infinity, huge and denormal
 * input never leaves non-finite output once the input is clean, at rates from 1 kHz to 768 kHz.
 * Second, processing and reset allocate nothing. Third, resetting each block makes a used chain
 * match a fresh one bit for bit.
 */
#include "BlockSteps.h"
#include "OneChannelForms.h"
#include "engine/blocks/BloomNetwork.h"
#include "engine/blocks/DensityTaps.h"
#include "engine/blocks/DiffusionNetwork.h"
#include "engine/blocks/WetLayers.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace veltrane::engine;
using namespace veltrane::testing;

namespace
{
// Every block of the feedback path and the wet output, wide open.
struct AllBlocks
{
    DiffusionNetwork diffusion;
    BloomNetwork bloom;
    DensityTaps taps;
    WetLayers layers;
    Voicing voicing;
    WetLayerSettings settings;

    explicit AllBlocks (double sampleRate)
    {
        diffusion.prepare (sampleRate);
        bloom.prepare (sampleRate);
        taps.prepare (sampleRate);
        layers.prepare (sampleRate);

        voicing.diffuseGain = 0.92;
        voicing.diffuseMix = 0.995;
        voicing.diffuseDampBlend = 0.84;
        voicing.diffuseDampCoef = 0.3;
        voicing.bloomGate = 1.0;
        voicing.bloomReturn = 0.98;
        voicing.bloomInput = 1.4;
        voicing.bloomMatrix = 0.66;
        voicing.bloomOutput = 1.5;
        voicing.bloomSide = 1.68;
        voicing.bloomDepth = 500.0;
        voicing.bloomReadCoef = 0.5;
        voicing.bloomToneBlend = 0.9;
        voicing.bloomToneCoef = 0.2;
        voicing.tapsLevel = 1.0;
        voicing.tapsLayer = 0.98;
        voicing.tapsSpread = 0.68;
        voicing.tapsSide = 1.64;
        voicing.tapsToneBlend = 0.9;
        voicing.tapsToneCoef = 0.1;
        voicing.layerLevel = 4.0;
        voicing.stereoSpan = 1.86;
        voicing.wobbleDepth = 0.44;
        voicing.gritAmount = 0.18;

        // This is the value shapeFeedback returns for 0.6f, as EngineSmoothersTest checks.
        settings.feedbackAmount = 0.6027656319783409;
        settings.epicAmount = 1.0;
        settings.tailAmount = 1.0;
        settings.typePosition = 3.0;
        settings.driveAmount = 1.0;
        settings.throwAmount = 1.0;
        settings.weights = {0.0, 0.0, 0.0, 1.0};
    }

    void resetAll() noexcept
    {
        diffusion.reset();
        bloom.reset();
        taps.reset();
        layers.reset();
    }

    // The order matters. Both channels are diffused first; bloom takes the diffused pair, and the
    // taps take diffusion plus bloom. The wet layers get their controls again each sample, then
    // the input, every block's output and the position.
    StereoSample run (double inL, double inR, int position) noexcept
    {
        // Channel 0 carries the left input and channel 1 the right, through the one diffusion
        // network.
        const StereoSample d{oneChannel (diffusion, 0, inL, voicing), oneChannel (diffusion, 1, inR, voicing)};
        const auto b = processBoth (bloom, d.left, d.right, voicing);
        const auto t = processBoth (taps, d.left + b.left, d.right + b.right, voicing);
        layers.setControls (settings, voicing);
        return layers.process ({{inL, inR}, d, b, t, {inL, inR}, position}).sample();
    }
};

// Cycles through seven cases: NaN, infinity, -1e300 and the smallest denormal, then for n % 7 of 4
// to 6 a sine of amplitude 3.9.
double hostile (int n)
{
    switch (n % 7)
    {
    case 0:
        return std::numeric_limits<double>::quiet_NaN();
    case 1:
        return std::numeric_limits<double>::infinity();
    case 2:
        return -1.0e300;
    case 3:
        return std::numeric_limits<double>::denorm_min();
    default:
        return std::sin (n * 0.37) * 3.9;
    }
}

class EngineBlocksAtRate : public ::testing::TestWithParam<double>
{
};

TEST_P (EngineBlocksAtRate, HostileInputNeverEscapesAsNonFinite)
{
    AllBlocks blocks (GetParam());
    // Half a second of samples, capped at 96000: 500 at 1 kHz, and 96000 from 192 kHz up.
    const auto samples = static_cast<int> (std::min (GetParam() * 0.5, 96000.0));
    for (int n = 0; n < samples; ++n)
    {
        // Hostile values fill the first quarter and silence the rest. The right side gets -x, and
        // the position wraps every 4096 samples.
        const auto x = n < samples / 4 ? hostile (n) : 0.0;
        const auto out = blocks.run (x, -x, n % 4096);
        // The loop's clamp bounds the level; what the blocks must guarantee is no NaN or infinity
        // once the input is clean again.
        if (n >= samples / 4)
        {
            ASSERT_TRUE (std::isfinite (out.left) && std::isfinite (out.right)) << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (SampleRates, EngineBlocksAtRate,
                          ::testing::Values (1000.0, 8000.0, 44100.0, 192000.0, 768000.0));

TEST (EngineBlocks, ProcessingAllocatesNothing)
{
    AllBlocks blocks (48000.0);
    std::size_t allocations = 0;
    {
        // The counter's scope covers the 48000 processed samples and the four resets, and the
        // count is read before the scope ends.
        veltrane::testing::AllocationCounter counter;
        for (int n = 0; n < 48000; ++n)
            blocks.run (std::sin (n * 0.01), std::cos (n * 0.01), n);
        blocks.diffusion.reset();
        blocks.bloom.reset();
        blocks.taps.reset();
        blocks.layers.reset();
        allocations = counter.allocations();
    }
    EXPECT_EQ (allocations, 0u);
}

TEST (EngineBlocks, ResetReturnsEveryBlockToItsPreparedState)
{
    AllBlocks used (48000.0), fresh (48000.0);
    for (int n = 0; n < 20000; ++n)
        used.run (std::sin (n * 0.02), std::sin (n * 0.03), n);
    used.diffusion.reset();
    used.bloom.reset();
    used.taps.reset();
    used.layers.reset();
    for (int n = 0; n < 20000; ++n)
    {
        // A 100-sample pulse, 0.5 left and -0.5 right, then silence; both chains must agree
        // exactly.
        const auto x = n < 100 ? 0.5 : 0.0;
        const auto a = used.run (x, -x, n);
        const auto b = fresh.run (x, -x, n);
        ASSERT_EQ (a.left, b.left) << n;
        ASSERT_EQ (a.right, b.right) << n;
    }
}
} // namespace
