#pragma once

#include "engine/controls/Voicing.h"
#include "engine/lanes/StereoLanes.h"
#include "engine/lanes/StereoSample.h"
#include "engine/lines/DelayLines.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace veltrane::engine
{
// Four short echoes (17 to 97 ms) of the signal entering it, per channel, so each repeat
// becomes a cluster. With tapsLevel at or below 0 it outputs silence and stands still.
class DensityTaps
{
public:
    static constexpr int tapCount = 4;

    void prepare (double sampleRate);
    void reset() noexcept;

    // The mid/side shaping the taps derive from the voicing; the loop calls it whenever the
    // voicing moves.
    void setControls (const Voicing& voicing) noexcept;

    // Both channels as the lanes of one value, as the loop runs them, with the voicing last
    // given to setControls. Off, it is an inline check and no call.
    StereoLanes process (StereoLanes in, const Voicing& voicing) noexcept
    {
        if (voicing.tapsLevel <= 0.0)
            return {};
        return processSounding (in, voicing);
    }

    // Moves the write position on by `frames` frames of silence, as process would with this
    // voicing; whether anything held is above `level`.
    void advanceSilently (std::int64_t frames, const Voicing& voicing) noexcept;
    bool holdsAbove (double level) const noexcept;

    int bufferLength() const noexcept { return lines.length(); }
    int tapDelay (int channel, int tap) const noexcept { return delay[(std::size_t)tap][(std::size_t)channel]; }

private:
    // process with the taps sounding (tapsLevel above 0).
    StereoLanes processSounding (StereoLanes in, const Voicing& voicing) noexcept;
    // Both channels' weighted tap sums, as lanes; then writes the input.
    StereoLanes tapSums (StereoLanes input, double toneCoef, double toneBlend) noexcept;

    // The channels' lines have one length and one write position; each side has its own
    // tap delays (tap j's left and right side by side), and tap j of both sides is worked out
    // as one two-lane value.
    WholeSamplePair lines;
    std::array<std::array<int, 2>, tapCount> delay{};
    std::array<StereoLanes, tapCount> smoothing{};

    // The mid/side shaping, from setControls.
    double midFromSide = 0.0, sideFromSide = 0.0, sideFromMid = 0.0, shapeNorm = 1.0;
};
} // namespace veltrane::engine
