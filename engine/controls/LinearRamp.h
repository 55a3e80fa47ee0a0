#pragma once

#include "engine/lanes/StereoLanes.h"

#include <array>
#include <cstddef>
#include <type_traits>

namespace veltrane::engine
{
// `count` values, each moving to its own target in a straight line over a fixed number of
// steps. A ramp's step is worked out once per target, (target - current) / steps, and added
// per step; the last step lands exactly on the target. The values lie side by side, one array
// per quantity, so one step moves two ramps at a time.
template <std::size_t count> class LinearRamps
{
public:
    // Sets the ramp length in steps and ends every ramp under way at its target.
    void reset (int steps) noexcept
    {
        rampSteps = steps;
        for (std::size_t i = 0; i < count; ++i)
            setCurrentAndTarget (i, target[i]);
    }

    void setCurrentAndTarget (std::size_t i, double value) noexcept
    {
        target[i] = current[i] = value;
        remaining[i] = 0.0;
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
        remaining[i] = rampSteps;
        step[i] = (target[i] - current[i]) / static_cast<double> (rampSteps);
        return true;
    }

    // Moves every ramp under way on by one step and writes every value (a ramp at rest holds
    // its target, which is its current value). Returns whether any ramp is still under way.
    // Two ramps at a time as the lanes of one value, with no branch: both sides of every
    // choice are worked out and picked per lane.
    bool next (std::array<double, count>& values) noexcept
    {
        bool stillMoving = false;
        std::size_t i = 0;
        for (; i + 2 <= count; i += 2)
        {
            auto now = StereoLanes::load (&current[i]), left = StereoLanes::load (&remaining[i]);
            stillMoving |= advance (now, left, StereoLanes::load (&step[i]), StereoLanes::load (&target[i]));
            now.store (&current[i]);
            now.store (&values[i]);
            left.store (&remaining[i]);
        }
        for (; i < count; ++i)
        {
            stillMoving |= advance (current[i], remaining[i], step[i], target[i]);
            values[i] = current[i];
        }
        return stillMoving;
    }

    bool isMoving (std::size_t i) const noexcept { return remaining[i] > 0.0; }

private:
    // One step of one ramp (double) or two (StereoLanes); whether any is still under way.
    template <typename Value> static bool advance (Value& now, Value& left, Value by, Value towards) noexcept
    {
        const auto moving = lessThan (Value{}, left);
        left = select (moving, left - 1.0, left);
        now = select (moving, select (lessThan (Value{}, left), now + by, towards), now);
        if constexpr (std::is_same_v<Value, double>)
            return 0.0 < left;
        else
            return any (lessThan (Value{}, left));
    }

    std::array<double, count> current{}, target{}, step{};
    // Steps left, 0 at rest: whole numbers kept as doubles, so they share the values' lanes.
    std::array<double, count> remaining{};
    int rampSteps = 0;
};
} // namespace veltrane::engine
