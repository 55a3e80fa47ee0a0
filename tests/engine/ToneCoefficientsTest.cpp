#include "engine/controls/ToneCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace veltrane::engine;

namespace
{
double onePole (double hz, double sr) { return std::exp (-2.0 * std::numbers::pi * hz / sr); }

constexpr double twoPi = 2.0 * std::numbers::pi;

// Power gains of the two filters at `hz`: the low-pass y += a (x - y) and the low cut's
// high-pass h = (x + hPrev - xPrev) R.
double lowPassPower (double a, double hz, double sr)
{
    const double b = 1.0 - a;
    return a * a / (1.0 + b * b - 2.0 * b * std::cos (twoPi * hz / sr));
}

double highPassPower (double r, double hz, double sr)
{
    const double c = std::cos (twoPi * hz / sr);
    return r * r * (2.0 - 2.0 * c) / (1.0 + r * r - 2.0 * r * c);
}

const double allRates[] = {22050.0, 44100.0, 88200.0, 96000.0, 176400.0, 192000.0};
} // namespace

TEST (ToneCoefficients, LowCutIsAHighPassPoleWithinItsLimits)
{
    EXPECT_NEAR (lowCutCoefficient (20.0, 48000.0), 0.99739, 1.0e-5);
    EXPECT_DOUBLE_EQ (lowCutCoefficient (5.0, 48000.0), onePole (10.0, 48000.0));
    EXPECT_EQ (lowCutCoefficient (20.0, 0.0), 0.5);
    EXPECT_EQ (lowCutCoefficient (20.0, std::numeric_limits<double>::infinity()), 0.5);
}

TEST (ToneCoefficients, HighCutIsAOnePoleLowPassWithinItsLimits)
{
    EXPECT_NEAR (highCutCoefficient (20000.0, 20.0, 48000.0), 0.9270, 1.0e-4);
    // In a block the corner keeps 100 Hz above the low cut; at prepare the high cut counts alone.
    EXPECT_DOUBLE_EQ (highCutCoefficient (600.0, 4000.0, 48000.0), 1.0 - onePole (4100.0, 48000.0));
    EXPECT_DOUBLE_EQ (highCutCoefficientAtPrepare (600.0, 48000.0), 1.0 - onePole (600.0, 48000.0));
    EXPECT_DOUBLE_EQ (highCutCoefficientAtPrepare (100.0, 48000.0), 1.0 - onePole (500.0, 48000.0));
    EXPECT_DOUBLE_EQ (highCutCoefficientAtPrepare (std::numeric_limits<double>::quiet_NaN(), 48000.0),
                      1.0 - onePole (7200.0, 48000.0));
    EXPECT_EQ (highCutCoefficient (20000.0, 20.0, -1.0), 0.5);
}

TEST (ToneCoefficients, DampingFollowsSixtyTwoPercentOfItsCorner)
{
    EXPECT_DOUBLE_EQ (dampingCoefficient (10000.0, 48000.0), 1.0 - onePole (6200.0, 48000.0));
    EXPECT_DOUBLE_EQ (dampingCoefficient (1000.0, 48000.0), 1.0 - onePole (900.0, 48000.0));
    EXPECT_EQ (dampingCoefficient (20000.0, 0.0), 1.0);
}

// Every rate's filters sound as the 48 kHz ones: the same power at the 48 kHz filter's -3 dB
// corner, or, for a corner beyond what the rate holds (or a filter that never falls 3 dB), at
// 0.45 times the lower of the two rates.
TEST (ToneCoefficients, EveryRateMatchesTheReferenceResponse)
{
    for (double rate : allRates)
    {
        for (double hz : {500.0, 2000.0, 8000.0, 12000.0, 20000.0})
        {
            const double reference = highCutCoefficient (hz, 20.0, 48000.0);
            const double atRate = highCutCoefficient (hz, 20.0, rate);
            // Where the 48 kHz filter is 3 dB down, unless that is beyond either rate's reach.
            const double b = 1.0 - reference;
            const double cosine = (4.0 * b - 1.0 - b * b) / (2.0 * b);
            const double top = 0.45 * std::min (rate, 48000.0);
            const double matched = cosine > -1.0 ? std::min (std::acos (cosine) / twoPi * 48000.0, top) : top;
            EXPECT_NEAR (10.0 * std::log10 (lowPassPower (atRate, matched, rate)),
                         10.0 * std::log10 (lowPassPower (reference, matched, 48000.0)), 1.0e-6)
                << "high cut " << hz << " Hz at " << rate;
        }
        for (double hz : {20.0, 180.0, 1000.0, 4000.0})
        {
            const double reference = lowCutCoefficient (hz, 48000.0);
            const double atRate = lowCutCoefficient (hz, rate);
            // The reference's -3 dB corner, by bisection (the power rises with frequency).
            double low = 1.0, high = 20000.0;
            for (int step = 0; step < 60; ++step)
                (highPassPower (reference, (low + high) / 2.0, 48000.0) < 0.5 ? low : high) = (low + high) / 2.0;
            // A corner beyond what the rate holds (4 kHz at 22.05 kHz: the 48 kHz filter is 3 dB
            // down only at 10 kHz) sits at the top the rate holds instead.
            const double corner = std::min (low, 0.45 * rate);
            EXPECT_NEAR (highPassPower (atRate, corner, rate), 0.5, 1.0e-6) << "low cut " << hz << " Hz at " << rate;
        }
    }
}

TEST (ToneCoefficients, TheReferenceRateKeepsItsFormulas)
{
    // 48 kHz is where the formulas hold as written; other rates derive from it.
    EXPECT_EQ (lowCutCoefficient (350.0, 48000.0), onePole (350.0, 48000.0));
    EXPECT_EQ (highCutCoefficient (8000.0, 20.0, 48000.0), 1.0 - onePole (8000.0, 48000.0));
    EXPECT_EQ (dampingCoefficient (8000.0, 48000.0), 1.0 - onePole (0.62 * 8000.0, 48000.0));
}
