/*
 * Checks the engine's small tone blocks sample by sample against fixed numbers: softSaturate and
 * clampSafe on ordinary, out-of-range and non-finite input, the cut filters on a constant input,
 * and the feedback gain's decay target and ceilings. The harshness guard tests feed it a loud tone
 * near the Nyquist frequency at several feedback gains and compare output energy with input
 * energy. They also check that processing both channels at once, resetting, and following the
 * signal at low gain give exactly the samples of the one-channel or fresh forms.
 */
#include "OneChannelForms.h"
#include "engine/blocks/CutFilters.h"
#include "engine/blocks/HarshnessGuard.h"
#include "engine/controls/FeedbackGain.h"
#include "engine/controls/ToneCoefficients.h"
#include "engine/lanes/EngineHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace veltrane::engine;
using namespace veltrane::testing;

TEST (SoftSaturate, IdentityAtZeroAndGentleAtFull)
{
    // Both checks pin the same value. 0.3 / sqrt(1.313632) is about 0.2617, so at full amount 1.0
    // maps to about 0.9617 rather than to 1.
    EXPECT_NEAR (softSaturate (1.0, 1.0), 0.9617, 1.0e-4);
    EXPECT_DOUBLE_EQ (softSaturate (1.0, 1.0), 0.7 + 0.3 / std::sqrt (1.313632));
    // The inputs span negative values, zero and values beyond ±1, so the amount limits and the
    // magnitude bound are tested on both sides.
    for (double x : {-3.0, -0.2, 0.0, 0.7, 4.0})
    {
        EXPECT_EQ (softSaturate (x, 0.0), x);
        EXPECT_EQ (softSaturate (x, -2.0), x); // amount limited to 0..1
        // Amounts above 1 act as 1, just as the line above shows amounts below 0 acting as 0.
        EXPECT_EQ (softSaturate (x, 5.0), softSaturate (x, 1.0));
        // At full amount the output never has a larger magnitude than any of these inputs.
        EXPECT_LE (std::abs (softSaturate (x, 1.0)), std::abs (x));
    }
    // Non-finite input gives 0 rather than passing through. This holds even at amount 0, where
    // finite input is returned unchanged.
    EXPECT_EQ (softSaturate (std::numeric_limits<double>::quiet_NaN(), 1.0), 0.0);
    EXPECT_EQ (softSaturate (-std::numeric_limits<double>::infinity(), 0.0), 0.0);
    // Never flat: the curve keeps rising.
    EXPECT_GT (softSaturate (4.0, 1.0), softSaturate (3.9, 1.0));
}

TEST (ClampSafe, SilencesNonFiniteAndLimitsTheRest)
{
    EXPECT_EQ (clampSafe (std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ (clampSafe (std::numeric_limits<double>::infinity()), 0.0);
    // Finite values are limited to -4..4, and values inside that range pass unchanged.
    EXPECT_EQ (clampSafe (-7.0), -4.0);
    EXPECT_EQ (clampSafe (5.0), 4.0);
    EXPECT_EQ (clampSafe (-0.25), -0.25);
}

TEST (CutFilters, LowCutRemovesASteadyInput)
{
    CutFilters filters;
    // These are the coefficients for a 20 Hz low cut and a 20 kHz high cut at 48 kHz.
    const auto low = lowCutCoefficient (20.0, 48000.0), high = highCutCoefficient (20000.0, 20.0, 48000.0);
    double y = 0.0;
    // One second of constant 1.0 goes into channel 0, and the low cut must take the output to
    // about 0.
    for (int i = 0; i < 48000; ++i)
        y = oneChannel (filters, 0, 1.0, low, high);
    EXPECT_NEAR (y, 0.0, 1.0e-4);
    // The other channel has its own state.
    EXPECT_NEAR (oneChannel (filters, 1, 1.0, low, high), low * high, 1.0e-15);
    filters.reset();
    // After reset, channel 0 again gives the first-sample value.
    EXPECT_NEAR (oneChannel (filters, 0, 1.0, low, high), low * high, 1.0e-15);
}

TEST (FeedbackGain, FallsToOnePointEightPercentAfterTheRepeats)
{
    const double amount = 0.6027656319783409;
    for (int repeat : {1, 2, 8, 20})
    {
        // r is the number of passes over which the gain must fall to 0.018: (0.5 * amount + 0.75)
        // times the repeats. With this amount that is about 1.0514 per repeat, so repeat 8 gives r
        // ≈ 8.41.
        const double r = (0.5 * amount + 0.75) * repeat;
        const double g = feedbackGain (amount, repeat, 0.0, 0.0, 1.0);
        // The decay target is checked only for gains strictly between 0.02 and 0.92.
        if (g > 0.02 && g < 0.92)
        {
            // Example: for repeat 8, g ≈ 0.62 and r ≈ 8.41, and 0.62^8.41 ≈ 0.018.
            EXPECT_NEAR (std::pow (g, r), 0.018, 1.0e-12) << repeat;
        }
    }
    EXPECT_NEAR (feedbackGain (amount, 8.0, 0.0, 0.0, 1.0), 0.62, 0.005);
    // With 32 repeats, r ≈ 33.6, and 0.8874^33.6 again comes to about 0.018.
    EXPECT_NEAR (feedbackGain (amount, 32.0, 0.0, 0.0, 1.0), 0.8874, 1.0e-4);
    EXPECT_EQ (feedbackGain (amount, 1.0, 1.0, 0.0, 1.0), 0.985);  // throw holds the repeats
    EXPECT_EQ (feedbackGain (amount, 1.0, 0.0, 1.0, 1.0), 0.992);  // freeze holds them longer
    EXPECT_EQ (feedbackGain (amount, 8.0, 0.0, 1.0, 1.05), 0.992); // never above 0.992
}

namespace
{
// A bright signal: a loud tone near the Nyquist frequency over a quiet low one.
double brightSample (int i) { return 0.6 * std::sin (i * 2.9) + 0.05 * std::sin (i * 0.01); }

// Runs the bright signal through a freshly prepared guard at 48 kHz with a fixed feedback gain G.
// It sums output energy over the second half only, so the guard's envelopes have settled before
// anything is counted.
double guardedEnergy (double guardAmount, double G, int samples)
{
    HarshnessGuard guard;
    guard.prepare (48000.0);
    Voicing v;
    v.guardAmount = guardAmount;
    double energy = 0.0;
    for (int i = 0; i < samples; ++i)
    {
        const auto y = oneChannel (guard, 0, brightSample (i), v, G);
        if (i >= samples / 2)
            energy += y * y;
    }
    return energy;
}
} // namespace

TEST (HarshnessGuard, CutsBrightHighFeedbackOnly)
{
    // This is the input's own energy over samples 24000..47999, the same span that guardedEnergy
    // (…, 48000) measures.
    double reference = 0.0;
    for (int i = 24000; i < 48000; ++i)
        reference += brightSample (i) * brightSample (i);

    // At gain 0.7 the guard must leave the energy unchanged to within one part in a billion.
    EXPECT_NEAR (guardedEnergy (1.0, 0.7, 48000), reference, reference * 1.0e-9); // feedback too low
    EXPECT_LT (guardedEnergy (1.0, 0.99, 48000), reference * 0.5);                // engaged
    // At the same gain, a smaller guard amount must cut less.
    EXPECT_LT (guardedEnergy (1.0, 0.99, 48000), guardedEnergy (0.3, 0.99, 48000));
}

TEST (HarshnessGuard, PassesUnchangedWhenOffAndSilencesNonFinite)
{
    HarshnessGuard guard;
    guard.prepare (48000.0);
    Voicing v;
    // An amount this small counts as off: every output sample must equal its input exactly.
    v.guardAmount = 0.0005;
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ (oneChannel (guard, 0, brightSample (i), v, 0.99), brightSample (i));
    v.guardAmount = 1.0;
    // With the guard on, a NaN input must give 0.
    EXPECT_EQ (oneChannel (guard, 1, std::numeric_limits<double>::quiet_NaN(), v, 0.99), 0.0);

    // A guard that was never prepared must return its input unchanged.
    HarshnessGuard unprepared;
    EXPECT_EQ (oneChannel (unprepared, 0, 0.3, v, 0.99), 0.3);
}

TEST (HarshnessGuard, BothChannelsAtOnceMatchOneChannelAtATime)
{
    // stereo gets setControls only when the gain changes and is then driven through process. left
    // and right are driven through the one-channel form every sample, and all three must agree bit
    // for bit.
    HarshnessGuard stereo, left, right;
    for (auto* guard : {&stereo, &left, &right})
        guard->prepare (48000.0);
    Voicing v;
    v.guardAmount = 0.9;
    // Low, then high enough to engage, then low again while the reduction releases.
    const auto gainAt = [] (int i) { return i < 6000 ? 0.5 : (i < 16000 ? 0.99 : 0.6); };
    for (int i = 0; i < 24000; ++i)
    {
        const auto G = gainAt (i);
        // The loop sets the controls only when they move.
        if (i == 0 || G != gainAt (i - 1))
            stereo.setControls (v, G);
        const auto inLeft = brightSample (i);
        // The right input is scaled and shifted by five samples, so any state shared between the
        // channels would show up as a mismatch.
        const auto inRight = 0.8 * brightSample (i + 5);
        const auto both = stereo.process (StereoLanes (inLeft, inRight));
        // ASSERT_EQ stops at the first sample that differs and reports its index.
        ASSERT_EQ (both.left(), oneChannel (left, 0, inLeft, v, G)) << i;
        ASSERT_EQ (both.right(), oneChannel (right, 1, inRight, v, G)) << i;
    }
}

namespace
{
// Output energy over the first 20 ms after the feedback gain rises from 0.5 to 0.99, with
// `before` samples of the bright signal (or silence) ahead of the rise.
double energyAfterTheGainRises (bool brightBefore)
{
    HarshnessGuard guard;
    guard.prepare (48000.0);
    Voicing v;
    v.guardAmount = 1.0;
    // Half a second at 48 kHz with gain 0.5, long enough for the envelopes to settle on whatever
    // comes before the rise.
    const int before = 24000;
    for (int i = 0; i < before; ++i)
        oneChannel (guard, 0, brightBefore ? brightSample (i) : 0.0, v, 0.5);
    double energy = 0.0;
    // 960 samples is 20 ms at 48 kHz.
    for (int i = before; i < before + 960; ++i)
    {
        const auto y = oneChannel (guard, 0, brightSample (i), v, 0.99);
        energy += y * y;
    }
    return energy;
}
} // namespace

TEST (HarshnessGuard, FollowsTheSignalWhileTheGainIsLow)
{
    // Envelopes that have followed the bright signal at low gain cut it as soon as the gain
    // rises; envelopes that start from silence have to rise first.
    EXPECT_LT (energyAfterTheGainRises (true), 0.9 * energyAfterTheGainRises (false));
}

TEST (HarshnessGuard, ResetAfterAReductionMatchesAFreshGuard)
{
    HarshnessGuard used, fresh;
    used.prepare (48000.0);
    fresh.prepare (48000.0);
    Voicing v;
    v.guardAmount = 1.0;
    // This 0.2 s at gain 0.99 engages the reduction on used, through the form of process that
    // takes the voicing and gain.
    for (int i = 0; i < 9600; ++i)
        used.process (StereoLanes (brightSample (i)), v, 0.99);
    // The controls are set before reset on used, so the expected match needs reset to clear only
    // the signal state and keep the controls.
    used.setControls (v, 0.5);
    used.reset();
    fresh.setControls (v, 0.5);
    for (int i = 0; i < 4800; ++i)
    {
        // The right channel gets inverted, shifted input, so both channels are compared on
        // distinct signals.
        const StereoLanes x (brightSample (i), -brightSample (i + 3));
        const auto a = used.process (x);
        const auto b = fresh.process (x);
        ASSERT_EQ (a.left(), b.left()) << i;
        ASSERT_EQ (a.right(), b.right()) << i;
    }
}
