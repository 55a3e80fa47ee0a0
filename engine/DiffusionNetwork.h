#pragma once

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

    // channel 0 is left, 1 right; other values are limited to that range.
    double diffuse (int channel, double x, const Voicing& voicing) noexcept;

    int stageLength (int channel, int stage) const noexcept;

private:
    struct Stage
    {
        std::vector<double> buffer;
        int length = 0; // the buffer's size, kept as an int for the per-sample loop
        int position = 0;
        double lowPass = 0.0;
    };

    std::array<std::array<Stage, stagesPerChannel>, 2> stages;
};
} // namespace veltrane::engine
