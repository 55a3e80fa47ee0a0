#include "engine/blocks/BloomNetwork.h"

#include "engine/controls/RateMatching.h"
#include "engine/lanes/EngineHelpers.h"
#include "engine/lanes/FastMaths.h"
#include "engine/lanes/SilentStretch.h"

#include <cmath>
#include <utility>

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
    depthScale = samplesPerReferenceSample (rate);
    const auto room = static_cast<int> (std::ceil (modulationRoom * depthScale));
    std::array<int, lineCount> lengths{};
    for (int k = 0; k < lineCount; ++k)
    {
        const auto samples = std::ceil (rate * baseDelayMs[k] / 1000.0);
        auto& baseDelay = baseDelays[(std::size_t)k];
        baseDelay = samples > 2.0 ? static_cast<int> (samples) : 2;
        baseDelaySamples[(std::size_t)k] = static_cast<double> (baseDelay);
        lengths[(std::size_t)k] = baseDelay + room;
        phaseIncrements[(std::size_t)k] = rate > 0.0 ? radiansPerSecond[k] / rate : 0.0;
    }
    lines.setLengths (lengths);
    std::array<double, lineCount> cyclesPerSample{};
    for (std::size_t k = 0; k < lineCount; ++k)
        cyclesPerSample[k] = phaseIncrements[k] / twoPi;
    lfos.setSteps (cyclesPerSample);
    reset();
}

void BloomNetwork::reset() noexcept
{
    lines.clear();
    for (int k = 0; k < lineCount; ++k)
        phases[(std::size_t)k] = startPhase[k];
    lfos.restart();
    readSmoothing = QuadLanes();
    tone = QuadLanes();
    readsAhead = false;
}

StereoLanes BloomNetwork::process (StereoLanes in, const Voicing& voicing) noexcept
{
    if (voicing.bloomGate <= 0.0)
        return {};
    return processOpen (in, voicing);
}

void BloomNetwork::readAhead (const Voicing& voicing) noexcept
{
    const auto modulation = lfos.sineOf (QuadLanes::load (phases.data()) * (1.0 / twoPi));
    const auto delay =
        QuadLanes::load (baseDelaySamples.data()) + voicing.bloomDepth * depthScale * (0.5 + 0.5 * modulation);
    linesRead = lines.readQuad (delay, 0);
    readsAhead = true;
}

StereoLanes BloomNetwork::processOpen (StereoLanes in, const Voicing& voicing) noexcept
{
    if (!readsAhead)
        readAhead (voicing);
    readSmoothing = readSmoothing + (linesRead - readSmoothing) * voicing.bloomReadCoef;
    const auto r = readSmoothing;

    // The sign matrix is the Hadamard transform of the four reads: r0 + r1 + r2 + r3,
    // r0 - r1 + r2 - r3, r0 + r1 - r2 - r3 and r0 - r1 - r2 + r3. Lines 0 and 1 hear the input,
    // lines 2 and 3 half its sum and half its difference.
    const auto input = voicing.bloomInput;
    const QuadLanes fed (input * in, input * (StereoLanes (1.0, -1.0) * in + swapped (in)) / 2.0);
    const auto h = hadamard (r) * 0.5 * voicing.bloomMatrix + fed;
    tone = tone + (h - tone) * voicing.bloomToneCoef;
    // Only the gentle saturation bounds these lines (its slope never falls below 0.925).
    lines.store (0, softSaturate (h + (tone - h) * voicing.bloomToneBlend, gentleSaturation));
    lines.advanceAll();

    const auto twoPiLanes = QuadLanes (twoPi);
    const auto stepped = QuadLanes::load (phases.data()) + QuadLanes::load (phaseIncrements.data());
    select (lessThan (stepped, twoPiLanes), stepped, stepped - twoPiLanes).store (phases.data());
    lfos.advance();
    // While the voicing moves every sample (automation), a read taken ahead would be discarded:
    // the next sample reads for itself.
    if (std::exchange (voicingMoved, false))
        readsAhead = false;
    else
        readAhead (voicing);

    const auto r0 = r.lane (0), r1 = r.lane (1), r2 = r.lane (2), r3 = r.lane (3);
    const auto output = voicing.bloomOutput;
    const auto side = voicing.bloomSide;
    const auto t = (0.36 * (r0 + r1) + 0.58 * r2) * output;
    const auto s = (0.32 * (r0 - r1) + 0.72 * r3 - 0.08 * r2) * output * side * voicing.stereoSpan;
    return (StereoLanes (t) + StereoLanes (s, -s)) * inverseOutputNorm;
}

void BloomNetwork::setControls (const Voicing& voicing) noexcept
{
    readsAhead = false;
    voicingMoved = true;
    const auto side = voicing.bloomSide;
    // A multiplication on the loop's path instead of a division: the result moves by at most
    // a unit in the last place.
    inverseOutputNorm = 1.0 / std::sqrt (0.24 * side * side + 1.0);
}

void BloomNetwork::advanceSilently (std::int64_t frames, const Voicing& voicing) noexcept
{
    if (voicing.bloomGate <= 0.0)
        return;
    readsAhead = false;
    lines.advanceBy (frames);
    const auto phasesAfter = [this] (std::int64_t steps)
    {
        std::array<double, lineCount> after{};
        for (std::size_t k = 0; k < lineCount; ++k)
            after[k] = advanceSteppedPhase (phases[k], phaseIncrements[k], twoPi, steps);
        return after;
    };
    lfos.skip (frames,
               [&] (std::int64_t steps) { return QuadLanes::load (phasesAfter (steps).data()) * (1.0 / twoPi); });
    phases = phasesAfter (frames);
}

bool BloomNetwork::holdsAbove (double level) const noexcept
{
    return anyLaneAbove (std::array{readSmoothing.low(), readSmoothing.high(), tone.low(), tone.high()}, level) ||
           lines.holdsAbove (level);
}
} // namespace veltrane::engine
