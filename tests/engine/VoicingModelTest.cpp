/*
 * Tests the voicing model. typeWeightsAt maps a type position between 0 and 3 to four blend
 * weights. computeVoicing turns control inputs and those weights into a Voicing for either the
 * feedback-engine model or the classic model. completeVoicing then fills in tone coefficients and
 * layer levels from a damping coefficient and two further amounts. VoicingBatch computes four
 * samples at once and must reproduce computeVoicing and typeWeightsAt lane by lane.
 */
#include "engine/controls/VoicingModel.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstddef>

using namespace veltrane::engine;

namespace
{
// One row of expected weights for one type position.
struct WeightCase
{
    double position, sync, ping, cloud, gravity;
};
} // namespace

TEST (TypeWeights, FollowTheTypePosition)
{
    // Integer positions 0, 1, 2 and 3 give full weight to sync, ping, cloud and gravity in turn.
    // Between positions the weights need not sum to one: at 0.4, sync is 0.5 and ping is 0.4. At
    // 2.05 cloud has already fallen to 0.95, while gravity stays 0 until its smoothstep starts at
    // 2.1.
    const WeightCase cases[] = {
        {0.0, 1.0, 0.0, 0.0, 0.0}, {0.4, 0.5, 0.4, 0.0, 0.0},   {1.0, 0.0, 1.0, 0.0, 0.0},
        {2.0, 0.0, 0.0, 1.0, 0.0}, {2.05, 0.0, 0.0, 0.95, 0.0}, {3.0, 0.0, 0.0, 0.0, 1.0},
    };
    for (const auto& c : cases)
    {
        const auto w = typeWeightsAt (c.position);
        EXPECT_NEAR (w.syncWeight, c.sync, 1.0e-12) << c.position;
        EXPECT_NEAR (w.pingWeight, c.ping, 1.0e-12) << c.position;
        EXPECT_NEAR (w.cloudWeight, c.cloud, 1.0e-12) << c.position;
        EXPECT_NEAR (w.gravityWeight, c.gravity, 1.0e-12) << c.position;
    }
    // Halfway between 2.1 and 3 the smoothstep is exactly one half.
    EXPECT_NEAR (typeWeightsAt (2.55).gravityWeight, 0.5, 1.0e-12);
}

namespace
{
// Fills VoicingInputs with the given controls, leaves every other input at its default, and
// computes the voicing with the weights for the same type position.
Voicing voicingAt (double type, bool feedbackEngine, double diffusion, double bloom = 0.0, double density = 0.0,
                   double smear = 0.0, double epic = 0.0)
{
    VoicingInputs in;
    in.typePosition = type;
    in.feedbackEngineEnabled = feedbackEngine;
    in.diffusion = diffusion;
    in.bloom = bloom;
    in.density = density;
    in.smear = smear;
    in.epic = epic;
    return computeVoicing (in, typeWeightsAt (type));
}
} // namespace

TEST (FeedbackEngineVoicing, BloomControlDoesNothingOnThePlainType)
{
    // At type 0 (sync only), moving the bloom control from 0 to 1 must change neither the bloom
    // gate, nor the depth, nor the layer level.
    const auto closed = voicingAt (0.0, true, 1.0, 0.0);
    const auto open = voicingAt (0.0, true, 1.0, 1.0);
    EXPECT_EQ (closed.bloomGate, open.bloomGate);
    EXPECT_EQ (closed.bloomDepth, open.bloomDepth);
    EXPECT_EQ (closed.layerLevel, open.layerLevel);
    // Diffusion alone keeps the bloom network running at a small level.
    EXPECT_NEAR (open.bloomGate, 0.015, 0.001);
    EXPECT_EQ (open.intensityBias, 0.0);
}

TEST (FeedbackEngineVoicing, GravityBloomUsesTheLastProfileRow)
{
    // Type 3 weights gravity alone; the controls are diffusion 1, bloom 1, density 0.5 and smear
    // 1.
    const auto v = voicingAt (3.0, true, 1.0, 1.0, 0.5, 1.0);
    // den = 1.74 * 0.5 + 0.12, D = 0.31 den, N = 0.54: r = 1.68 D + 0.24 + 0.4 N.
    EXPECT_NEAR (v.bloomGate, 0.971592, 1.0e-12);
    EXPECT_DOUBLE_EQ (v.diffuseGain, 0.92);
    EXPECT_DOUBLE_EQ (v.diffuseMix, 0.995);
    EXPECT_DOUBLE_EQ (v.wetSpread, 0.48);
    EXPECT_DOUBLE_EQ (v.gritAmount, 0.04);
    EXPECT_DOUBLE_EQ (v.feedbackSoften, 0.22);
    EXPECT_DOUBLE_EQ (v.crossTwist, 0.16);
    EXPECT_GT (v.bloomDepth, 100.0);
}

TEST (ClassicVoicing, WithoutTheEpicEngineOnlyDiffusionShapesTheSound)
{
    // These are integer and in-between types with epic at 0. Bloom, density and smear are all set,
    // yet each engine-specific coefficient must stay at its neutral value.
    for (double type : {0.0, 1.0, 2.0, 2.7, 3.0})
    {
        const auto v = voicingAt (type, false, 0.8, 1.0, 0.5, 1.0, 0.0);
        EXPECT_EQ (v.bloomGate, 0.0) << type;
        EXPECT_EQ (v.tapsLevel, 0.0) << type;
        EXPECT_EQ (v.bloomDepth, 0.0) << type;
        EXPECT_EQ (v.feedbackScale, 1.0) << type;
        EXPECT_EQ (v.layerLevel, 1.0) << type;
        EXPECT_EQ (v.intensityBias, 0.0) << type;
    }
    // Diffusion still takes effect in the classic model: at type 2 the diffuse mix exceeds 0.3.
    EXPECT_GT (voicingAt (2.0, false, 0.8).diffuseMix, 0.3);
}

TEST (ClassicVoicing, EpicAmountAboveEightyPercentActsAsEighty)
{
    const auto at80 = voicingAt (2.0, false, 0.5, 0.0, 0.0, 0.0, 0.8);
    const auto at100 = voicingAt (2.0, false, 0.5, 0.0, 0.0, 0.0, 1.0);
    // Epic 0.8 and epic 1.0 must give bit-identical results.
    EXPECT_EQ (at80.bloomGate, at100.bloomGate);
    EXPECT_EQ (at80.layerLevel, at100.layerLevel);
    EXPECT_GT (at80.bloomGate, 0.0);
    // Below the cap the amount still matters: 0.4 gives a smaller gate than 0.8.
    EXPECT_LT (voicingAt (2.0, false, 0.5, 0.0, 0.0, 0.0, 0.4).bloomGate, at80.bloomGate);
}

TEST (ClassicVoicing, TypeMorphIsContinuous)
{
    // Small steps of the type position give small steps of every coefficient.
    auto previous = voicingAt (0.0, false, 0.7, 0.0, 0.0, 0.0, 0.6);
    // 3000 steps of 0.001 sweep the whole range from 0 to 3, crossing every profile boundary. Each
    // step may move a coefficient by at most the tolerance.
    for (int i = 1; i <= 3000; ++i)
    {
        const auto v = voicingAt (i * 0.001, false, 0.7, 0.0, 0.0, 0.0, 0.6);
        EXPECT_NEAR (v.diffuseGain, previous.diffuseGain, 0.01);
        EXPECT_NEAR (v.wetSpread, previous.wetSpread, 0.01);
        EXPECT_NEAR (v.bloomDepth, previous.bloomDepth, 0.5);
        previous = v;
    }
}

TEST (VoicingCompletion, DampingSetsTheToneCoefficients)
{
    Voicing v;
    v.diffuseDampBlend = 0.5;
    v.bloomToneBlend = 0.9;
    v.tapsToneBlend = 0.0;
    // The first amount becomes bloomReadCoef unchanged, and the tone coefficients are it scaled by
    // a blend term. A blend of 0 leaves tapsToneCoef at 0.4, while bloom at blend 0.9 gives (1 −
    // 0.666) × 0.4 = 0.1336.
    completeVoicing (v, 0.4, 0.5, 0.0);
    EXPECT_EQ (v.bloomReadCoef, 0.4);
    EXPECT_DOUBLE_EQ (v.diffuseDampCoef, (1.0 - 0.31) * 0.4);
    EXPECT_DOUBLE_EQ (v.bloomToneCoef, (1.0 - 0.74 * 0.9) * 0.4);
    EXPECT_DOUBLE_EQ (v.tapsToneCoef, 0.4);

    Voicing dark;
    dark.bloomToneBlend = 0.9;
    // Damping 0.001 would scale to 0.000334, which is below the floor.
    completeVoicing (dark, 0.001, 0.5, 0.0);
    EXPECT_EQ (dark.bloomToneCoef, 0.006); // the floor wins over the damping
}

TEST (VoicingCompletion, FreezeAndTailScaleTheLayers)
{
    Voicing v;
    v.layerLevel = 1.0;
    v.bloomOutput = 1.0;
    v.tapsLayer = 1.0;
    // With the last two amounts at 1, the layer level is multiplied by 0.82 × 1.85 = 1.517, and
    // the bloom output and taps layer are set to 0.88 and 0.9.
    completeVoicing (v, 0.5, 1.0, 1.0);
    EXPECT_DOUBLE_EQ (v.layerLevel, 0.82 * 1.85);
    EXPECT_DOUBLE_EQ (v.bloomOutput, 0.88);
    EXPECT_DOUBLE_EQ (v.tapsLayer, 0.9);

    Voicing quiet;
    quiet.layerLevel = 1.0;
    // With both amounts at 0, the layer level falls to 0.15.
    completeVoicing (quiet, 0.5, 0.0, 0.0);
    EXPECT_DOUBLE_EQ (quiet.layerLevel, 0.15);
}

TEST (VoicingBatch, EachLaneIsThatSamplesVoicing)
{
    // Four samples' controls far apart, type positions between every pair of profiles and at
    // the ends included: each lane must hold the voicing and weights computeVoicing and
    // typeWeightsAt give for its own sample, whichever model runs.
    const std::array<VoicingInputs, VoicingBatch::size> samples{{{0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
                                                                 {1.0, 0.7, 0.5, 0.3, 0.9, 1.5},
                                                                 {0.4, 1.0, 0.25, 1.0, 0.6, 2.55},
                                                                 {0.8, 0.2, 0.1, 0.6, 0.2, 3.0}}};
    // Both models run through the same batch, since its feedback-engine flag applies to all four
    // lanes at once.
    for (const bool feedbackEngine : {true, false})
    {
        // Gathers one VoicingInputs field from the four samples into QuadLanes, through a pointer
        // to that member.
        const auto lanes = [&] (double VoicingInputs::*field)
        { return QuadLanes (samples[0].*field, samples[1].*field, samples[2].*field, samples[3].*field); };
        // Density is passed doubled, and the third argument is zero. From these inputs the batch
        // must still produce the voicing that computeVoicing gives from the plain samples.
        const auto inputs =
            voicingInputsFrom (lanes (&VoicingInputs::diffusion), lanes (&VoicingInputs::bloom), QuadLanes (0.0),
                               lanes (&VoicingInputs::density) * 2.0, lanes (&VoicingInputs::smear),
                               lanes (&VoicingInputs::epic), lanes (&VoicingInputs::typePosition), feedbackEngine);
        VoicingBatch batch;
        batch.compute (inputs);
        for (int k = 0; k < VoicingBatch::size; ++k)
        {
            auto one = samples[static_cast<std::size_t> (k)];
            one.feedbackEngineEnabled = feedbackEngine;
            const auto weights = typeWeightsAt (one.typePosition);
            // bit_cast lets every member of Voicing be compared without naming any of them. The
            // array length sizeof(Voicing) / sizeof(double) must make the array the same size as
            // Voicing, or the cast does not compile.
            const auto expected =
                std::bit_cast<std::array<double, sizeof (Voicing) / sizeof (double)>> (computeVoicing (one, weights));
            Voicing voicing;
            TypeWeights laneWeights;
            // take copies lane k's voicing and weights out of the batch.
            batch.take (k, voicing, laneWeights);
            const auto taken = std::bit_cast<std::array<double, expected.size()>> (voicing);
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_NEAR (taken[i], expected[i], 1.0e-15) << "member " << i << ", sample " << k;
            EXPECT_NEAR (laneWeights.pingWeight, weights.pingWeight, 1.0e-15);
            EXPECT_NEAR (laneWeights.cloudWeight, weights.cloudWeight, 1.0e-15);
            EXPECT_NEAR (laneWeights.gravityWeight, weights.gravityWeight, 1.0e-15);
            EXPECT_NEAR (laneWeights.syncWeight, weights.syncWeight, 1.0e-15);
        }
    }
}
