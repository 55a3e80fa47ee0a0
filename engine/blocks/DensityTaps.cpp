#include "engine/blocks/DensityTaps.h"

#include "engine/lanes/EngineHelpers.h"
#include "engine/lanes/SilentStretch.h"

#include <cmath>

namespace veltrane::engine
{
namespace
{
// Tap times in milliseconds; the right side is offset so the clusters do not coincide.
constexpr double tapMs[2][DensityTaps::tapCount] = {{17.0, 29.0, 47.0, 79.0}, {19.0, 37.0, 61.0, 97.0}};
constexpr double tapWeight[DensityTaps::tapCount] = {0.3, 0.23, 0.16, 0.1};
} // namespace

void DensityTaps::prepare (double sampleRate)
{
    const auto rate = sampleRate > 0.0 ? sampleRate : 0.0;
    length = static_cast<int> (std::ceil (0.13 * rate)) + 4;
    for (int c = 0; c < 2; ++c)
    {
        buffers[(std::size_t)c].assign ((std::size_t)length, 0.0);
        for (int j = 0; j < tapCount; ++j)
        {
            const auto samples = std::ceil (tapMs[c][j] * rate / 1000.0);
            delay[(std::size_t)c][(std::size_t)j] = static_cast<int> (limit (samples, 1.0, length - 2.0));
        }
    }
    reset();
}

void DensityTaps::reset() noexcept
{
    for (auto& buffer : buffers)
        std::fill (buffer.begin(), buffer.end(), 0.0);
    position = 0;
    smoothing.fill (StereoLanes());
}

namespace
{
// The sample `delay` whole samples (already within 1..length - 2) behind the write
// position: what readBack gives for it, as its interpolation fraction is 0 (the buffer holds
// only finite values, so at most the sign of a zero differs).
double readWholeSamples (const double* line, int length, int writePos, int delay) noexcept
{
    const auto i = writePos - delay;
    return line[i < 0 ? i + length : i];
}
} // namespace

StereoLanes DensityTaps::tapSums (StereoLanes input, double toneCoef, double toneBlend) noexcept
{
    StereoLanes tap[tapCount];
    for (std::size_t j = 0; j < tapCount; ++j)
    {
        const StereoLanes raw (readWholeSamples (buffers[0].data(), length, position, delay[0][j]),
                               readWholeSamples (buffers[1].data(), length, position, delay[1][j]));
        auto& sm = smoothing[j];
        sm = sm + (raw - sm) * toneCoef;
        tap[j] = raw + (sm - raw) * toneBlend;
    }
    const auto limited = clampSafe (input);
    buffers[0][(std::size_t)position] = limited.left();
    buffers[1][(std::size_t)position] = limited.right();
    if (++position >= length)
        position = 0;
    return tapWeight[0] * tap[0] + tapWeight[1] * tap[1] + tapWeight[2] * tap[2] + tapWeight[3] * tap[3];
}

StereoLanes DensityTaps::process (StereoLanes in, const Voicing& voicing) noexcept
{
    if (voicing.tapsLevel <= 0.0)
        return {};

    const auto sums = tapSums (in, voicing.tapsToneCoef, voicing.tapsToneBlend);
    const auto sumL = sums.left(), sumR = sums.right();

    if (shapeInputs.changed ({voicing.tapsSpread, voicing.stereoSpan, voicing.tapsSide}))
    {
        const auto b = voicing.tapsSpread;
        const auto s = voicing.stereoSpan * voicing.tapsSide;
        midFromSide = 0.08 * b;
        sideFromSide = 0.16 * s + 0.7 + 0.1 * b;
        sideFromMid = 0.06 * b;
        shapeNorm = std::sqrt (0.36 * b * b + 1.0 + 0.18 * s);
    }
    const auto mid = (sumL + sumR) / 2.0;
    const auto side = (sumL - sumR) / 2.0;
    const auto mid2 = mid - midFromSide * side;
    const auto side2 = sideFromSide * side + sideFromMid * mid;
    const auto n = shapeNorm;
    return (StereoLanes (mid2) + StereoLanes (side2, -side2)) / n * voicing.tapsLevel;
}

void DensityTaps::advanceSilently (std::int64_t frames, const Voicing& voicing) noexcept
{
    if (voicing.tapsLevel > 0.0)
        position = advancePosition (position, length, frames);
}

bool DensityTaps::holdsAbove (double level) const noexcept
{
    return anyLaneAbove (smoothing, level) || anyMagnitudeAbove (buffers[0].data(), buffers[0].size(), level) ||
           anyMagnitudeAbove (buffers[1].data(), buffers[1].size(), level);
}
} // namespace veltrane::engine
