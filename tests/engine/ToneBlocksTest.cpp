#include "engine/CutFilters.h"
#include "engine/EngineHelpers.h"
#include "engine/FeedbackGain.h"
#include "engine/HarshnessGuard.h"
#include "engine/ToneCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace veltrane::engine;

TEST (SoftSaturate, IdentityAtZeroAndGentleAtFull)
{
    EXPECT_NEAR (softSaturate (1.0, 1.0), 0.9617, 1.0e-4);
    EXPECT_DOUBLE_EQ (softSaturate (1.0, 1.0), 0.7 + 0.3 / std::sqrt (1.313632));
    for (double x : {-3.0, -0.2, 0.0, 0.7, 4.0})
    {
        EXPECT_EQ (softSaturate (x, 0.0), x);
        EXPECT_EQ (softSaturate (x, -2.0), x); // amount limited to 0..1
        EXPECT_EQ (softSaturate (x, 5.0), softSaturate (x, 1.0));
        EXPECT_LE (std::abs (softSaturate (x, 1.0)), std::abs (x));
    }
    EXPECT_EQ (softSaturate (std::numeric_limits<double>::quiet_NaN(), 1.0), 0.0);
    EXPECT_EQ (softSaturate (-std::numeric_limits<double>::infinity(), 0.0), 0.0);
    // Never flat: the curve keeps rising.
    EXPECT_GT (softSaturate (4.0, 1.0), softSaturate (3.9, 1.0));
}

TEST (ClampSafe, SilencesNonFiniteAndLimitsTheRest)
{
    EXPECT_EQ (clampSafe (std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ (clampSafe (std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ (clampSafe (-7.0), -4.0);
    EXPECT_EQ (clampSafe (5.0), 4.0);
    EXPECT_EQ (clampSafe (-0.25), -0.25);
}

TEST (CutFilters, LowCutRemovesASteadyInput)
{
    CutFilters filters;
    const auto low = lowCutCoefficient (20.0, 48000.0), high = highCutCoefficient (20000.0, 20.0, 48000.0);
    double y = 0.0;
    for (int i = 0; i < 48000; ++i)
        y = filters.process (0, 1.0, low, high);
    EXPECT_NEAR (y, 0.0, 1.0e-4);
    // The other channel has its own state.
    EXPECT_NEAR (filters.process (1, 1.0, low, high), low * high, 1.0e-15);
    filters.reset();
    EXPECT_NEAR (filters.process (0, 1.0, low, high), low * high, 1.0e-15);
}

TEST (FeedbackGain, FallsToOnePointEightPercentAfterTheRepeats)
{
    const double amount = 0.6027656319783409;
    for (int repeat : {1, 2, 8, 20})
    {
        const double r = (0.5 * amount + 0.75) * repeat;
        const double g = feedbackGain (amount, repeat, 0.0, 0.0, 1.0);
        if (g > 0.02 && g < 0.92)
        {
            EXPECT_NEAR (std::pow (g, r), 0.018, 1.0e-12) << repeat;
        }
    }
    EXPECT_NEAR (feedbackGain (amount, 8.0, 0.0, 0.0, 1.0), 0.62, 0.005);
    EXPECT_NEAR (feedbackGain (amount, 32.0, 0.0, 0.0, 1.0), 0.8874, 1.0e-4);
    EXPECT_EQ (feedbackGain (amount, 1.0, 1.0, 0.0, 1.0), 0.985);  // throw holds the repeats
    EXPECT_EQ (feedbackGain (amount, 1.0, 0.0, 1.0, 1.0), 0.992);  // freeze holds them longer
    EXPECT_EQ (feedbackGain (amount, 8.0, 0.0, 1.0, 1.05), 0.992); // never above 0.992
}

namespace
{
// A bright signal: a loud tone near the Nyquist frequency over a quiet low one.
double brightSample (int i) { return 0.6 * std::sin (i * 2.9) + 0.05 * std::sin (i * 0.01); }

double guardedEnergy (double guardAmount, double G, int samples)
{
    HarshnessGuard guard;
    guard.prepare (48000.0);
    Voicing v;
    v.guardAmount = guardAmount;
    double energy = 0.0;
    for (int i = 0; i < samples; ++i)
    {
        const auto y = guard.process (0, brightSample (i), v, G);
        if (i >= samples / 2)
            energy += y * y;
    }
    return energy;
}
} // namespace

TEST (HarshnessGuard, CutsBrightHighFeedbackOnly)
{
    double reference = 0.0;
    for (int i = 24000; i < 48000; ++i)
        reference += brightSample (i) * brightSample (i);

    EXPECT_NEAR (guardedEnergy (1.0, 0.7, 48000), reference, reference * 1.0e-9); // feedback too low
    EXPECT_LT (guardedEnergy (1.0, 0.99, 48000), reference * 0.5);                // engaged
    EXPECT_LT (guardedEnergy (1.0, 0.99, 48000), guardedEnergy (0.3, 0.99, 48000));
}

TEST (HarshnessGuard, PassesUnchangedWhenOffAndSilencesNonFinite)
{
    HarshnessGuard guard;
    guard.prepare (48000.0);
    Voicing v;
    v.guardAmount = 0.0005;
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ (guard.process (0, brightSample (i), v, 0.99), brightSample (i));
    v.guardAmount = 1.0;
    EXPECT_EQ (guard.process (1, std::numeric_limits<double>::quiet_NaN(), v, 0.99), 0.0);

    HarshnessGuard unprepared;
    EXPECT_EQ (unprepared.process (0, 0.3, v, 0.99), 0.3);
}
