#pragma once

#include "engine/lanes/SilentStretch.h"
#include "engine/lanes/StereoLanes.h"

#include <cmath>
#include <cstdint>

namespace veltrane::engine
{
// Follows the input's peak level (5 ms attack, 180 ms release) so the wet signal can be
// pulled under the input.
class DuckingEnvelope
{
public:
    void prepare (double sr) noexcept
    {
        attack = StereoLanes (std::exp (-1.0 / (0.005 * sr)));
        release = StereoLanes (std::exp (-1.0 / (0.18 * sr)));
        silentRelease.setCoefficient (release.left());
    }

    void reset() noexcept { envelope = {}; }

    // The envelope after this frame, in both lanes. A non-finite input sample counts as
    // silence, so one bad sample cannot stick the envelope (and with it the wet signal) at a
    // non-finite value. The louder side's level, capped at 4, is what the envelope follows:
    // whether it attacks or releases is a per-lane choice, not a branch, since on noise it
    // changes from one sample to the next.
    StereoLanes process (StereoLanes dry) noexcept
    {
        const auto level = select (finiteMask (dry), absOf (dry), StereoLanes());
        const auto peak = minOf (maxOf (level, swapped (level)), StereoLanes (4.0));
        const auto coefficient = select (lessThan (envelope, peak), attack, release);
        envelope = limit (peak + (envelope - peak) * coefficient, 0.0, 1.25);
        return envelope;
    }

    // The envelope after `frames` frames of silence: each one multiplies it by the release.
    void advanceSilently (std::int64_t frames) noexcept
    {
        envelope = envelope * StereoLanes (silentRelease.over (frames));
    }

private:
    StereoLanes envelope; // the same value in both lanes
    StereoLanes attack, release;
    SilentDecay silentRelease;
};
} // namespace veltrane::engine
