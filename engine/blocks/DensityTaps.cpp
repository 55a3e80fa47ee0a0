/*
 * Makes, per channel, four short echoes from one pair of lines that share a write position. Each
 * tap is read before the input is written, smoothed by a one-pole low-pass and blended with its
 * raw read. The weighted sum is reshaped in mid and side by coefficients from setControls, which
 * must run before processing. prepare sizes the lines and the tap delays, then clears all state
 * through reset.
 */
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
// The weights sum to 0.79.
constexpr double tapWeight[DensityTaps::tapCount] = {0.3, 0.23, 0.16, 0.1};
} // namespace

void DensityTaps::prepare (double sampleRate)
{
    const auto rate = sampleRate > 0.0 ? sampleRate : 0.0;
    // The 130 ms span covers the longest tap of 97 ms; at 48 kHz the length is 6240 + 4 = 6244.
    const auto length = static_cast<int> (std::ceil (0.13 * rate)) + 4;
    lines.setLength (length);
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < tapCount; ++j)
        {
            // At 48 kHz, 17 ms gives 816 samples; each delay is then held to 1..length - 2.
            const auto samples = std::ceil (tapMs[c][j] * rate / 1000.0);
            delay[(std::size_t)j][(std::size_t)c] = lines.limit (static_cast<int> (limit (samples, 1.0, length - 2.0)));
        }
    reset();
}

void DensityTaps::reset() noexcept
{
    lines.clear();
    smoothing.fill (StereoLanes());
}

StereoLanes DensityTaps::tapSums (StereoLanes input, double toneCoef, double toneBlend) noexcept
{
    StereoLanes tap[tapCount];
    for (std::size_t j = 0; j < tapCount; ++j)
    {
        const auto raw = lines.readLanesLimited (delay[j]);
        auto& sm = smoothing[j];
        sm = sm + (raw - sm) * toneCoef;
        tap[j] = raw + (sm - raw) * toneBlend;
    }
    // The write comes after all four reads, so no tap reads the sample being written.
    lines.write (clampSafe (input));
    return tapWeight[0] * tap[0] + tapWeight[1] * tap[1] + tapWeight[2] * tap[2] + tapWeight[3] * tap[3];
}

StereoLanes DensityTaps::processSounding (StereoLanes in, const Voicing& voicing) noexcept
{
    const auto sums = tapSums (in, voicing.tapsToneCoef, voicing.tapsToneBlend);
    const auto sumL = sums.left(), sumR = sums.right();

    const auto mid = (sumL + sumR) / 2.0;
    const auto side = (sumL - sumR) / 2.0;
    // Mid is moved against the side by 0.08 of the spread.
    const auto mid2 = mid - midFromSide * side;
    const auto side2 = sideFromSide * side + sideFromMid * mid;
    const auto n = shapeNorm;
    // When both spread and side are 0, shapeNorm is 1 and the side keeps 0.7 of its level.
    return (StereoLanes (mid2) + StereoLanes (side2, -side2)) / n * voicing.tapsLevel;
}

void DensityTaps::setControls (const Voicing& voicing) noexcept
{
    const auto b = voicing.tapsSpread;
    const auto s = voicing.stereoSpan * voicing.tapsSide;
    midFromSide = 0.08 * b;
    sideFromSide = 0.16 * s + 0.7 + 0.1 * b;
    sideFromMid = 0.06 * b;
    shapeNorm = std::sqrt (0.36 * b * b + 1.0 + 0.18 * s);
}

void DensityTaps::advanceSilently (std::int64_t frames, const Voicing& voicing) noexcept
{
    // Matches process, which writes nothing while tapsLevel is 0 or below.
    if (voicing.tapsLevel > 0.0)
        lines.advanceBy (frames);
}

bool DensityTaps::holdsAbove (double level) const noexcept
{
    return anyLaneAbove (smoothing, level) || lines.holdsAbove (level);
}
} // namespace veltrane::engine
