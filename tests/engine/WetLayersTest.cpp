/*
 * Tests WetLayers, which takes wet, diffused, bloom, taps and gated stereo inputs and shapes them
 * under WetLayerSettings and a Voicing. Every sample first sets the controls and then processes,
 * as heard does. The tests expect a neutral setting to return the raw echo bit for bit, and drive
 * alone to follow a closed-form saturation. They expect each layer to add only its own source,
 * wobble to move sound between channels only when set, and the epic engine to fade in without a
 * jump. Coefficients must follow settings that change every sample.
 */
#include "engine/blocks/WetLayers.h"
#include "engine/lanes/EngineHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace veltrane::engine;

namespace
{
// The fixed feedback setting as the engine smooths it.
constexpr double fixedFeedback = 0.6027656319783409;

// A sine of amplitude 0.6 at n × rate radians. inputsAt gives each source and channel its own
// rate, so a wrong routing shows up.
double wave (int n, double rate) { return std::sin (n * rate) * 0.6; }

WetLayerInputs inputsAt (int n)
{
    WetLayerInputs in;
    in.wet = {wave (n, 0.013), wave (n, 0.017)};
    in.diffused = {wave (n, 0.021), wave (n, 0.029)};
    in.bloom = {wave (n, 0.031), wave (n, 0.037)};
    in.taps = {wave (n, 0.041), wave (n, 0.043)};
    in.gated = {wave (n, 0.047), wave (n, 0.053)};
    // The write position simply follows the sample index.
    in.writePosition = n;
    return in;
}

// The layers' output with these controls set first, as the chain sets them whenever the
// smoothed settings move.
StereoLanes heard (WetLayers& layers, const WetLayerInputs& in, const WetLayerSettings& settings,
                   const Voicing& voicing)
{
    layers.setControls (settings, voicing);
    return layers.process (in);
}

// "Ceruvan Sync" in the feedback-engine model with every engine control at 0.
struct NeutralSetting
{
    WetLayerSettings settings;
    Voicing voicing;
    // Only the feedback amount, a tail of 0.5, a sync weight of 1 and a layer level of 1 are set;
    // everything else keeps its default.
    NeutralSetting()
    {
        settings.feedbackAmount = fixedFeedback;
        settings.tailAmount = 0.5;
        settings.weights.syncWeight = 1.0;
        voicing.layerLevel = 1.0;
    }
};

TEST (WetLayers, NeutralSettingPassesTheRawEchoExactly)
{
    WetLayers layers;
    layers.prepare (48000.0);
    const NeutralSetting neutral;
    for (int n = 0; n < 5000; ++n)
    {
        const auto in = inputsAt (n);
        const auto out = heard (layers, in, neutral.settings, neutral.voicing);
        // Exact equality: the neutral path must not even round the echo.
        ASSERT_EQ (out.left(), in.wet.left()) << n;
        ASSERT_EQ (out.right(), in.wet.right()) << n;
    }
}

TEST (WetLayers, DriveAloneSaturatesWithTheIntensityOfTheFixedFeedback)
{
    WetLayers layers;
    layers.prepare (48000.0);
    NeutralSetting drive;
    drive.settings.driveAmount = 1.0;
    // intensity = smoothRamp((0.6028 - 0.08) / 0.64) = 0.9116, so dr = 0.568 and the mix 0.386.
    const auto dr = (0.36 * 0.91157 + 0.24);
    // With dr ≈ 0.568, the mix is 0.68 × 0.568 ≈ 0.386.
    const auto mixD = 0.68 * dr;
    for (const auto x : {-1.5, -0.3, 0.0, 0.2, 0.9, 2.5})
    {
        WetLayerInputs in;
        in.wet = {x, -x};
        const auto out = heard (layers, in, drive.settings, drive.voicing);
        // The input is gained by 0.72 dr + 1 ≈ 1.409 and saturated at amount dr. The result is
        // gained by 0.08 dr + 1 ≈ 1.045 and then blended over the input by mixD. At x = 0 this
        // gives exactly 0.
        const auto expected = x + (softSaturate ((0.72 * dr + 1.0) * x, dr) * (0.08 * dr + 1.0) - x) * mixD;
        EXPECT_NEAR (out.left(), expected, 1.0e-4) << x;
        // The right input is −x, and its expected output is the negated left one.
        EXPECT_NEAR (out.right(), -expected, 1.0e-4) << x;
    }
}

// field is the Voicing member that opens the layer, value is what it is set to, and source is the
// input that layer should bring in.
struct LayerCase
{
    const char* name;
    double Voicing::*field;
    double value;
    StereoLanes WetLayerInputs::*source;
};

class WetLayerSources : public ::testing::TestWithParam<LayerCase>
{
};

// Each layer brings in its own source signal and nothing else.
TEST_P (WetLayerSources, LayerAddsItsSource)
{
    const auto c = GetParam();
    WetLayers layers;
    layers.prepare (48000.0);
    NeutralSetting setting;
    setting.voicing.*c.field = c.value;
    WetLayerInputs only;
    (only.*c.source) = {0.5, -0.25};
    const auto out = heard (layers, only, setting.settings, setting.voicing);
    EXPECT_GT (out.left(), 0.0);
    EXPECT_LT (out.right(), 0.0);
    // Right equal to −left / 2 means the layer passes both channels in proportion and keeps them
    // apart.
    EXPECT_NEAR (out.right(), -out.left() / 2.0, 1.0e-12);

    WetLayerInputs other;
    other.gated = {0.5, 0.5};
    // The gated input alone, with no layer taking it in, must give exact silence.
    const auto silent = heard (layers, other, setting.settings, setting.voicing);
    EXPECT_EQ (silent.left(), 0.0);
    EXPECT_EQ (silent.right(), 0.0);
}

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P (Layers, WetLayerSources,
                          ::testing::Values (LayerCase{"diffusion", &Voicing::diffuseMix, 0.5,
                                                       &WetLayerInputs::diffused},
                                             LayerCase{"bloom", &Voicing::bloomReturn, 0.5, &WetLayerInputs::bloom},
                                             LayerCase{"taps", &Voicing::tapsLayer, 0.5, &WetLayerInputs::taps}),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (WetLayers, WobbleMovesSoundBetweenTheChannelsOnlyWhenSet)
{
    WetLayers layers;
    layers.prepare (48000.0);
    NeutralSetting setting;
    WetLayerInputs leftOnly;
    leftOnly.wet = {0.5, 0.0};
    leftOnly.writePosition = 300;
    // Without wobble, left-only input leaves the right output at exactly 0.
    EXPECT_EQ (heard (layers, leftOnly, setting.settings, setting.voicing).right(), 0.0);
    setting.voicing.wobbleDepth = 0.3;
    // A wobble depth of 0.3 carries more than 0.01 into the right channel.
    EXPECT_GT (std::abs (heard (layers, leftOnly, setting.settings, setting.voicing).right()), 0.01);
}

TEST (WetLayers, EpicEngineFadesInWithoutAJump)
{
    WetLayers off, barely, open;
    for (auto* layers : {&off, &barely, &open})
        layers->prepare (48000.0);
    NeutralSetting setting;
    auto barelySetting = setting;
    // Just above off, to measure the step from zero.
    barelySetting.settings.epicAmount = 0.0011;
    auto openSetting = setting;
    openSetting.settings.epicAmount = 1.0;
    double maxStep = 0.0, openDifference = 0.0;
    for (int n = 0; n < 24000; ++n)
    {
        const auto in = inputsAt (n);
        const auto a = heard (off, in, setting.settings, setting.voicing);
        const auto b = heard (barely, in, barelySetting.settings, barelySetting.voicing);
        const auto c = heard (open, in, openSetting.settings, openSetting.voicing);
        maxStep = std::max (maxStep, std::abs (a.left() - b.left()) + std::abs (a.right() - b.right()));
        openDifference = std::max (openDifference, std::abs (a.left() - c.left()) + std::abs (a.right() - c.right()));
    }
    // Over half a second at 48 kHz, the barely-open engine may differ from off by under 1e-4 in
    // summed channel difference. The fully open one must differ by over 0.05, so the test cannot
    // pass with epic doing nothing.
    EXPECT_LT (maxStep, 1.0e-4);
    EXPECT_GT (openDifference, 0.05);
}

TEST (WetLayers, CoefficientsFollowEveryChangeOfTheSettings)
{
    // Reused coefficients must never go stale: alternating two settings every sample gives
    // the same output as two layers each held at one setting.
    WetLayers alternating, holdA, holdB;
    // alternating sees every sample with the settings switching, while holdA gets only the even
    // samples and holdB only the odd ones, each always with one setting.
    for (auto* layers : {&alternating, &holdA, &holdB})
        layers->prepare (48000.0);
    NeutralSetting a;
    a.settings.driveAmount = 0.7;
    a.voicing.diffuseMix = 0.4;
    auto b = a;
    b.voicing.gritAmount = 0.1;
    b.settings.weights = {0.0, 0.3, 0.7, 0.0};
    for (int n = 0; n < 2000; ++n)
    {
        const auto in = inputsAt (n);
        // Even samples use setting a, odd samples setting b.
        const auto& s = n % 2 == 0 ? a : b;
        const auto got = heard (alternating, in, s.settings, s.voicing);
        const auto want = heard (n % 2 == 0 ? holdA : holdB, in, s.settings, s.voicing);
        ASSERT_EQ (got.left(), want.left()) << n;
        ASSERT_EQ (got.right(), want.right()) << n;
    }
}
} // namespace
