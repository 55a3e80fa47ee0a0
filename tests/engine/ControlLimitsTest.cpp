// The control path's limits against the engine's limiting rule and the standard minimum and
// maximum, bit for bit, on the awkward values. The AVX2 build's one-instruction forms are
// checked by the same file compiled for it (avx2/ControlLimitsTest.cpp).
#include "engine/controls/ControlLimits.h"
#include "engine/lanes/EngineHelpers.h"

#include "AwkwardValues.h"

#include <gtest/gtest.h>

#include <algorithm>

#ifndef CONTROL_LIMITS_SUITE
#define CONTROL_LIMITS_SUITE ControlLimits
#define CONTROL_LIMITS_CPU_RUNS_THEM true
#endif

using namespace veltrane::engine;
using veltrane::testing::awkwardValues;
using veltrane::testing::bitsOf;

TEST (CONTROL_LIMITS_SUITE, GiveTheSameBitsAsTheLimitingRule)
{
    if (!(CONTROL_LIMITS_CPU_RUNS_THEM))
        GTEST_SKIP() << "this CPU cannot run the AVX2 build";
    struct Bounds
    {
        double lo, hi;
    };
    for (const auto bounds : {Bounds{0.0, 1.0}, Bounds{-0.34, 1.02}, Bounds{0.16, 0.92}, Bounds{-0.0, 0.0},
                              Bounds{0.0, -0.0}, Bounds{-4.0, 4.0}, Bounds{1.0, 1.0}})
        for (const auto x : awkwardValues)
        {
            EXPECT_EQ (bitsOf (limitValue (x, bounds.lo, bounds.hi)), bitsOf (limit (x, bounds.lo, bounds.hi)))
                << x << " in " << bounds.lo << ".." << bounds.hi;
            EXPECT_EQ (bitsOf (atMost (x, bounds.hi)), bitsOf (std::min (x, bounds.hi))) << x << " " << bounds.hi;
            EXPECT_EQ (bitsOf (atLeast (x, bounds.lo)), bitsOf (std::max (x, bounds.lo))) << x << " " << bounds.lo;
        }
    for (const auto x : awkwardValues)
        EXPECT_EQ (bitsOf (limitValue01 (x)), bitsOf (limit01 (x))) << x;
}
