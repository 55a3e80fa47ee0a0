// Four-lane values and the four-line reads. Each lane must give exactly what the two-lane form
// gives (which StereoLanesTest holds to the scalar helpers): the blocks that run in groups of
// four were two-lane code before, and the golden renders hold them to that. The AVX2 build's
// form is checked by the same file compiled for it (avx2/QuadLanesTest.cpp).
#include "engine/lanes/QuadLanes.h"
#include "engine/lanes/FastMaths.h"
#include "engine/lines/DelayLines.h"

#include "AwkwardValues.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#ifndef QUAD_LANES_SUITE
// Default suite name and CPU check for the plain build; a build that defines these first renames
// the suite and can make it skip.
#define QUAD_LANES_SUITE QuadLanes
#define QUAD_LANES_CPU_RUNS_THEM true
#endif

using namespace veltrane::engine;
using namespace veltrane::testing;

namespace
{
// Builds four lanes from awkward values at offsets 0, 3, 7 and 11 from row i, wrapping round the
// list, so every row mixes different awkward values.
QuadLanes quadFrom (std::size_t i)
{
    const auto at = [i] (std::size_t offset) { return awkwardValues[(i + offset) % awkwardValues.size()]; };
    return {at (0), at (3), at (7), at (11)};
}

// Every lane of `quad` against the two-lane results for lanes 0 and 1 (`low`) and 2 and 3 (`high`).
void expectLanes (QuadLanes quad, StereoLanes low, StereoLanes high, const char* what, std::size_t row)
{
    // Lanes 0 and 1 come from `low`, lanes 2 and 3 from `high`, in that order.
    const double expected[] = {low.left(), low.right(), high.left(), high.right()};
    // Compares bit patterns, so NaN payloads and the sign of zero must match too, not just the
    // values.
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ (bitsOf (quad.lane (lane)), bitsOf (expected[lane])) << what << ", row " << row << ", lane " << lane;
}

// Skips the rest of the test when the CPU check is false; used as the first statement of each
// test.
#define SKIP_UNLESS_THE_CPU_RUNS_THEM()                                                                                \
    if (!(QUAD_LANES_CPU_RUNS_THEM))                                                                                   \
    GTEST_SKIP() << "this CPU cannot run the AVX2 forms"
} // namespace

TEST (QUAD_LANES_SUITE, OperationsMatchTheTwoLaneFormsBitForBit)
{
    SKIP_UNLESS_THE_CPU_RUNS_THEM();
    // Pairs each four-lane form with its two-lane form, both taking two operands; unary forms
    // ignore the second.
    struct Operation
    {
        const char* name;
        std::function<QuadLanes (QuadLanes, QuadLanes)> quad;
        std::function<StereoLanes (StereoLanes, StereoLanes)> pair;
    };
    const std::vector<Operation> operations{
        {"+", [] (QuadLanes a, QuadLanes b) { return a + b; }, [] (StereoLanes a, StereoLanes b) { return a + b; }},
        {"-", [] (QuadLanes a, QuadLanes b) { return a - b; }, [] (StereoLanes a, StereoLanes b) { return a - b; }},
        {"*", [] (QuadLanes a, QuadLanes b) { return a * b; }, [] (StereoLanes a, StereoLanes b) { return a * b; }},
        {"/", [] (QuadLanes a, QuadLanes b) { return a / b; }, [] (StereoLanes a, StereoLanes b) { return a / b; }},
        {"minOf", [] (QuadLanes a, QuadLanes b) { return minOf (a, b); },
         [] (StereoLanes a, StereoLanes b) { return minOf (a, b); }},
        {"maxOf", [] (QuadLanes a, QuadLanes b) { return maxOf (a, b); },
         [] (StereoLanes a, StereoLanes b) { return maxOf (a, b); }},
        {"select on lessThan", [] (QuadLanes a, QuadLanes b) { return select (lessThan (a, b), a, b); },
         [] (StereoLanes a, StereoLanes b) { return select (lessThan (a, b), a, b); }},
        {"select on finiteMask", [] (QuadLanes a, QuadLanes b) { return select (finiteMask (a), b, a); },
         [] (StereoLanes a, StereoLanes b) { return select (finiteMask (a), b, a); }},
        {"sqrtOf", [] (QuadLanes a, QuadLanes) { return sqrtOf (a); },
         [] (StereoLanes a, StereoLanes) { return sqrtOf (a); }},
        {"clampSafe", [] (QuadLanes a, QuadLanes) { return clampSafe (a); },
         [] (StereoLanes a, StereoLanes) { return clampSafe (a); }},
        {"limit", [] (QuadLanes a, QuadLanes) { return limit (a, -4.0, 4.0); },
         [] (StereoLanes a, StereoLanes) { return limit (a, -4.0, 4.0); }},
        {"softSaturate 0.25", [] (QuadLanes a, QuadLanes) { return softSaturate (a, 0.25); },
         [] (StereoLanes a, StereoLanes) { return softSaturate (a, 0.25); }},
        {"softSaturate 0", [] (QuadLanes a, QuadLanes) { return softSaturate (a, 0.0); },
         [] (StereoLanes a, StereoLanes) { return softSaturate (a, 0.0); }},
        {"copySign", [] (QuadLanes a, QuadLanes b) { return copySign (a, b); },
         [] (StereoLanes a, StereoLanes b) { return copySign (a, b); }},
        // Phases of a few cycles, as the LFOs give it, and the awkward values themselves.
        {"sineOfCycles", [] (QuadLanes a, QuadLanes b) { return sineOfCycles (a * 0.37 + b * 1.0e-3); },
         [] (StereoLanes a, StereoLanes b) { return sineOfCycles (a * 0.37 + b * 1.0e-3); }},
        {"sineOfCycles of awkward values", [] (QuadLanes a, QuadLanes) { return sineOfCycles (a); },
         [] (StereoLanes a, StereoLanes) { return sineOfCycles (a); }},
    };
    // Every operation runs on every row of awkward values.
    for (const auto& operation : operations)
        for (std::size_t row = 0; row < awkwardValues.size(); ++row)
        {
            // b starts five values further along, so the two operands of each row differ.
            const auto a = quadFrom (row), b = quadFrom (row + 5);
            // The two-lane form is run once on the lower halves and once on the upper halves, and
            // the four results must match the four-lane one lane for lane.
            expectLanes (operation.quad (a, b), operation.pair (a.low(), b.low()), operation.pair (a.high(), b.high()),
                         operation.name, row);
        }
}

TEST (QUAD_LANES_SUITE, HadamardSumAndLoadsGiveHandWorkedValues)
{
    SKIP_UNLESS_THE_CPU_RUNS_THEM();
    // Values whose sums are exact, so any order of adding gives the same bits.
    const QuadLanes x (1.5, -2.25, 4.0, 0.125);
    // Unnormalised four-point Hadamard: the lanes are a+b+c+d, a-b+c-d, a+b-c-d and a-b-c+d. With
    // 1.5, -2.25, 4 and 0.125 these give 3.375, 7.625, -4.875 and -0.125.
    const auto h = hadamard (x);
    const double expected[] = {3.375, 7.625, -4.875, -0.125};
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ (h.lane (lane), expected[lane]) << "lane " << lane;
    // The plain sum equals the Hadamard's first lane.
    EXPECT_EQ (x.sum(), 3.375);

    const double four[] = {9.0, -8.0, 7.0, -6.0};
    double out[4] = {};
    // Loading four values and storing them again must give them back unchanged and in the same
    // order.
    QuadLanes::load (four).store (out);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ (out[lane], four[lane]);
    // Built from two pairs, the first pair fills lanes 0 and 1 and the second lanes 2 and 3.
    expectLanes (QuadLanes (StereoLanes (1.0, 2.0), StereoLanes (3.0, 4.0)), StereoLanes (1.0, 2.0),
                 StereoLanes (3.0, 4.0), "from two pairs", 0);
}

// Writes the lines four at a time, then reads every group at delays of its own (below 1, whole,
// fractional, beyond the lines' limits, NaN): bit for bit what the two-lane reads give.
TEST (QUAD_LANES_SUITE, FourLineReadsMatchTwoLaneReadsBitForBit)
{
    SKIP_UNLESS_THE_CPU_RUNS_THEM();
    // One shared length of 29 for all eight lines, against packed lines that each have their own
    // length.
    InterpolatedLines<8> interleaved;
    interleaved.setLength (29);
    constexpr std::array<int, 8> lengths{37, 23, 5, 11, 3, 64, 9, 17};
    PackedInterpolatedLines<8> packed;
    packed.setLengths (lengths);
    PackedWholeLines<8> whole;
    whole.setLengths (lengths);

    // Whole and half delays near each line's end, past 29 and past 64 test the clamps, while -3
    // and 0 test the lower limit.
    const double delays[] = {-3.0, 0.0,   0.5,  1.0,  1.5,  2.75, 3.0,  3.5,  4.25, 8.9,
                             9.0,  13.75, 20.5, 27.0, 34.9, 35.5, 62.0, 70.0, inf,  quietNan};
    constexpr auto count = std::size (delays);
    for (int step = 0; step < 150; ++step)
    {
        for (std::size_t first = 0; first < 8; first += 4)
        {
            // Each group's four lanes get different formulas in step and in the group's first
            // line, so no two lines hold the same history.
            const auto s = static_cast<double> (step);
            const QuadLanes x (0.1 * s - 1.3 * (double)first, -0.07 * s * s + 0.5, 0.01 * s, 2.0 - 0.5 * (double)first);
            interleaved.store (first, x);
            packed.store (first, x);
            // The whole-length lines are read before this step's store, so the read shows what was
            // stored earlier, and the two-lane reads must agree with it.
            const auto held = whole.readWholeQuad (first);
            expectLanes (held, whole.readWhole (first, first + 1), whole.readWhole (first + 2, first + 3),
                         "whole-length read", (std::size_t)step);
            whole.store (first, x);
        }
        // All three kinds of lines move on once per step, after every group has been stored.
        interleaved.advance();
        packed.advanceAll();
        whole.advanceAll();
        for (std::size_t i = 0; i < count; ++i)
            for (std::size_t first = 0; first < 8; first += 4)
            {
                // Lane delays come from indices i, i+3, i+7 and i+12, wrapping round the list, so
                // each read mixes delays of different kinds.
                const QuadLanes d (delays[i], delays[(i + 3) % count], delays[(i + 7) % count],
                                   delays[(i + 12) % count]);
                expectLanes (interleaved.readQuad (d, first), interleaved.readLanes (d.low(), first, first + 1),
                             interleaved.readLanes (d.high(), first + 2, first + 3), "interleaved read", i);
                expectLanes (packed.readQuad (d, first), packed.readLanes (d.low(), first, first + 1),
                             packed.readLanes (d.high(), first + 2, first + 3), "packed read", i);
                // FAIL ends the test at the first failing group and adds the step and group that
                // the per-lane messages don't carry.
                if (HasFailure())
                    FAIL() << "step " << step << ", lines from " << first;
            }
    }
}
