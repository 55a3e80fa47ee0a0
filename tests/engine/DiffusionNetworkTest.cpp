/*
 * Checks a two-channel diffusion network whose stage lengths follow the sample rate. Each test
 * drives it one sample at a time through oneChannel, or both sides at once through diffuse, with a
 * Voicing that sets gain, mix and damping. prepare must come first, because an unprepared network
 * passes its input and reports zero lengths. The tests pin the lengths, trace an impulse through
 * the stages, weigh energy with and without damping, and compare stereo runs and resets bit for
 * bit.
 */
#include "engine/blocks/DiffusionNetwork.h"
#include "OneChannelForms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace veltrane::engine;
using namespace veltrane::testing;

namespace
{
// Damping blend 0 with coefficient 1 is what the energy test runs with when it expects nothing
// lost; DampingDarkensTheCloud raises the blend and lowers the coefficient to lose energy.
Voicing plainAllpass (double gain, double mix)
{
    Voicing v;
    v.diffuseGain = gain;
    v.diffuseMix = mix;
    v.diffuseDampBlend = 0.0;
    v.diffuseDampCoef = 1.0;
    return v;
}

struct StageLengthCase
{
    double sampleRate;
    int channel;
    int stage;
    int expected;
};

class DiffusionStageLength : public ::testing::TestWithParam<StageLengthCase>
{
};

TEST_P (DiffusionStageLength, FollowsTheSampleRate)
{
    const auto c = GetParam();
    DiffusionNetwork network;
    network.prepare (c.sampleRate);
    EXPECT_EQ (network.stageLength (c.channel, c.stage), c.expected);
}

// Lengths at other rates are not a plain ratio of the 48 kHz ones: 342 × 8000 / 48000 gives 57,
// yet 58 is expected. Channel 1's first stage is 400 where channel 0's is 342.
INSTANTIATE_TEST_SUITE_P (Rates, DiffusionStageLength,
                          ::testing::Values (StageLengthCase{48000.0, 0, 0, 342}, StageLengthCase{48000.0, 0, 1, 544},
                                             StageLengthCase{48000.0, 0, 2, 861}, StageLengthCase{48000.0, 0, 3, 1427},
                                             StageLengthCase{48000.0, 1, 0, 400}, StageLengthCase{8000.0, 0, 0, 58},
                                             StageLengthCase{1000.0, 0, 0, 9}));

TEST (DiffusionNetwork, ImpulseTakesTheDirectPathThenTheFirstStageEcho)
{
    DiffusionNetwork network;
    network.prepare (48000.0);
    const auto v = plainAllpass (0.5, 1.0);
    std::vector<double> out;
    for (int n = 0; n < 400; ++n)
        out.push_back (oneChannel (network, 0, n == 0 ? 1.0 : 0.0, v));
    // Each stage passes -gain at once; stage 1 returns 0.75 after its 342 samples.
    EXPECT_DOUBLE_EQ (out[0], 0.0625);
    // Exact zeros hold because 342 is the shortest of channel 0's stage lengths, so no echo can
    // arrive sooner.
    for (int n = 1; n < 342; ++n)
        ASSERT_EQ (out[(size_t)n], 0.0) << n;
    // At sample 0, 0.0625 is (-0.5) to the fourth over four stages. Here 0.75 is 1 - 0.5², and
    // -0.125 is (-0.5)³ from the later three stages' direct paths.
    EXPECT_DOUBLE_EQ (out[342], 0.75 * -0.125);
}

TEST (DiffusionNetwork, UndampedChainKeepsTheImpulseEnergy)
{
    DiffusionNetwork network;
    network.prepare (48000.0);
    for (const auto gain : {0.16, 0.5, 0.92})
    {
        // Each gain starts from empty stage lines.
        network.reset();
        const auto v = plainAllpass (gain, 1.0);
        double energy = 0.0;
        // Twenty seconds lets even the 0.92 tail fall far enough for the summed energy to sit
        // within 1e-3 of the impulse's 1.
        for (int n = 0; n < 48000 * 20; ++n)
        {
            const auto y = oneChannel (network, 1, n == 0 ? 1.0 : 0.0, v);
            energy += y * y;
        }
        EXPECT_NEAR (energy, 1.0, 1.0e-3) << gain;
    }
}

TEST (DiffusionNetwork, DampingDarkensTheCloud)
{
    DiffusionNetwork network;
    network.prepare (48000.0);
    auto v = plainAllpass (0.7, 1.0);
    v.diffuseDampBlend = 0.8;
    v.diffuseDampCoef = 0.05;
    double energy = 0.0;
    for (int n = 0; n < 48000 * 4; ++n)
    {
        const auto y = oneChannel (network, 0, n == 0 ? 1.0 : 0.0, v);
        energy += y * y;
    }
    EXPECT_LT (energy, 0.9);
    EXPECT_GT (energy, 0.0);
}

TEST (DiffusionNetwork, ZeroMixPassesTheInputWhileTheStagesFill)
{
    DiffusionNetwork network;
    network.prepare (48000.0);
    const auto dry = plainAllpass (0.5, 0.0);
    for (int n = 0; n < 100; ++n)
    {
        const auto x = std::sin (n * 0.3) * 0.7;
        // With mix 0 the output equals the input bit for bit, while the stages go on being
        // written.
        ASSERT_EQ (oneChannel (network, 0, x, dry), x);
    }
    // What went in while the mix was closed is heard once it opens.
    const auto wet = plainAllpass (0.5, 1.0);
    double heard = 0.0;
    for (int n = 0; n < 1000; ++n)
        heard += std::abs (oneChannel (network, 0, 0.0, wet));
    EXPECT_GT (heard, 0.01);
}

TEST (DiffusionNetwork, NonFiniteInputIsNotStored)
{
    DiffusionNetwork network;
    network.prepare (48000.0);
    const auto v = plainAllpass (0.9, 1.0);
    // NaN goes into channel 0 and infinity into channel 1 at gain 0.9.
    oneChannel (network, 0, std::numeric_limits<double>::quiet_NaN(), v);
    oneChannel (network, 1, std::numeric_limits<double>::infinity(), v);
    for (int n = 0; n < 48000; ++n)
    {
        ASSERT_TRUE (std::isfinite (oneChannel (network, 0, 0.0, v))) << n;
        ASSERT_TRUE (std::isfinite (oneChannel (network, 1, 0.0, v))) << n;
    }
}

TEST (DiffusionNetwork, BothChannelsAtOnceMatchOneChannelAtATime)
{
    DiffusionNetwork stereo, left, right;
    for (auto* network : {&stereo, &left, &right})
        network->prepare (8000.0);
    Voicing v;
    v.diffuseGain = 0.7;
    v.diffuseMix = 0.8;
    v.diffuseDampBlend = 0.4;
    v.diffuseDampCoef = 0.3;
    // Long enough for every stage line to wrap several times; the sides' lines have
    // different lengths, so each must keep its own place.
    const auto longest = stereo.stageLength (1, DiffusionNetwork::stagesPerChannel - 1);
    for (int n = 0; n < 5 * longest; ++n)
    {
        // Every 97th left sample is scaled by 3.0 instead of 0.6, putting occasional peaks into
        // the stages.
        const auto inLeft = std::sin (n * 0.37) * (n % 97 == 0 ? 3.0 : 0.6);
        const auto inRight = std::cos (n * 0.23) * 0.8;
        const auto both = stereo.diffuse (StereoLanes (inLeft, inRight), v);
        // Both sides in one network must match exactly what a network run only on channel 0, or
        // only on channel 1, gives.
        ASSERT_EQ (both.left(), oneChannel (left, 0, inLeft, v)) << n;
        ASSERT_EQ (both.right(), oneChannel (right, 1, inRight, v)) << n;
    }
}

TEST (DiffusionNetwork, ResetReturnsEveryStageToItsStart)
{
    DiffusionNetwork used, fresh;
    used.prepare (8000.0);
    fresh.prepare (8000.0);
    const auto v = plainAllpass (0.6, 1.0);
    // 777 samples leave the lines partly filled, with a sine on the left and a constant 0.5 on the
    // right.
    for (int n = 0; n < 777; ++n)
        used.diffuse (StereoLanes (std::sin (n * 0.1), 0.5), v);
    used.reset();
    for (int n = 0; n < 2000; ++n)
    {
        const StereoLanes x (n == 0 ? 1.0 : 0.0, n == 3 ? -1.0 : 0.0);
        const auto a = used.diffuse (x, v);
        const auto b = fresh.diffuse (x, v);
        ASSERT_EQ (a.left(), b.left()) << n;
        ASSERT_EQ (a.right(), b.right()) << n;
    }
}

TEST (DiffusionNetwork, UnpreparedPassesTheInput)
{
    DiffusionNetwork network;
    const auto v = plainAllpass (0.6, 1.0);
    // Never prepared: diffuse and oneChannel return the input unchanged, and stageLength reports
    // 0.
    const auto both = network.diffuse (StereoLanes (0.25, -0.5), v);
    EXPECT_EQ (both.left(), 0.25);
    EXPECT_EQ (both.right(), -0.5);
    EXPECT_EQ (oneChannel (network, 1, 0.75, v), 0.75);
    EXPECT_EQ (network.stageLength (0, 0), 0);
}
} // namespace
