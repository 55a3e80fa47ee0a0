#include "engine/blocks/BloomNetwork.h"

#include "engine/lanes/EngineHelpers.h"
#include "engine/lanes/FastMaths.h"
#include "engine/lanes/SilentStretch.h"

#include <cmath>

namespace veltrane::engine
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double baseDelayMs[BloomNetwork::lineCount] = {43.7, 67.1, 103.9, 149.3};
// 2pi times the LFO rates 0.071, 0.089, 0.113 and 0.137 Hz.
constexpr double radiansPerSecond[BloomNetwork::lineCount] = {0.4461061568097506, 0.5592034923389831,
                                                              0.7099999397112933, 0.8607963870836034};
constexpr double startPhase[BloomNetwork::lineCount] = {0.0, 1.5707963267948966, 3.141592653589793, 4.71238898038469};
} // namespace

void BloomNetwork::prepare (double sampleRate)
{
    const auto rate = sampleRate > 0.0 ? sampleRate : 0.0;
    std::array<int, lineCount> lengths{};
    for (int k = 0; k < lineCount; ++k)
    {
        const auto samples = std::ceil (rate * baseDelayMs[k] / 1000.0);
        auto& baseDelay = baseDelays[(std::size_t)k];
        baseDelay = samples > 2.0 ? static_cast<int> (samples) : 2;
        lengths[(std::size_t)k] = baseDelay + modulationRoom;
        phaseIncrements[(std::size_t)k] = rate > 0.0 ? radiansPerSecond[k] / rate : 0.0;
    }
    lines.setLengths (lengths);
    reset();
}

void BloomNetwork::reset() noexcept
{
    lines.clear();
    for (int k = 0; k < lineCount; ++k)
        phases[(std::size_t)k] = startPhase[k];
    readSmoothing.fill (StereoLanes());
    tone.fill (StereoLanes());
}

StereoLanes BloomNetwork::process (StereoLanes in, const Voicing& voicing) noexcept
{
    if (voicing.bloomGate <= 0.0)
        return {};
    return processOpen (in, voicing);
}

StereoLanes BloomNetwork::processOpen (StereoLanes in, const Voicing& voicing) noexcept
{
    // The sines run in a loop of their own, which the compiler turns into vector code.
    alignas (16) double modulation[lineCount];
    for (std::size_t k = 0; k < lineCount; ++k)
        modulation[k] = sineOfCycles (phases[k] * (1.0 / twoPi));

    // r[0] holds lines 0 and 1, r[1] lines 2 and 3.
    std::array<StereoLanes, pairCount> r;
    for (std::size_t p = 0; p < pairCount; ++p)
    {
        const auto delay = StereoLanes (baseDelays[2 * p], baseDelays[2 * p + 1]) +
                           voicing.bloomDepth * (0.5 + 0.5 * StereoLanes::load (&modulation[2 * p]));
        const auto m = lines.readLanes (delay, 2 * p, 2 * p + 1);
        readSmoothing[p] = readSmoothing[p] + (m - readSmoothing[p]) * voicing.bloomReadCoef;
        r[p] = readSmoothing[p];
    }

    // The sign matrix: r0 + r1 beside r0 - r1, then r2 and r3 added or taken off per row.
    const auto r0 = r[0].left(), r1 = r[0].right(), r2 = r[1].left(), r3 = r[1].right();
    const auto firstTwo = StereoLanes (r0) + StereoLanes (r1, -r1);
    const auto matrix = voicing.bloomMatrix;
    const auto input = voicing.bloomInput;
    const std::array<StereoLanes, pairCount> h{
        ((firstTwo + StereoLanes (r2)) + StereoLanes (r3, -r3)) * 0.5 * matrix + input * in,
        // The input's sum beside its difference.
        ((firstTwo - StereoLanes (r2)) + StereoLanes (-r3, r3)) * 0.5 * matrix +
            input * (StereoLanes (1.0, -1.0) * in + swapped (in)) / 2.0,
    };
    for (std::size_t p = 0; p < pairCount; ++p)
    {
        tone[p] = tone[p] + (h[p] - tone[p]) * voicing.bloomToneCoef;
        // Only the gentle saturation bounds these lines (its slope never falls below 0.925).
        const auto written = softSaturate (h[p] + (tone[p] - h[p]) * voicing.bloomToneBlend, 0.25);
        lines.store (2 * p, 2 * p + 1, written);
    }
    lines.advanceAll();
    for (std::size_t k = 0; k < lineCount; ++k)
    {
        phases[k] += phaseIncrements[k];
        if (phases[k] >= twoPi)
            phases[k] -= twoPi;
    }

    const auto output = voicing.bloomOutput;
    const auto side = voicing.bloomSide;
    const auto t = (0.36 * (r0 + r1) + 0.58 * r2) * output;
    const auto s = (0.32 * (r0 - r1) + 0.72 * r3 - 0.08 * r2) * output * side * voicing.stereoSpan;
    return (StereoLanes (t) + StereoLanes (s, -s)) / outputNorm;
}

void BloomNetwork::setControls (const Voicing& voicing) noexcept
{
    const auto side = voicing.bloomSide;
    outputNorm = std::sqrt (0.24 * side * side + 1.0);
}

void BloomNetwork::advanceSilently (std::int64_t frames, const Voicing& voicing) noexcept
{
    if (voicing.bloomGate <= 0.0)
        return;
    lines.advanceBy (frames);
    for (std::size_t k = 0; k < lineCount; ++k)
        phases[k] = advanceSteppedPhase (phases[k], phaseIncrements[k], twoPi, frames);
}

bool BloomNetwork::holdsAbove (double level) const noexcept
{
    return anyLaneAbove (readSmoothing, level) || anyLaneAbove (tone, level) || lines.holdsAbove (level);
}
} // namespace veltrane::engine
