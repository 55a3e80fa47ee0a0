#pragma once

// One-channel forms of the engine's two-lane blocks and reads, for tests that look at one
// channel at a time. The engine itself only ever runs both channels as the lanes of one value.

#include "engine/blocks/CutFilters.h"
#include "engine/blocks/DiffusionNetwork.h"
#include "engine/blocks/HarshnessGuard.h"
#include "engine/lanes/StereoLanes.h"

namespace veltrane::testing
{
using engine::StereoLanes;

// Runs `step` on `x` in the lane of `channel` (0 left, anything above right) and silence in the
// other lane, and returns that channel's output. The blocks keep their lanes apart, and silence
// leaves a lane at rest, so the other channel behaves as if it had not been touched.
template <typename Step> double oneChannel (int channel, double x, Step&& step)
{
    const auto side = channel <= 0 ? 0 : 1;
    return step (side == 0 ? StereoLanes (x, 0.0) : StereoLanes (0.0, x)).lane (side);
}

inline double oneChannel (engine::CutFilters& filters, int channel, double x, double lowCutCoef, double highCutCoef)
{
    return oneChannel (channel, x, [&] (StereoLanes in) { return filters.process (in, lowCutCoef, highCutCoef); });
}

inline double oneChannel (engine::DiffusionNetwork& network, int channel, double x, const engine::Voicing& voicing)
{
    return oneChannel (channel, x, [&] (StereoLanes in) { return network.diffuse (in, voicing); });
}

inline double oneChannel (engine::HarshnessGuard& guard, int channel, double x, const engine::Voicing& voicing,
                          double loopGain)
{
    return oneChannel (channel, x, [&] (StereoLanes in) { return guard.process (in, voicing, loopGain); });
}

// The reference for the delay-line family's interpolated reads: one circular line at a time.
// Reads a circular line `delay` samples behind its write position, interpolating linearly.
// The delay is held to 1..length - 2 so a read never reaches the sample about to be
// written; a NaN delay reads one sample back.
inline double readBack (const double* line, int length, int writePos, double delay) noexcept
{
    if (length < 2)
        return 0.0;
    const auto longest = static_cast<double> (length - 2);
    if (!(delay >= 1.0))
        delay = 1.0;
    else if (delay > longest)
        delay = longest;
    auto p = static_cast<double> (writePos) - delay;
    if (p < 0.0)
        p += static_cast<double> (length);
    // p lies in 0..length, so truncation is its floor; it reaches length only when a tiny
    // negative p rounds up on the wrap.
    auto i0 = static_cast<int> (p);
    const auto whole = static_cast<double> (i0);
    if (i0 >= length)
        i0 -= length;
    const auto i1 = i0 + 1 < length ? i0 + 1 : 0;
    return line[i0] + (line[i1] - line[i0]) * (p - whole);
}
} // namespace veltrane::testing
