#pragma once

#include "engine/lanes/FastMaths.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace veltrane::engine
{
// cos (2 pi n c) and sin (2 pi n c), c cycles per step: the table entry for n steps past an
// anchor, which the angle addition below reads.
struct StepRotation
{
    double cosine, sine;
};

inline StepRotation stepRotation (int steps, double cyclesPerStep) noexcept
{
    const auto angle = 2.0 * std::numbers::pi * (steps * cyclesPerStep);
    return {std::cos (angle), std::sin (angle)};
}

// The sines of LFO phases (in cycles, one per lane) that each move on by a fixed step every
// sample. Every `span` samples the sine and cosine of the phases are worked out in full (the
// anchor); the samples between take sin (a + n d) = sin a cos (n d) + cos a sin (n d) from the
// anchor and a table of cos (n d) and sin (n d): two multiplications and an addition per
// sample instead of a polynomial. Each value is within a few units in the last place of the
// sine of the phase accumulated step by step, and no error builds up past the next anchor.
//
// The caller gives the current phases to `sineOf` (any number of times per sample) and calls
// `advance` whenever it moves them on by one step. After a jump over silence it calls `skip`,
// which leaves the anchors where stepping would have left them, so the values after the jump
// are bit for bit those of the loop; after moving the phases any other way (a reset) it calls
// `restart`, so the next value is an anchor again.
template <typename Lanes> class SteppedSines
{
public:
    static constexpr int span = 16;

    // The steps per sample in cycles, per lane.
    void setSteps (const std::array<double, sizeof (Lanes) / sizeof (double)>& stepsInCycles) noexcept
    {
        constexpr auto laneCount = sizeof (Lanes) / sizeof (double);
        for (int n = 0; n < span; ++n)
        {
            alignas (alignof (Lanes)) double cosines[laneCount], sines[laneCount];
            for (std::size_t lane = 0; lane < laneCount; ++lane)
            {
                const auto rotation = stepRotation (n, stepsInCycles[lane]);
                cosines[lane] = rotation.cosine;
                sines[lane] = rotation.sine;
            }
            stepCosines[(std::size_t)n] = Lanes::load (cosines);
            stepSines[(std::size_t)n] = Lanes::load (sines);
        }
        restart();
    }

    void restart() noexcept { sinceAnchor = span; }
    void advance() noexcept { ++sinceAnchor; }

    // Moves on by `frames` samples whose phases the caller moved on in closed form, as that
    // many samples of sineOf and advance would. `phasesAfter (t)` gives the phases t steps after
    // the current ones; it is asked for the last anchor those samples would have taken.
    template <typename PhasesAfter> void skip (std::int64_t frames, PhasesAfter&& phasesAfter) noexcept
    {
        if (frames <= 0)
            return;
        // The count at the first skipped sample (0 if it takes an anchor), and after the last.
        const std::int64_t first = sinceAnchor >= span ? 0 : sinceAnchor;
        const auto last = static_cast<int> ((first + frames - 1) % span + 1);
        const auto anchorAt = frames - last; // below 0: no anchor among the skipped samples
        if (anchorAt >= 0 && last < span)
            takeAnchor (phasesAfter (anchorAt));
        sinceAnchor = last;
    }

    Lanes sineOf (Lanes phasesInCycles) noexcept
    {
        if (sinceAnchor >= span)
        {
            takeAnchor (phasesInCycles);
            sinceAnchor = 0;
        }
        const auto n = static_cast<std::size_t> (sinceAnchor);
        return anchorSine * stepCosines[n] + anchorCosine * stepSines[n];
    }

private:
    void takeAnchor (Lanes phasesInCycles) noexcept
    {
        anchorSine = sineOfCycles (phasesInCycles);
        anchorCosine = sineOfCycles (phasesInCycles + 0.25);
    }

    std::array<Lanes, span> stepCosines{}, stepSines{};
    Lanes anchorSine{}, anchorCosine{};
    int sinceAnchor = span;
};

// sin (2 pi position cyclesPerPosition) for whole positions, as a pure function of the
// position: the same angle addition from an anchor at each multiple of 16, so a position
// reached by any route (a wrap, a jump over silence) gives the same value.
class PositionSine
{
public:
    static constexpr int span = 16;

    explicit PositionSine (double cyclesPerPosition) noexcept : cyclesPerStep (cyclesPerPosition)
    {
        for (int n = 0; n < span; ++n)
            stepRotations[(std::size_t)n] = stepRotation (n, cyclesPerStep);
    }

    // For a position of at least 0.
    double at (int position) noexcept
    {
        const auto anchor = position - static_cast<int> (static_cast<unsigned> (position) % span);
        if (anchor != anchorPosition)
        {
            const auto cycles = anchor * cyclesPerStep;
            const auto sineAndCosine = sineOfCycles (StereoLanes (cycles, cycles + 0.25));
            anchorSine = sineAndCosine.left();
            anchorCosine = sineAndCosine.right();
            anchorPosition = anchor;
        }
        const auto& rotation = stepRotations[static_cast<std::size_t> (position - anchor)];
        return anchorSine * rotation.cosine + anchorCosine * rotation.sine;
    }

private:
    double cyclesPerStep;
    std::array<StepRotation, span> stepRotations{};
    int anchorPosition = -1; // none yet: positions are never negative
    double anchorSine = 0.0, anchorCosine = 1.0;
};
} // namespace veltrane::engine
