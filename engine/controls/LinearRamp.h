#pragma once

#include "engine/lanes/QuadLanes.h"
#include "engine/lanes/StereoLanes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <type_traits>

namespace veltrane::engine
{
// `count` values, each moving to its own target in a straight line over a fixed number of
// steps. A ramp's step is worked out once per target, (target - current) / steps, and added
// per step; the last step lands exactly on the target. The values lie side by side, one array
// per quantity, so one step moves four ramps at a time (two on what is left).
//
// The ramps share one step counter: a ramp is under way until the counter reaches the step
// at which it ends, so a step compares each ramp's end with the counter instead of counting
// down every ramp's own steps. The counter is a whole number kept as a double (exact far
// beyond any session's length), so it shares the values' lanes.
//
// The current values live in a `Values` whose member `values` is their array, so a holder of
// named values (SmoothedControls) can be handed out as it stands, with no copy per step.
template <std::size_t count> struct RampValues
{
    std::array<double, count> values{};
};

template <std::size_t count, typename Values = RampValues<count>> class LinearRamps
{
public:
    // Sets the ramp length in steps and ends every ramp under way at its target.
    void reset (int steps) noexcept
    {
        rampSteps = steps;
        for (std::size_t i = 0; i < count; ++i)
            setCurrentAndTarget (i, target[i]);
        lastEnd = clock;
    }

    void setCurrentAndTarget (std::size_t i, double value) noexcept
    {
        target[i] = current.values[i] = value;
        end[i] = clock;
    }

    // The same target again changes nothing; with a ramp length of 0 the value jumps. Returns
    // whether the target changed.
    bool setTarget (std::size_t i, double value) noexcept
    {
        if (value == target[i])
            return false;
        if (rampSteps <= 0)
        {
            setCurrentAndTarget (i, value);
            return true;
        }
        target[i] = value;
        end[i] = clock + rampSteps;
        lastEnd = std::max (lastEnd, end[i]);
        step[i] = (target[i] - current.values[i]) / static_cast<double> (rampSteps);
        return true;
    }

    // Moves every ramp under way on by one step (a ramp at rest holds its target, which is its
    // current value). Returns whether any ramp is still under way. Four ramps at a time as the
    // lanes of one value, with no branch: both sides of the choice are worked out and picked
    // per lane.
    bool next() noexcept
    {
        clock += 1.0;
        std::size_t i = 0;
        for (; i + 4 <= count; i += 4)
            advance<QuadLanes> (i);
        for (; i + 2 <= count; i += 2)
            advance<StereoLanes> (i);
        for (; i < count; ++i)
            advance<double> (i);
        return underWay();
    }

    // The values ramp i takes in the next `steps` steps, as next() will give them unless a
    // target changes first.
    template <std::size_t steps> std::array<double, steps> ahead (std::size_t i) const noexcept
    {
        std::array<double, steps> values;
        auto value = current.values[i];
        auto at = clock;
        for (auto& next : values)
        {
            at += 1.0;
            value = at < end[i] ? value + step[i] : target[i];
            next = value;
        }
        return values;
    }

    // Whether any ramp is under way.
    bool underWay() const noexcept { return clock < lastEnd; }

    // Every value as the last step left it.
    const Values& values() const noexcept { return current; }

private:
    // One step of the ramps from `first` on, as many as `Lanes` holds.
    template <typename Lanes> void advance (std::size_t first) noexcept
    {
        auto* values = &current.values[first];
        if constexpr (std::is_same_v<Lanes, double>)
            *values = clock < end[first] ? *values + step[first] : target[first];
        else
            select (lessThan (Lanes (clock), Lanes::load (&end[first])),
                    Lanes::load (values) + Lanes::load (&step[first]), Lanes::load (&target[first]))
                .store (values);
    }

    Values current{};
    std::array<double, count> target{}, step{};
    // The counter's value at which each ramp lands on its target; at or below the counter a
    // ramp is at rest.
    std::array<double, count> end{};
    double clock = 0.0;
    double lastEnd = 0.0; // the latest end of any ramp
    int rampSteps = 0;
};
} // namespace veltrane::engine
