#include "engine/controls/ToneCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace veltrane::engine;

namespace
{
double onePole (double hz, double sr) { return std::exp (-2.0 * std::numbers::pi * hz / sr); }
} // namespace

TEST (ToneCoefficients, LowCutIsAHighPassPoleWithinItsLimits)
{
    EXPECT_NEAR (lowCutCoefficient (20.0, 48000.0), 0.99739, 1.0e-5);
    EXPECT_DOUBLE_EQ (lowCutCoefficient (5.0, 48000.0), onePole (10.0, 48000.0));
    EXPECT_DOUBLE_EQ (lowCutCoefficient (4000.0, 8000.0), onePole (3200.0, 8000.0)); // 0.4 sr
    EXPECT_EQ (lowCutCoefficient (20.0, 0.0), 0.5);
    EXPECT_EQ (lowCutCoefficient (20.0, std::numeric_limits<double>::infinity()), 0.5);
}

TEST (ToneCoefficients, HighCutIsAOnePoleLowPassWithinItsLimits)
{
    EXPECT_NEAR (highCutCoefficient (20000.0, 20.0, 48000.0), 0.9270, 1.0e-4);
    EXPECT_DOUBLE_EQ (highCutCoefficient (20000.0, 20.0, 32000.0), 1.0 - onePole (0.475 * 32000.0, 32000.0));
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
    EXPECT_DOUBLE_EQ (dampingCoefficient (20000.0, 8000.0), 1.0 - onePole (0.38 * 8000.0, 8000.0));
    EXPECT_EQ (dampingCoefficient (20000.0, 0.0), 1.0);
}
