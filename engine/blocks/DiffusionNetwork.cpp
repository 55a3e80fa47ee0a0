/*
 * Sizes one delay line per side for each allpass stage from its time in milliseconds plus one
 * sample, with a minimum of 2 samples. prepare then calls reset, which clears the lines and the
 * damping states.
 */
#include "engine/blocks/DiffusionNetwork.h"

#include "engine/lanes/EngineHelpers.h"

#include <algorithm>
#include <cmath>

namespace veltrane::engine
{
namespace
{
// Stage lengths in milliseconds, mutually prime-ish so the echoes do not line up.
constexpr double stageMs[2][DiffusionNetwork::stagesPerChannel] = {{7.1, 11.3, 17.9, 29.7}, {8.3, 13.7, 19.1, 31.1}};
} // namespace

void DiffusionNetwork::prepare (double sampleRate)
{
    std::array<int, lineCount> lengths{};
    for (int side = 0; side < 2; ++side)
        for (std::size_t stage = 0; stage < stagesPerChannel; ++stage)
        {
            // At 48 kHz, 7.1 ms gives ceil(340.8) + 1 = 342 samples.
            const auto samplesPerStage = std::ceil (stageMs[side][stage] * sampleRate / 1000.0) + 1.0;
            lengths[lineOf (side, stage)] =
                std::isfinite (samplesPerStage) && samplesPerStage > 2.0 ? static_cast<int> (samplesPerStage) : 2;
        }
    lines.setLengths (lengths);
    reset();
}

void DiffusionNetwork::reset() noexcept
{
    lines.clear();
    lowPass.fill (StereoLanes());
}

int DiffusionNetwork::stageLength (int channel, int stage) const noexcept
{
    // Channel 0 or below reads the left side's line, anything else the right side's.
    return lines.length (lineOf (channel <= 0 ? 0 : 1, (std::size_t)stage));
}
} // namespace veltrane::engine
