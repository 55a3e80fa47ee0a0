#pragma once

#include "engine/ChangeDetector.h"
#include "engine/StereoSample.h"
#include "engine/Voicing.h"

#include <array>
#include <cstddef>
#include <vector>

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

    StereoSample process (double inL, double inR, const Voicing& voicing) noexcept;

    int bufferLength() const noexcept { return static_cast<int> (channels[0].buffer.size()); }
    int tapDelay (int channel, int tap) const noexcept
    {
        return channels[(std::size_t)channel].delay[(std::size_t)tap];
    }

private:
    struct Channel
    {
        std::vector<double> buffer;
        int position = 0;
        std::array<int, tapCount> delay{};
        std::array<double, tapCount> smoothing{};
    };

    double tapSum (Channel& channel, double input, double toneCoef, double toneBlend) noexcept;

    std::array<Channel, 2> channels;

    // The mid/side shaping, recomputed only when the spread or the stereo span moves.
    ChangeDetector<3> shapeInputs;
    double midFromSide = 0.0, sideFromSide = 0.0, sideFromMid = 0.0, shapeNorm = 1.0;
};
} // namespace veltrane::engine
