#pragma once

#include "engine/lanes/StereoLanes.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace veltrane::engine
{
// What the blocks need to jump over a stretch of silent frames instead of running them one by
// one, and to tell whether what they hold has died away.

// The spacing of the doubles next to x and the power of two that ends their binade, as
// frexp and ldexp give them. Silence skipping asks for them several times a block, so the
// usual case, a positive normal x whose spacing is normal too, reads them from x's bits.
struct Binade
{
    double spacing, end;
};

inline Binade binadeOf (double x) noexcept
{
    const auto powerOfTwo = [] (std::uint64_t biasedExponent)
    {
        const auto bits = biasedExponent << 52;
        double value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    };
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    const auto biasedExponent = bits >> 52; // the sign bit puts a negative x above the range
    if (biasedExponent >= 53 && biasedExponent <= 2045)
        return {powerOfTwo (biasedExponent - 52), powerOfTwo (biasedExponent + 1)};
    int exponent = 0;
    std::frexp (x, &exponent);
    return {std::ldexp (1.0, exponent - 53), std::ldexp (1.0, exponent)};
}

// The phase that `frames` repetitions of
//     phase += step; if (phase >= wrapAt) phase -= wrapAt;
// leave, bit for bit (for 0 <= phase < wrapAt and 0 < step < wrapAt). While the phase stays
// within one binade, every addition rounds the step to the same multiple of that binade's
// spacing, so a run of them is one exact multiplication; only the additions that leave a
// binade or wrap are made one at a time, a few dozen per cycle.
inline double advanceSteppedPhase (double phase, double step, double wrapAt, std::int64_t frames) noexcept
{
    if (!(step > 0.0) || !(phase >= 0.0))
        return phase;
    while (frames > 0)
    {
        const auto next = phase + step;
        // Ties between two grid points round to even, which alternates with the phase's last
        // bit; a step that lands on them, or a phase of 0 (no binade), is run one at a time.
        const auto rounded = next - phase;
        const auto [spacing, binadeEnd] = binadeOf (phase);
        const auto stepInSpacings = step / spacing; // exact: a power of two apart
        const bool tie = stepInSpacings - std::floor (stepInSpacings) == 0.5;
        const auto limit = binadeEnd < wrapAt ? binadeEnd : wrapAt;
        std::int64_t run = 0;
        if (phase > 0.0 && !tie && next < limit && rounded > 0.0)
        {
            // Steps of `rounded` that stay below the limit: phase + k * rounded < limit.
            const auto room = (limit - phase) / spacing; // exact: both on the binade's grid
            const auto stepUnits = rounded / spacing;    // exact, a whole number
            run = static_cast<std::int64_t> ((room - 1.0) / stepUnits);
            run = run < frames ? run : frames;
        }
        if (run > 1)
        {
            phase += static_cast<double> (run) * rounded; // exact: a multiple of the spacing below the limit
            frames -= run;
            continue;
        }
        phase = next >= wrapAt ? next - wrapAt : next;
        --frames;
    }
    return phase;
}

// The factor by which `frames` silent frames scale a value that every frame multiplies by
// `coefficient`: one power of it (within a few rounding steps of the repeated product). The
// stretches a sleeping loop skips are mostly whole blocks of one size, so the last power is
// kept and used again for a stretch of the same length.
class SilentDecay
{
public:
    void setCoefficient (double newCoefficient) noexcept
    {
        coefficient = newCoefficient;
        frames = -1;
    }

    double over (std::int64_t stretch) noexcept
    {
        if (stretch != frames)
        {
            power = std::pow (coefficient, static_cast<double> (stretch));
            frames = stretch;
        }
        return power;
    }

private:
    double coefficient = 1.0, power = 1.0;
    std::int64_t frames = -1; // the stretch `power` is for
};

// Where a circular position of a line `length` long stands `frames` frames on.
inline int advancePosition (int position, int length, std::int64_t frames) noexcept
{
    if (length <= 0)
        return position;
    return static_cast<int> ((static_cast<std::int64_t> (position) + frames % length) % length);
}

// Which of the four floats or two doubles at `samples` are not zeros, as a mask.
inline __m128 soundAt (const float* samples) noexcept
{
    return _mm_cmpneq_ps (_mm_loadu_ps (samples), _mm_setzero_ps());
}

inline __m128 soundAt (const double* samples) noexcept
{
    return _mm_castpd_ps (_mm_cmpneq_pd (_mm_loadu_pd (samples), _mm_setzero_pd()));
}

// How many of the first `count` samples are zeros, as `sample == 0` tells (so a NaN is sound,
// and under denormals-are-zero a denormal is silence). Silent input is scanned every block
// while the loop sleeps, so four vectors of samples are compared at a time.
template <typename Sample> int zerosAtStart (const Sample* samples, int count) noexcept
{
    constexpr int perVector = 16 / sizeof (Sample);
    int i = 0;
    for (; i + 4 * perVector <= count; i += 4 * perVector)
    {
        const auto sound =
            _mm_or_ps (_mm_or_ps (soundAt (samples + i), soundAt (samples + i + perVector)),
                       _mm_or_ps (soundAt (samples + i + 2 * perVector), soundAt (samples + i + 3 * perVector)));
        if (_mm_movemask_ps (sound) != 0)
            break;
    }
    while (i < count && samples[i] == Sample{})
        ++i;
    return i;
}

// Whether any of the values is larger than `level` in magnitude. For what the engine holds,
// which is finite (every write is clamped): a NaN here may go unseen.
inline bool anyMagnitudeAbove (const double* values, std::size_t count, double level) noexcept
{
    // Four two-lane running maxima, so the scan runs at the speed of the loads.
    StereoLanes first, second, third, fourth;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8)
    {
        first = maxOf (first, absOf (StereoLanes::load (values + i)));
        second = maxOf (second, absOf (StereoLanes::load (values + i + 2)));
        third = maxOf (third, absOf (StereoLanes::load (values + i + 4)));
        fourth = maxOf (fourth, absOf (StereoLanes::load (values + i + 6)));
    }
    const auto largest = maxOf (maxOf (first, second), maxOf (third, fourth));
    bool above = !(largest.left() <= level) || !(largest.right() <= level);
    for (; i < count; ++i)
        above = above || !(std::abs (values[i]) <= level);
    return above;
}

// The same for the lanes of some two-lane states.
template <typename States> bool anyLaneAbove (const States& states, double level) noexcept
{
    bool above = false;
    for (const StereoLanes& state : states)
        above |= !(std::abs (state.left()) <= level) || !(std::abs (state.right()) <= level);
    return above;
}
} // namespace veltrane::engine
