/*
 * Tests that ChangeDetector compares inputs by their bit patterns. A one-ulp step, a sign flip on
 * zero and NaN on either side of a number all count as changes. invalidate makes the next call
 * report a change even when the inputs are the same.
 */
#include "engine/controls/ChangeDetector.h"

#include <gtest/gtest.h>

#include <limits>

using namespace veltrane::engine;

namespace
{
// One parameterised case: the value fed second, after the first, and whether that call must report
// a change. name becomes the test's suffix.
struct ChangeCase
{
    const char* name;
    double first;
    double second;
    bool changed;
};

class ChangeDetectorBits : public ::testing::TestWithParam<ChangeCase>
{
};

// Reused values must give the same bits as recomputed ones, so only bit-identical inputs
// count as unchanged.
TEST_P (ChangeDetectorBits, ReportsAChangeUnlessTheBitsMatch)
{
    const auto c = GetParam();
    ChangeDetector<2> detector;
    // A fresh detector reports a change on its first call.
    EXPECT_TRUE (detector.changed ({0.25, c.first}));
    EXPECT_EQ (detector.changed ({0.25, c.second}), c.changed);
    // Feeding the same inputs again reports no change, so the previous call stored them even when
    // it returned true.
    EXPECT_FALSE (detector.changed ({0.25, c.second}));
}

constexpr auto nan = std::numeric_limits<double>::quiet_NaN();

// 0.0 and -0.0 compare equal as doubles and NaN never equals itself. The cases here therefore only
// pass if the detector compares bits, and for numberToNan a repeated NaN must also read as
// unchanged.
INSTANTIATE_TEST_SUITE_P (Values, ChangeDetectorBits,
                          ::testing::Values (ChangeCase{"same", 0.5, 0.5, false},
                                             ChangeCase{"lastBit", 0.5, 0.5000000000000001, true},
                                             ChangeCase{"signedZero", 0.0, -0.0, true},
                                             ChangeCase{"nanToNumber", nan, 1.0, true},
                                             ChangeCase{"numberToNan", 1.0, nan, true}),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (ChangeDetector, InvalidateForcesTheNextComputation)
{
    ChangeDetector<1> detector;
    EXPECT_TRUE (detector.changed ({3.0}));
    EXPECT_FALSE (detector.changed ({3.0}));
    // After invalidate, identical inputs report a change once and are stored again.
    detector.invalidate();
    EXPECT_TRUE (detector.changed ({3.0}));
}
} // namespace
