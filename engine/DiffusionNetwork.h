#pragma once

#include "engine/StereoLanes.h"
#include "engine/Voicing.h"

#include <array>
#include <cstddef>
#include <vector>

namespace veltrane::engine
{
// Smears each echo into a short cloud: per channel, four allpass stages in series, each
// with a damping low-pass in its delay path. With diffuseMix 0 the stages still run and
// fill, but the output equals the input.
class DiffusionNetwork
{
public:
    static constexpr int stagesPerChannel = 4;

    // Sizes the stage buffers for the sample rate and clears them.
    void prepare (double sampleRate);
    void reset() noexcept;

    // Both channels at once, as the loop runs them.
    StereoLanes diffuse (StereoLanes x, const Voicing& voicing) noexcept;
    // One channel: 0 is left, 1 right; other values are limited to that range.
    double diffuse (int channel, double x, const Voicing& voicing) noexcept;

    int stageLength (int channel, int stage) const noexcept;

private:
    // The delay of one stage on one side. The sides' lengths differ, so each reads its own
    // slot; the arithmetic of a stage pair runs on both sides at once.
    struct StageLine
    {
        std::vector<double> buffer;
        int length = 0; // the buffer's size, kept as an int for the per-sample loop
        int position = 0;

        // The slot the stage reads and then overwrites this sample.
        double& slot() noexcept { return buffer.data()[position]; }
        void advance() noexcept
        {
            if (++position >= length)
                position = 0;
        }
    };

    std::array<std::array<StageLine, stagesPerChannel>, 2> lines;
    // Each stage pair's damping low-pass states, left and right.
    std::array<StereoLanes, stagesPerChannel> lowPass;
};
} // namespace veltrane::engine
