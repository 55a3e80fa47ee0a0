// The LFOs' sines by angle addition: close to the sine of each stepped phase, and a jump over
// silence that leaves every later value exactly where sample-by-sample stepping leaves it.
#include "engine/lanes/SteppedSines.h"
#include "engine/lanes/SilentStretch.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace veltrane::engine;

namespace
{
constexpr double twoPi = 6.283185307179586;

// The bloom's four LFO rates and the epic LFO's, in cycles per sample at 48 kHz, and a fast
// step whose phases wrap every few samples.
const std::array<double, 4> quadSteps{0.071 / 48000.0, 0.089 / 48000.0, 0.113 / 48000.0, 0.37};

struct SteppedPhases
{
    std::array<double, 4> phases{0.0, 0.25, 0.5, 0.75};

    void step()
    {
        for (std::size_t k = 0; k < phases.size(); ++k)
            phases[k] = advanceSteppedPhase (phases[k], quadSteps[k], 1.0, 1);
    }
    QuadLanes lanes() const { return QuadLanes::load (phases.data()); }
};
} // namespace

TEST (SteppedSines, StayWithinAFewUlpsOfTheSineOfEverySteppedPhase)
{
    SteppedSines<QuadLanes> sines;
    sines.setSteps (quadSteps);
    SteppedPhases stepped;
    double worst = 0.0;
    for (int n = 0; n < 200000; ++n)
    {
        const auto values = sines.sineOf (stepped.lanes());
        for (int lane = 0; lane < 4; ++lane)
        {
            const auto phase = stepped.phases[(std::size_t)lane];
            worst = std::max (worst, std::abs (values.lane (lane) - std::sin (twoPi * (phase - std::round (phase)))));
        }
        stepped.step();
        sines.advance();
    }
    // The stepped phases below 1 round by up to half a unit of 2^-53 at each step, which the
    // exact angles of the table do not share: up to a span of them between anchors, times 2 pi.
    // On top, the polynomial's own 5e-16 and the angle addition's roundings.
    const auto phaseRounding = SteppedSines<QuadLanes>::span * std::ldexp (1.0, -54) * twoPi;
    EXPECT_LT (worst, phaseRounding + 1.0e-15);
    EXPECT_GT (worst, 0.0); // the values between anchors do come from the table
}

TEST (SteppedSines, ASkipLeavesEveryLaterValueAsSteppingDoes)
{
    // Skips of every length around the anchor span, from every place in it, and long ones.
    std::vector<std::int64_t> skips{0, 1, 2, 777, 48000};
    for (std::int64_t length = 3; length <= 2 * SteppedSines<QuadLanes>::span + 1; ++length)
        skips.push_back (length);

    for (int lead = 0; lead < SteppedSines<QuadLanes>::span + 2; ++lead)
        for (const auto skip : skips)
        {
            SteppedSines<QuadLanes> loop, jumping;
            loop.setSteps (quadSteps);
            jumping.setSteps (quadSteps);
            SteppedPhases phases;
            for (int n = 0; n < lead; ++n)
            {
                loop.sineOf (phases.lanes());
                jumping.sineOf (phases.lanes());
                phases.step();
                loop.advance();
                jumping.advance();
            }

            const auto start = phases;
            for (std::int64_t n = 0; n < skip; ++n)
            {
                loop.sineOf (phases.lanes());
                phases.step();
                loop.advance();
            }
            jumping.skip (skip,
                          [&start] (std::int64_t steps)
                          {
                              std::array<double, 4> after{};
                              for (std::size_t k = 0; k < after.size(); ++k)
                                  after[k] = advanceSteppedPhase (start.phases[k], quadSteps[k], 1.0, steps);
                              return QuadLanes::load (after.data());
                          });

            for (int n = 0; n < 3 * SteppedSines<QuadLanes>::span; ++n)
            {
                const auto a = loop.sineOf (phases.lanes()), b = jumping.sineOf (phases.lanes());
                for (int lane = 0; lane < 4; ++lane)
                    ASSERT_EQ (a.lane (lane), b.lane (lane))
                        << "lead " << lead << ", skip " << skip << ", sample " << n << ", lane " << lane;
                phases.step();
                loop.advance();
                jumping.advance();
            }
        }
}

TEST (SteppedSines, ARestartTakesTheNextValueFromTheSineItself)
{
    SteppedSines<StereoLanes> sines;
    sines.setSteps ({0.01, 0.02});
    for (int n = 0; n < 5; ++n)
        sines.advance();
    sines.restart();
    const StereoLanes phases (0.3, 0.9);
    const auto value = sines.sineOf (phases);
    const auto exact = sineOfCycles (phases);
    EXPECT_EQ (value.left(), exact.left());
    EXPECT_EQ (value.right(), exact.right());
}

TEST (PositionSine, GivesEachPositionsSineWhicheverWayItIsReached)
{
    // The wobble's rate, over positions as long as the longest main lines.
    constexpr double cyclesPerPosition = 0.0037 / twoPi;
    PositionSine inOrder (cyclesPerPosition), jumping (cyclesPerPosition);
    double worst = 0.0;
    std::uint32_t noise = 99;
    for (int position = 0; position < 600000; ++position)
    {
        const auto value = inOrder.at (position);
        const auto cycles = position * cyclesPerPosition;
        worst = std::max (worst, std::abs (value - std::sin (twoPi * (cycles - std::round (cycles)))));
        // Another instance, sent elsewhere between visits, gives the same bits.
        noise = noise * 1664525u + 1013904223u;
        jumping.at (static_cast<int> (noise % 600000u));
        ASSERT_EQ (jumping.at (position), value) << "position " << position;
    }
    // The anchor's phase and the position's are rounded products apart by up to a unit in the
    // last place of the largest phases (about 350 cycles, a unit of 2^-44), times 2 pi; then
    // the polynomial and the angle addition.
    EXPECT_LT (worst, twoPi * std::ldexp (1.0, -44) + 1.0e-15);
}
