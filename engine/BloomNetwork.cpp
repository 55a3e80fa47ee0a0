/*
 * A four-line feedback network that adds a slowly modulated, chorused halo. prepare sizes each
 * line from the sample rate and then calls reset, which clears the lines and restores the LFO
 * start phases. For each sample, process reads every line at an LFO-modulated delay and smooths
 * those reads. It then mixes them through a 4×4 sign matrix together with the input, tone-filters
 * and gently saturates the result back into the lines, and returns a stereo pair normalised for
 * the side amount. Every gain and coefficient comes from the Voicing passed in.
 */
#include "engine/BloomNetwork.h"

#include "engine/EngineHelpers.h"
#include "engine/FastMaths.h"
#include "engine/ReadBack.h"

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
// The start phases are a quarter cycle apart, so the four LFOs begin out of step.
constexpr double startPhase[BloomNetwork::lineCount] = {0.0, 1.5707963267948966, 3.141592653589793, 4.71238898038469};
} // namespace

void BloomNetwork::prepare (double sampleRate)
{
    // A zero, negative or NaN rate becomes 0. Each line then has its minimum length of 2 + 164
    // samples and a zero phase increment, so the modulation stays frozen.
    const auto rate = sampleRate > 0.0 ? sampleRate : 0.0;
    for (int k = 0; k < lineCount; ++k)
    {
        auto& line = lines[(std::size_t)k];
        // For example, at 48 kHz the first line needs ceil(48000 × 43.7 / 1000) = ceil(2097.6) =
        // 2098 samples.
        const auto samples = std::ceil (rate * baseDelayMs[k] / 1000.0);
        line.baseDelay = samples > 2.0 ? static_cast<int> (samples) : 2;
        line.buffer.assign ((std::size_t) (line.baseDelay + modulationRoom), 0.0);
        // For example, at 48 kHz the first LFO advances 0.4461 / 48000 ≈ 9.3e-6 radians per
        // sample.
        line.phaseIncrement = rate > 0.0 ? radiansPerSecond[k] / rate : 0.0;
    }
    reset();
}

void BloomNetwork::reset() noexcept
{
    for (int k = 0; k < lineCount; ++k)
    {
        auto& line = lines[(std::size_t)k];
        std::fill (line.buffer.begin(), line.buffer.end(), 0.0);
        line.position = 0;
        line.phase = startPhase[k];
        line.read = 0.0;
        line.tone = 0.0;
    }
}

StereoSample BloomNetwork::process (double inL, double inR, const Voicing& voicing) noexcept
{
    if (voicing.bloomGate <= 0.0)
        return {};

    // The sines run in a loop of their own, which the compiler turns into vector code.
    double modulation[lineCount];
    for (int k = 0; k < lineCount; ++k)
        modulation[k] = sineOfCycles (lines[(std::size_t)k].phase * (1.0 / twoPi));

    double r[lineCount];
    for (int k = 0; k < lineCount; ++k)
    {
        auto& line = lines[(std::size_t)k];
        // At the LFO's peak the delay reaches baseDelay + bloomDepth samples, and at its trough
        // just baseDelay.
        const auto delay = line.baseDelay + voicing.bloomDepth * (0.5 + 0.5 * modulation[k]);
        const auto m = readBack (line.buffer.data(), static_cast<int> (line.buffer.size()), line.position, delay);
        // A one-pole smoother on the read, with bloomReadCoef as its step toward the new value.
        line.read = line.read + (m - line.read) * voicing.bloomReadCoef;
        r[k] = line.read;
    }

    const auto matrix = voicing.bloomMatrix;
    const auto input = voicing.bloomInput;
    // The rows use orthogonal sign patterns with four entries of ±0.5, so each row has unit
    // length. With matrix at 1 the recirculation neither gains nor loses energy. The input feeds
    // left, right, mid and side into the four lines in turn.
    const double h[lineCount] = {
        (r[0] + r[1] + r[2] + r[3]) * 0.5 * matrix + input * inL,
        (r[0] - r[1] + r[2] - r[3]) * 0.5 * matrix + input * inR,
        (r[0] + r[1] - r[2] - r[3]) * 0.5 * matrix + input * (inL + inR) / 2.0,
        (r[0] - r[1] - r[2] + r[3]) * 0.5 * matrix + input * (inL - inR) / 2.0,
    };
    for (int k = 0; k < lineCount; ++k)
    {
        auto& line = lines[(std::size_t)k];
        // A one-pole low-pass runs on each line's write, and bloomToneBlend sets how much of the
        // filtered signal replaces the direct one.
        line.tone = line.tone + (h[k] - line.tone) * voicing.bloomToneCoef;
        // Only the gentle saturation bounds these lines (its slope never falls below 0.925).
        line.buffer[(std::size_t)line.position] =
            softSaturate (h[k] + (line.tone - h[k]) * voicing.bloomToneBlend, 0.25);
        if (++line.position >= static_cast<int> (line.buffer.size()))
            line.position = 0;
        line.phase += line.phaseIncrement;
        // A single subtraction is enough to keep the phase within 0 to 2π, because each increment
        // is far smaller than a full cycle.
        if (line.phase >= twoPi)
            line.phase -= twoPi;
    }

    const auto output = voicing.bloomOutput;
    const auto side = voicing.bloomSide;
    const auto t = (0.36 * (r[0] + r[1]) + 0.58 * r[2]) * output;
    const auto s = (0.32 * (r[0] - r[1]) + 0.72 * r[3] - 0.08 * r[2]) * output * side * voicing.stereoSpan;
    // The square root is recomputed only when side changes. For example, side = 1 gives sqrt(1.24)
    // ≈ 1.114.
    if (sideInputs.changed ({side}))
        outputNorm = std::sqrt (0.24 * side * side + 1.0);
    return {(t + s) / outputNorm, (t - s) / outputNorm};
}
} // namespace veltrane::engine
