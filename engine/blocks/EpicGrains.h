#pragma once

#include "engine/lanes/SteppedSines.h"
#include "engine/lanes/StereoLanes.h"
#include "engine/lines/DelayLines.h"

#include <cstdint>

namespace veltrane::engine
{
// The epic engine's grain stage: per channel, two sine-weighted windows half a window
// apart, each holding the sample that was newest when it began. The result is a stepped,
// smoothed sample-and-hold trace of its input, refreshed every half window.
class EpicGrains
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;

    // Both channels of one sample; an unprepared stage returns x unchanged.
    StereoLanes smearGrains (StereoLanes x) noexcept;

    // Moves the write position and window phases on by `frames` frames of silence; whether
    // anything held is above `level`.
    void advanceSilently (std::int64_t frames) noexcept;
    bool holdsAbove (double level) const noexcept;

    double windowLength() const noexcept { return window; }

private:
    // The channels advance in step, so they share the write position and window phases
    // and read the same places of their own lines.
    InterpolatedPair lines;
    double phaseA = 0.0; // window phases in cycles, 0..1
    double phaseB = 0.5;
    SteppedSines<StereoLanes> windowSines; // of half the phases, in cycles
    StereoLanes smoothed;
    double smoothing = 0.22; // the trace's one-pole coefficient at this rate

    double window = 256.0; // samples
    double phaseStep = 1.0 / 256.0;
};
} // namespace veltrane::engine
