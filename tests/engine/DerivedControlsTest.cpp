// The values the loop derives once per settings move, against the step-by-step formulas they
// stand for.
#include "engine/controls/DerivedControls.h"
#include "engine/lanes/EngineHelpers.h"
#include "engine/lanes/StereoLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace veltrane::engine;

namespace
{
// Left/right pair used only by the reference formulas.
struct Pair
{
    double left, right;
};

// Mid plus and minus the side scaled by sideGain.
Pair widen (Pair x, double sideGain)
{
    // Worked: (0.3, -0.7) has mid -0.2 and side 0.5. With sideGain 1.5 it becomes (0.55, -0.95).
    const auto mid = (x.left + x.right) / 2.0, side = (x.left - x.right) / 2.0 * sideGain;
    return {mid + side, mid - side};
}
} // namespace

TEST (DerivedControls, OutputMatrixIsTheSpreadThenTheWidthWithWetGainAndLevel)
{
    struct Case
    {
        double typePosition, width, outputLevel, mix;
        bool feedbackEngine;
    };
    // Types with no, positive and negative spread; narrow, plain and wide settings.
    for (const auto& k :
         {Case{0.0, 1.0, 1.0, 0.5, false}, Case{1.0, 0.0, 0.5, 0.3, false}, Case{3.0, 1.5, 1.0, 0.8, true},
          Case{2.4, 0.7, 0.25, 1.0, true}, Case{0.0, 1.2, 1.0, 0.6, true}})
    {
        // Controls not set here keep whatever SmoothedControls starts with.
        SmoothedControls c;
        c["delayType"] = k.typePosition;
        c["width"] = k.width;
        c["outputGain"] = k.outputLevel;
        c["mix"] = k.mix;
        const auto d = deriveControls (c, k.feedbackEngine);

        const Pair x{0.3, -0.7};
        auto expected = x;
        // The reference applies the type's spread only when it exceeds 0.001 in magnitude, held to
        // 0.62..1.9, and then the width held to 0..1.5.
        if (std::abs (d.voicing.wetSpread) > 0.001)
            expected = widen (expected, limit (1.0 + d.voicing.wetSpread, 0.62, 1.9));
        expected = widen (expected, limit (k.width, 0.0, 1.5));
        const auto gain = d.wetGain * k.outputLevel;

        // Left output is direct left plus crossed right, and right mirrors it. So the single
        // symmetric pair wetDirect and wetCrossed must carry both widenings, the wet gain and the
        // output level.
        EXPECT_NEAR (x.left * d.wetDirect + x.right * d.wetCrossed, expected.left * gain, 1.0e-15) << k.typePosition;
        EXPECT_NEAR (x.right * d.wetDirect + x.left * d.wetCrossed, expected.right * gain, 1.0e-15) << k.typePosition;
        EXPECT_DOUBLE_EQ (d.dryLevel, d.dryGain * k.outputLevel);
    }
}

TEST (DerivedControls, InjectionTwistIsUnitPowerAndOnlyTypesWithAShareBlend)
{
    for (const auto position : {0.0, 1.0, 2.0, 2.5, 3.0})
    {
        SmoothedControls c;
        c["delayType"] = position;
        c["diffusion"] = 1.0;
        c["smear"] = 1.0;
        const auto d = deriveControls (c, true);
        // The twist normaliser is 1 / sqrt(twist² + 1). Twist stays within 0..0.42 and blend at
        // most 0.54, and a type with no share must have no blend.
        EXPECT_DOUBLE_EQ (d.inverseInjectNorm, 1.0 / std::sqrt (d.injectTwist * d.injectTwist + 1.0));
        EXPECT_GE (d.injectTwist, 0.0);
        EXPECT_LE (d.injectTwist, 0.42);
        EXPECT_LE (d.injectBlend, 0.54);
        if (d.injectShare <= 0.0)
        {
            EXPECT_EQ (d.injectBlend, 0.0) << position;
        }
    }
    // The plain type has no share, every other type has one.
    SmoothedControls plain;
    EXPECT_LE (deriveControls (plain, false).injectShare, 0.001);
    SmoothedControls gravity;
    gravity["delayType"] = 3.0;
    EXPECT_GT (deriveControls (gravity, false).injectShare, 0.5);
}

TEST (DerivedControls, InjectionGainsSendPingAsAMonoSumIntoTheLeftLine)
{
    for (const auto ping : {0.0, 0.25, 1.0})
    {
        SmoothedControls c;
        c[{"stereoMode", pingAmount}] = ping;
        const auto d = deriveControls (c, false);
        const double gL = 0.3, gR = -0.7;
        const StereoLanes g (gL, gR);
        // The injection is own gain times the lanes plus other gain times the swapped lanes.
        // Worked with ping 0.25: left ((-0.2 - 0.3) * 0.25 + 0.3) * 0.52 = 0.091, and right 0.75 *
        // -0.7 * 0.52 = -0.273.
        const auto e = g * d.injectOwn + swapped (g) * d.injectOther;
        EXPECT_NEAR (e.left(), (((gL + gR) / 2.0 - gL) * ping + gL) * 0.52, 1.0e-15) << ping;
        EXPECT_NEAR (e.right(), (1.0 - ping) * gR * 0.52, 1.0e-15) << ping;
    }
}

TEST (DerivedControls, LineMatrixIsTheTwistThenTheStereoMode)
{
    struct Case
    {
        double typePosition, straight, cross;
    };
    // Straight, crossed and ping-pong gains, with and without a cross twist.
    for (const auto& k : {Case{0.0, 1.0, 0.0}, Case{1.0, 1.0, 0.22}, Case{1.0, 0.18, 0.92}, Case{2.6, 0.5, 0.6}})
    {
        SmoothedControls c;
        c["delayType"] = k.typePosition;
        c[{"stereoMode", straightGain}] = k.straight;
        c[{"stereoMode", crossGain}] = k.cross;
        const auto d = deriveControls (c, true);

        const double hL = 0.3, hR = -0.7;
        const auto t = d.voicing.crossTwist;
        const auto twistNorm = std::sqrt (t * t + 1.0);
        // The twist rotates (hL, hR) into u and s over sqrt(t² + 1). With no twist, u is hR and s
        // is hL, so straight 1 with cross 0 writes each lane to itself.
        const auto u = (hR - t * hL) / twistNorm, s = (hL + t * hR) / twistNorm;
        // The 1e-9 keeps the norm above zero when both stereo-mode gains are zero.
        const auto matrixNorm = std::sqrt (k.cross * k.cross + k.straight * k.straight + 1.0e-9);
        const StereoLanes h (hL, hR);
        const auto written = h * d.lineOwn + swapped (h) * d.lineOther;
        EXPECT_NEAR (written.left(), (u * k.cross + s * k.straight) / matrixNorm, 1.0e-15) << k.typePosition;
        EXPECT_NEAR (written.right(), (s * k.cross + u * k.straight) / matrixNorm, 1.0e-15) << k.typePosition;
    }
}

TEST (DerivedControls, WetAndDryGainsAreTheEqualPowerMixOfTheWetShare)
{
    // The wet share is the mix pushed toward 92 % by throw; the gains are its sine and cosine
    // over a quarter turn, and the ends are exact: all dry passes the input untouched.
    struct Case
    {
        double mix, throwAmount, wetShare;
    };
    // Worked: mix 0.4 with throw 0.5 gives 0.4 + (0.92 - 0.4) * 0.5 = 0.66. Mix 1 with throw 1
    // gives 0.92.
    for (const auto& k : {Case{0.0, 0.0, 0.0}, Case{1.0, 0.0, 1.0}, Case{0.3, 0.0, 0.3}, Case{0.5, 0.0, 0.5},
                          Case{0.77, 0.0, 0.77}, Case{0.0, 1.0, 0.92}, Case{0.4, 0.5, 0.66}, Case{1.0, 1.0, 0.92}})
    {
        SmoothedControls c;
        c["mix"] = k.mix;
        c["throw"] = k.throwAmount;
        const auto d = deriveControls (c, true);
        const auto theta = k.wetShare * std::numbers::pi / 2.0;
        EXPECT_NEAR (d.wetGain, std::sin (theta), 1.0e-15) << k.mix << " " << k.throwAmount;
        EXPECT_NEAR (d.dryGain, std::cos (theta), 1.0e-15) << k.mix << " " << k.throwAmount;
        // Sine squared plus cosine squared keeps wet and dry at unit total power for every case.
        EXPECT_NEAR (d.wetGain * d.wetGain + d.dryGain * d.dryGain, 1.0, 1.0e-15);
    }
    SmoothedControls allDry;
    allDry["outputGain"] = 1.0;
    // Compared exactly: dryLevel must be exactly 1.0 and wetGain exactly 0.0, not merely close.
    EXPECT_EQ (deriveControls (allDry, false).dryLevel, 1.0);
    EXPECT_EQ (deriveControls (allDry, false).wetGain, 0.0);
}
