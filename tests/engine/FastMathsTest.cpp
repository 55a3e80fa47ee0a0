// The engine's polynomial sine and tanh against the C library, over the ranges the engine
// feeds them and beyond. The bounds are a few units in the last place: small enough that
// renders stay far inside the 1e-9 budget of the golden comparison.
#include "engine/lanes/FastMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace veltrane::engine;

namespace
{
constexpr double twoPi = 6.283185307179586;

// Largest absolute error of sineOfCycles over `count` evenly spaced points of lo..hi.
double largestSineError (double lo, double hi, int count)
{
    double worst = 0.0;
    for (int i = 0; i <= count; ++i)
    {
        const auto cycles = lo + (hi - lo) * i / count;
        // The reference reduces the period exactly first, as the polynomial does, so only
        // the polynomial's own error is measured.
        const auto reduced = cycles - std::round (cycles);
        worst = std::max (worst, std::abs (sineOfCycles (cycles) - std::sin (twoPi * reduced)));
    }
    return worst;
}
} // namespace

TEST (FastMaths, SineOfCyclesStaysWithinAFewUlpsOfTheLibrary)
{
    struct Range
    {
        double lo, hi, bound;
    };
    // One period densely, the LFO ranges the blocks use, and the wobble's long phases.
    for (const auto& r : {Range{-1.0, 1.0, 5.0e-16}, Range{0.0, 2.0, 5.0e-16}, Range{0.0, 4000.0, 5.0e-16}})
        EXPECT_LE (largestSineError (r.lo, r.hi, 400000), r.bound) << r.lo << ".." << r.hi;

    EXPECT_EQ (sineOfCycles (0.0), 0.0);
    EXPECT_DOUBLE_EQ (sineOfCycles (0.25), 1.0);
    EXPECT_DOUBLE_EQ (sineOfCycles (-0.25), -1.0);
    EXPECT_EQ (sineOfCycles (0.5), 0.0);
    EXPECT_TRUE (std::isnan (sineOfCycles (std::numeric_limits<double>::quiet_NaN())));
}

TEST (FastMaths, TanhStaysWithinAFewUlpsOfTheLibraryAndKeepsTinyValues)
{
    double worstAbsolute = 0.0, worstRelative = 0.0;
    for (int i = -400000; i <= 400000; ++i)
    {
        const auto x = i * 6.0e-5; // -24..24
        const auto expected = std::tanh (x);
        const auto got = fastTanh (x);
        worstAbsolute = std::max (worstAbsolute, std::abs (got - expected));
        if (expected != 0.0)
            worstRelative = std::max (worstRelative, std::abs (got - expected) / std::abs (expected));
    }
    EXPECT_LE (worstAbsolute, 4.0e-16);
    EXPECT_LE (worstRelative, 1.0e-15);

    // Near zero the result keeps its relative precision, so decaying tails keep decaying.
    for (const auto x : {1.0e-300, -3.0e-20, 1.0e-9, -2.5e-5})
        EXPECT_NEAR (fastTanh (x) / std::tanh (x), 1.0, 1.0e-15) << x;
    EXPECT_EQ (fastTanh (0.0), 0.0);
    EXPECT_EQ (fastTanh (std::numeric_limits<double>::infinity()), 1.0);
    EXPECT_EQ (fastTanh (-1.0e6), -1.0);
    EXPECT_TRUE (std::isnan (fastTanh (std::numeric_limits<double>::quiet_NaN())));
}

TEST (FastMaths, ExpStaysWithinAFewUlpsOfTheLibrary)
{
    struct Range
    {
        double lo, hi;
    };
    // The epic lines' gains (small negative powers), then far out both ways.
    for (const auto& r : {Range{-1.0, 0.0}, Range{-40.0, 40.0}, Range{-700.0, 700.0}})
    {
        double worstRelative = 0.0;
        for (int i = 0; i <= 400000; ++i)
        {
            const auto y = r.lo + (r.hi - r.lo) * i / 400000;
            const auto expected = std::exp (y);
            worstRelative = std::max (worstRelative, std::abs (fastExp (y) - expected) / expected);
        }
        EXPECT_LE (worstRelative, 1.0e-15) << r.lo << ".." << r.hi;
    }
    EXPECT_EQ (fastExp (0.0), 1.0);
    EXPECT_DOUBLE_EQ (fastExp (-std::log (2.0)), 0.5);
}
