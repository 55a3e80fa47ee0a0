// The two-lane helpers must give each lane the exact bits of the scalar helper they stand
// for, including NaN, infinities and signed zeros: the blocks switch between the forms
// freely, and the golden renders were made with the scalar ones.
#include "engine/lanes/StereoLanes.h"
#include "engine/lanes/EngineHelpers.h"
#include "engine/lanes/FastMaths.h"

#include "AwkwardValues.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

using namespace veltrane::engine;
using namespace veltrane::testing;

namespace
{
// Runs `lanes` on each value paired with a different right-hand value and checks both
// lanes against `scalar`, bit for bit.
template <typename LaneOp, typename ScalarOp> void expectSameBits (LaneOp lanes, ScalarOp scalar, const char* what)
{
    for (std::size_t i = 0; i < awkwardValues.size(); ++i)
    {
        const auto left = awkwardValues[i];
        const auto right = awkwardValues[(i + 7) % awkwardValues.size()];
        const auto out = lanes (StereoLanes (left, right));
        EXPECT_EQ (bitsOf (out.left()), bitsOf (scalar (left))) << what << " of " << left;
        EXPECT_EQ (bitsOf (out.right()), bitsOf (scalar (right))) << what << " of " << right;
    }
}
} // namespace

TEST (StereoLanes, HelpersMatchTheScalarHelpersBitForBit)
{
    expectSameBits ([] (StereoLanes x) { return clampSafe (x); }, [] (double x) { return clampSafe (x); }, "clampSafe");
    expectSameBits ([] (StereoLanes x) { return limit (x, -0.5, 0.75); },
                    [] (double x) { return limit (x, -0.5, 0.75); }, "limit");
    expectSameBits ([] (StereoLanes x) { return limit01 (x); }, [] (double x) { return limit01 (x); }, "limit01");
    expectSameBits ([] (StereoLanes x) { return smoothRamp (x); }, [] (double x) { return smoothRamp (x); },
                    "smoothRamp");
    for (const auto amount : {0.0, -0.0, 0.3, 1.0, 1.7, -0.2})
        expectSameBits ([amount] (StereoLanes x) { return softSaturate (x, amount); },
                        [amount] (double x) { return softSaturate (x, amount); }, "softSaturate");
    for (const auto scale : {1.0, 0.37, 1.0e-3})
        expectSameBits ([scale] (StereoLanes x) { return sineOfCycles (x * scale); },
                        [scale] (double x) { return sineOfCycles (x * scale); }, "sineOfCycles");
    expectSameBits ([] (StereoLanes x) { return copySign (StereoLanes (0.5), x); },
                    [] (double x) { return std::copysign (0.5, x); }, "copySign");
}

TEST (StereoLanes, ArithmeticAndComparisonsMatchTheScalarOperators)
{
    for (const auto other : {0.0, -0.0, 1.5, -inf, quietNan})
    {
        const StereoLanes b (other);
        expectSameBits ([b] (StereoLanes x) { return x + b; }, [other] (double x) { return x + other; }, "+");
        expectSameBits ([b] (StereoLanes x) { return x - b; }, [other] (double x) { return x - other; }, "-");
        expectSameBits ([b] (StereoLanes x) { return x * b; }, [other] (double x) { return x * other; }, "*");
        expectSameBits ([b] (StereoLanes x) { return x / b; }, [other] (double x) { return x / other; }, "/");
        expectSameBits ([b] (StereoLanes x) { return minOf (x, b); },
                        [other] (double x) { return std::min (x, other); }, "min");
        expectSameBits ([b] (StereoLanes x) { return maxOf (x, b); },
                        [other] (double x) { return std::max (x, other); }, "max");
        expectSameBits ([b] (StereoLanes x) { return select (lessThan (x, b), StereoLanes (1.0), StereoLanes (2.0)); },
                        [other] (double x) { return x < other ? 1.0 : 2.0; }, "<");
    }
    expectSameBits ([] (StereoLanes x) { return absOf (x); }, [] (double x) { return std::abs (x); }, "abs");
    expectSameBits ([] (StereoLanes x) { return sqrtOf (x); }, [] (double x) { return std::sqrt (x); }, "sqrt");
    expectSameBits ([] (StereoLanes x) { return select (finiteMask (x), StereoLanes (1.0), StereoLanes (2.0)); },
                    [] (double x) { return std::isfinite (x) ? 1.0 : 2.0; }, "finite");
}

TEST (StereoLanes, KeepsTheSidesApart)
{
    const StereoLanes x (StereoSample{1.0, -2.0});
    EXPECT_EQ (x.left(), 1.0);
    EXPECT_EQ (x.right(), -2.0);
    const auto s = (x * 3.0 + StereoLanes (0.5, 0.25)).sample();
    EXPECT_EQ (s.left, 3.5);
    EXPECT_EQ (s.right, -5.75);
    // Only one lane set is enough for any; neither set is not.
    EXPECT_TRUE (any (lessThan (x, StereoLanes (2.0, -3.0))));
    EXPECT_TRUE (any (lessThan (x, StereoLanes (0.0, -1.0))));
    EXPECT_FALSE (any (lessThan (x, StereoLanes (1.0, -2.0))));
    // All needs both lanes set.
    EXPECT_TRUE (all (lessThan (x, StereoLanes (2.0, -1.0))));
    EXPECT_FALSE (all (lessThan (x, StereoLanes (2.0, -3.0))));
    EXPECT_FALSE (all (lessThan (x, StereoLanes (0.0, -1.0))));
}
