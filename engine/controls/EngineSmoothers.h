#pragma once

#include "engine/controls/EngineParameters.h"
#include "engine/controls/LinearRamp.h"
#include "engine/controls/SmoothedControls.h"
#include "engine/lanes/QuadLanes.h"

#include <array>

namespace veltrane::engine
{
// The fixed feedback setting shaped into the loop's feedback amount.
double shapeFeedback (double x) noexcept;

// One linear smoother per smoothed value (the parameter table's `smoothing` says which and
// how) between the stored settings and the per-sample loop. Targets are set once per block;
// every smoother advances exactly once per sample.
class EngineSmoothers
{
public:
    // Ramp length 40 ms; values snap to the stored settings without a ramp.
    void prepare (const EngineParameters& stored, double sampleRate) noexcept;
    // Targets equal to the present ones leave settled smoothers settled.
    void setTargets (const EngineParameters& stored, double sampleRate) noexcept;
    // The next next() reports the values as moved even if no ramp moves them: for a caller
    // whose derived values also read settings that are not smoothed.
    void reportNextAsMoved() noexcept { settled = false; }
    // This sample's values; the reference stays valid until the next call. Once every ramp
    // has ended the values are handed out again without touching the smoothers.
    const SmoothedControls& next() noexcept
    {
        movedLast = !settled;
        if (!settled)
            step();
        return ramps.values();
    }
    // `value` as the last next() handed it out and as the next three calls will, unless new
    // targets come first, as the lanes of one value.
    QuadLanes fourFromNow (SmoothedValue value) const noexcept
    {
        const auto later = ramps.template ahead<3> (value.index);
        return {ramps.values().values[value.index], later[0], later[1], later[2]};
    }
    // False when the last next() handed out exactly the values of the one before it: what the
    // loop derives from them can then stay as it is.
    bool moved() const noexcept { return movedLast; }
    // True when no ramp is under way: every value already is (or next() makes it) its target.
    bool resting() const noexcept { return !ramps.underWay(); }

private:
    void step() noexcept;

    // The ramps' values are the last ones handed out; once every ramp has ended they stay put
    // until the next targets arrive.
    LinearRamps<smoothedValueCount, SmoothedControls> ramps;
    bool settled = false;
    bool movedLast = false;
};
} // namespace veltrane::engine
