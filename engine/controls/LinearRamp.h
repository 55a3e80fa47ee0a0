#pragma once

namespace veltrane::engine
{
// A value that moves to each new target in a straight line over a fixed number of steps.
// The step is worked out once per target, (target - current) / steps, and added per step;
// the last step lands exactly on the target.
class LinearRamp
{
public:
    // Sets the ramp length in steps and ends any ramp under way at its target.
    void reset (int steps) noexcept
    {
        rampSteps = steps;
        setCurrentAndTarget (target);
    }

    void setCurrentAndTarget (double value) noexcept
    {
        target = current = value;
        remaining = 0;
    }

    // The same target again changes nothing; with a ramp length of 0 the value jumps. Returns
    // whether the target changed.
    bool setTarget (double value) noexcept
    {
        if (value == target)
            return false;
        if (rampSteps <= 0)
        {
            setCurrentAndTarget (value);
            return true;
        }
        target = value;
        remaining = rampSteps;
        step = (target - current) / static_cast<double> (remaining);
        return true;
    }

    double next() noexcept
    {
        if (!isMoving())
            return target;
        --remaining;
        current = isMoving() ? current + step : target;
        return current;
    }

    bool isMoving() const noexcept { return remaining > 0; }

private:
    double current = 0.0;
    double target = 0.0;
    double step = 0.0;
    int remaining = 0;
    int rampSteps = 0;
};
} // namespace veltrane::engine
