#include "engine/blocks/EpicNetwork.h"

#include "engine/controls/ControlLimits.h"
#include "engine/controls/RateMatching.h"
#include "engine/lanes/EngineHelpers.h"
#include "engine/lanes/FastMaths.h"
#include "engine/lanes/SilentStretch.h"

#include <cmath>
#include <numbers>

namespace veltrane::engine
{
namespace
{
constexpr double lineMs[EpicNetwork::lineCount] = {37.3, 47.9, 61.3, 79.7, 97.1, 113.3, 131.9, 151.1};
// Fixed sample counts, the same at every sample rate.
constexpr int allpassLength[EpicNetwork::lineCount] = {223, 281, 353, 401, 467, 521, 607, 683};
constexpr double invSqrt8 = 0.3535533905932738;
// Limits of the read stretch and of the modulation depth in samples.
constexpr double maximumStretch = 1.34;
constexpr double maximumDepth = 96.0;
// Every line's gain stays at most 0.9985 (as a natural logarithm here).
const double logGainCeiling = std::log (0.9985);

// x - floor (x) for x >= 0. A phase passes 1 once a cycle, so the floor (a library call on
// the x86-64 baseline) is left for then; below 1 its result would be x itself.
double fraction (double x) noexcept { return x < 1.0 ? x : x - std::floor (x); }

// The amount as the network hears it: 0..1 acts as at most 0.8.
double actingAmount (double amount) noexcept { return limit (amount * 100.0, 0.0, 80.0) * 0.01; }

// y0 - y1 + y2 - y3 of a group's lanes.
double alternatingSum (QuadLanes y) noexcept
{
    const auto pairs = y.low() + y.high();
    return pairs.left() - pairs.right();
}
} // namespace

void EpicNetwork::prepare (double newSampleRate)
{
    sampleRate = std::isfinite (newSampleRate) && newSampleRate > 0.0 ? newSampleRate : 0.0;
    active = false; // the settings depend on the rate: setControls works them out again
    lines.setLength (static_cast<int> (std::ceil (0.6 * sampleRate)) + 100);
    std::array<int, lineCount> allpassLengths{};
    for (std::size_t i = 0; i < lineCount; ++i)
    {
        allpassLengths[i] = allpassLength[i];
        const auto nominal = std::max (static_cast<int> (std::ceil (lineMs[i] * sampleRate / 1000.0)), 5);
        nominalSamples[i] = static_cast<double> (nominal);
        nominalSeconds[i] = sampleRate > 0.0 ? nominalSamples[i] / sampleRate : 0.0;
    }
    totalNominalSeconds = 0.0;
    for (auto lineSeconds : nominalSeconds)
        totalNominalSeconds += lineSeconds;
    allpasses.setLengths (allpassLengths);
    phaseStep = sampleRate > 0.0 ? 0.5 / sampleRate : 0.0;
    lfo.setSteps ({phaseStep, phaseStep});
    grains.prepare (sampleRate);
    reset();
}

void EpicNetwork::reset() noexcept
{
    lines.clear();
    allpasses.clear();
    lfoPhase = 0.0;
    lfo.restart();
    smoothed.fill (QuadLanes());
    grains.reset();
}

void EpicNetwork::setControls (double amount, double tail, double type) noexcept
{
    // Settings worked out from a non-finite tail or type would not be finite either, and the
    // allpasses rely on finite settings (the loop's smoothed controls always are).
    active = actingAmount (amount) > 0.0001 && sampleRate > 0.0 && std::isfinite (tail) && std::isfinite (type);
    if (active)
        updateSettings (amount, tail, type);
}

void EpicNetwork::updateSettings (double amount, double tail, double type) noexcept
{
    const auto acting = actingAmount (amount);
    const auto cloudWeight = limitValue01 (1.0 - std::abs (type - 2.0));
    const auto gravityWeight = smoothRamp (limitValue01 ((type - 2.1) * (1.0 / (3.0 - 2.1))));
    const auto decay = 2.55 * acting - 3.0;
    const auto seconds =
        (0.4 * acting + 1.0) * limitValue (1.2 * tail + 1.8 + 0.34 * gravityWeight + 0.14 * cloudWeight, 1.6, 3.85);
    const auto stretch =
        limitValue (0.12 * tail + 1.0 + 0.06 * cloudWeight + 0.14 * gravityWeight, 0.92, maximumStretch);

    settings.amount = acting;
    settings.depth = limitValue ((0.32 * acting + 1.0) * 0.00042 * sampleRate, 0.0, maximumDepth);
    settings.drive = 1.0 + 0.08 * acting;
    settings.allpassCoef = limitValue (0.3 * acting + 0.42 + 0.05 * cloudWeight + 0.08 * gravityWeight, 0.36, 0.85);
    settings.smoothing = lowPassAtRate (limitValue (0.04 * tail + 0.72 - 0.08 * acting, 0.18, 0.82), sampleRate);
    settings.grainFeed = 0.002 * acting;
    const auto level = limitValue (0.42 * tail + 0.86, 0.45, 1.45);
    settings.grainLevel = (0.07 * gravityWeight + 0.05) * acting;
    settings.outputLevel = (0.12 * cloudWeight + 0.9 + 0.24 * gravityWeight) * level * acting;
    // The gain uses the nominal length, the reads the stretched one. The gains' powers of 10
    // are exponentials in a loop of their own, which the compiler turns into vector code; the
    // decay per second is worked out once for all of them.
    const auto decayPerSecond = decay / seconds * std::numbers::ln10;
    double loopLogGain = 0.0; // the sum of every line's small-signal gain per pass, as a logarithm
    for (std::size_t line = 0; line < lineCount; ++line)
    {
        settings.readLength[line] = nominalSamples[line] * stretch;
        settings.gain[line] = std::min (fastExp (nominalSeconds[line] * decayPerSecond), 0.9985);
        loopLogGain += std::min (nominalSeconds[line] * decayPerSecond, logGainCeiling);
    }
    limitReverberation (loopLogGain + lineCount * std::log (settings.drive));
}

void EpicNetwork::limitReverberation (double loopLogGain) noexcept
{
    // The drive before the tanh raises every line's small-signal gain above what the decay
    // formula gives it: from an amount of about 0.6 on, the network would ring far longer than
    // its longest intended time, and at the top it never dies away. A pass through the mixing
    // matrix visits every line, so the network loses the mean of the lines' losses per mean
    // length. Where that is too little, every gain loses the same factor; elsewhere nothing
    // changes.
    const auto leastLogGain = -3.0 * std::numbers::ln10 * totalNominalSeconds / longestReverberationSeconds;
    if (loopLogGain <= leastLogGain)
        return;
    const auto factor = std::exp ((leastLogGain - loopLogGain) / lineCount);
    for (auto& gain : settings.gain)
        gain *= factor;
}

int EpicNetwork::nominalLength (int line) const noexcept
{
    return static_cast<int> (nominalSamples[static_cast<std::size_t> (line)]);
}

double EpicNetwork::lineGain (int line, double amount, double tail, double type) noexcept
{
    if (sampleRate <= 0.0)
        return 0.0;
    updateSettings (amount, tail, type);
    return settings.gain[static_cast<std::size_t> (line)];
}

std::array<QuadLanes, EpicNetwork::groupCount>
EpicNetwork::mixLines (const std::array<QuadLanes, groupCount>& lineOutputs) noexcept
{
    // The eight-point Walsh-Hadamard transform: the butterfly between the groups, then the
    // four-point transform within each.
    const auto& y = lineOutputs;
    return {hadamard (y[0] + y[1]) * invSqrt8, hadamard (y[0] - y[1]) * invSqrt8};
}

StereoLanes EpicNetwork::process (StereoLanes input) noexcept
{
    if (!active)
        return {};

    // Line k's LFO starts k / 8 cycles on and adds that offset again when read, so it runs
    // 2k / 8 cycles ahead of line 0: lines k and k + 4 move together, and lines 0 to 3 sit a
    // quarter cycle apart. One phase gives them all: sin, cos, -sin and -cos of it.
    const auto sineAndCosine = lfo.sineOf (StereoLanes (lfoPhase, lfoPhase + 0.25));
    lfoPhase = fraction (lfoPhase + phaseStep);
    lfo.advance();
    const auto sine = sineAndCosine.left(), cosine = sineAndCosine.right();
    const QuadLanes modulation (sine, cosine, -sine, -cosine);

    // The lines' buffer writes could alias the settings, so the ones every line uses are
    // taken into locals once instead of being loaded again for each group.
    const QuadLanes depth (settings.depth), allpassCoef (settings.allpassCoef), smoothing (settings.smoothing);
    for (std::size_t group = 0; group < groupCount; ++group)
    {
        const auto first = 4 * group;
        const auto reach = modulation * depth + QuadLanes::load (&settings.readLength[first]);
        const auto read = lines.readQuad (maxOf (reach, QuadLanes (5.0)), first);

        // The allpass: its delayed value, what it stores, and what it passes on. The lines and
        // allpasses only ever hold clamped, finite values, so these are finite: clampSafe's
        // clamp alone gives its result.
        const auto delayed = allpasses.readWholeQuad (first);
        const auto stored = read - allpassCoef * delayed;
        allpasses.store (first, limit (stored, -4.0, 4.0));
        const auto passed = limit (allpassCoef * stored + delayed, -4.0, 4.0);

        smoothed[group] = smoothed[group] + (passed - smoothed[group]) * smoothing;
    }
    allpasses.advanceAll();
    const auto lineOutputs = smoothed;

    const auto mixed = mixLines (lineOutputs);

    // Lines 0 to 3 feed the left grain stage and hear the left input, lines 4 to 7 the right.
    const auto grainInput = StereoLanes (mixed[0].sum(), mixed[1].sum()) / 4.0;
    const auto held = grains.smearGrains (grainInput);

    // The tanhs run in a loop of their own, which the compiler turns into vector code.
    alignas (32) double written[lineCount];
    for (std::size_t group = 0; group < groupCount; ++group)
    {
        const auto side = static_cast<int> (group);
        ((QuadLanes::load (&settings.gain[4 * group]) * mixed[group] + QuadLanes (0.65 * input.lane (side)) +
          QuadLanes (settings.grainFeed * held.lane (side))) *
         settings.drive)
            .store (&written[4 * group]);
    }
    for (auto& value : written)
        value = fastTanh (value);
    for (std::size_t group = 0; group < groupCount; ++group)
        lines.store (4 * group, clampSafe (QuadLanes::load (&written[4 * group])));
    lines.advance();

    const auto& y = lineOutputs;
    const StereoLanes alternating (alternatingSum (y[0]), alternatingSum (y[1]));
    return clampSafe ((settings.grainLevel * held + 0.55 * alternating) * settings.outputLevel);
}

void EpicNetwork::advanceSilently (std::int64_t frames) noexcept
{
    if (!active)
        return;
    // fraction (phase + step) is the wrapped sum for a phase below 1 and a step below 1.
    const auto startPhase = lfoPhase;
    lfoPhase = advanceSteppedPhase (startPhase, phaseStep, 1.0, frames);
    lfo.skip (frames,
              [this, startPhase] (std::int64_t steps)
              {
                  const auto phase = advanceSteppedPhase (startPhase, phaseStep, 1.0, steps);
                  return StereoLanes (phase, phase + 0.25);
              });
    allpasses.advanceBy (frames);
    lines.advanceBy (frames);
    grains.advanceSilently (frames);
}

bool EpicNetwork::holdsAbove (double level) const noexcept
{
    const std::array<StereoLanes, 4> smoothedLanes{smoothed[0].low(), smoothed[0].high(), smoothed[1].low(),
                                                   smoothed[1].high()};
    return allpasses.holdsAbove (level) || lines.holdsAbove (level) || anyLaneAbove (smoothedLanes, level) ||
           grains.holdsAbove (level);
}
} // namespace veltrane::engine
