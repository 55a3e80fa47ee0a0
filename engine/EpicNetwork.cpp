/*
 * Runs eight delay lines whose reads are moved by 0.5 Hz sine LFOs. Each read passes through a
 * fixed-length allpass and a one-pole smoother. The lines are then mixed by an eight-point
 * Hadamard matrix scaled by 1/√8. The averaged first four mixes feed the left grain channel and
 * the last four the right. Each line is rewritten with its decayed mix, its side's input and a
 * little held grain, all driven and tanh-limited. Settings derived from amount, tail and type are
 * cached and rebuilt only when those inputs move.
 */
#include "engine/EpicNetwork.h"

#include "engine/EngineHelpers.h"
#include "engine/FastMaths.h"
#include "engine/ReadBack.h"

#include <cmath>

namespace veltrane::engine
{
namespace
{
// Nominal line lengths. At 48 kHz the first is ceil(37.3 × 48) = 1791 samples.
constexpr double lineMs[EpicNetwork::lineCount] = {37.3, 47.9, 61.3, 79.7, 97.1, 113.3, 131.9, 151.1};
// Fixed sample counts, the same at every sample rate.
constexpr int allpassLength[EpicNetwork::lineCount] = {223, 281, 353, 401, 467, 521, 607, 683};
// 1/√8, which keeps the Hadamard mix from changing the total energy.
constexpr double invSqrt8 = 0.3535533905932738;
// Each line's LFO reads an eighth of a cycle further on than the one before it.
constexpr double phaseOffset[EpicNetwork::lineCount] = {0.0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875};
// Limits of the read stretch and of the modulation depth in samples.
constexpr double maximumStretch = 1.34;
constexpr double maximumDepth = 96.0;

// The fractional part, which keeps the phases in [0, 1).
double fraction (double x) noexcept { return x - std::floor (x); }
} // namespace

void EpicNetwork::prepare (double newSampleRate)
{
    // An invalid rate becomes 0. The network then stays silent: process returns zero and lineGain
    // returns 0.
    sampleRate = std::isfinite (newSampleRate) && newSampleRate > 0.0 ? newSampleRate : 0.0;
    // Each line holds 0.6 s plus 100 samples, 28900 at 48 kHz. The longest read is about 7253 ×
    // 1.34 + 96 ≈ 9815 samples, which stays inside that.
    const auto lineSize = static_cast<std::size_t> (std::ceil (0.6 * sampleRate)) + 100;
    for (int i = 0; i < lineCount; ++i)
    {
        auto& line = lines[(std::size_t)i];
        line.buffer.assign (lineSize, 0.0);
        line.allpass.assign ((std::size_t)allpassLength[i], 0.0);
        // Each nominal length is at least 5 samples, matching the read floor in process.
        line.nominalLength = std::max (static_cast<int> (std::ceil (lineMs[i] * sampleRate / 1000.0)), 5);
    }
    phaseStep = sampleRate > 0.0 ? 0.5 / sampleRate : 0.0;
    grains.prepare (sampleRate);
    reset();
}

void EpicNetwork::reset() noexcept
{
    for (int i = 0; i < lineCount; ++i)
    {
        auto& line = lines[(std::size_t)i];
        std::fill (line.buffer.begin(), line.buffer.end(), 0.0);
        std::fill (line.allpass.begin(), line.allpass.end(), 0.0);
        line.position = 0;
        line.allpassPosition = 0;
        phases[(std::size_t)i] = phaseOffset[i];
        line.smoothed = 0.0;
    }
    grains.reset();
    // reset restores the default allpass coefficient and invalidates the cache, so the next call
    // rebuilds every setting.
    settings.allpassCoef = 0.54;
    settingsInputs.invalidate();
}

void EpicNetwork::updateSettings (double amount, double tail, double type) noexcept
{
    // The rebuild is skipped while amount, tail and type repeat their last values.
    if (!settingsInputs.changed ({amount, tail, type}))
        return;

    // The amount is capped at 0.8: an amount of 1 gives d = 0.8.
    const auto d = limit (amount * 100.0, 0.0, 80.0) * 0.01;
    // wC peaks at type 2 and falls to 0 at types 1 and 3. wG rises from 0 at type 2.1 to 1 at type
    // 3 through smoothRamp.
    const auto wC = limit01 (1.0 - std::abs (type - 2.0));
    const auto wG = smoothRamp (limit01 ((type - 2.1) / (3.0 - 2.1)));
    // decay is negative for every allowed d. At d = 0.8 it is −0.96, and at d = 0 it is −3.
    const auto decay = 2.55 * d - 3.0;
    const auto seconds = (0.4 * d + 1.0) * limit (1.2 * tail + 1.8 + 0.34 * wG + 0.14 * wC, 1.6, 3.85);
    const auto stretch = limit (0.12 * tail + 1.0 + 0.06 * wC + 0.14 * wG, 0.92, maximumStretch);

    settings.d = d;
    settings.depth = limit ((0.32 * d + 1.0) * 0.00042 * sampleRate, 0.0, maximumDepth);
    settings.drive = 1.0 + 0.08 * d;
    settings.allpassCoef = limit (0.3 * d + 0.42 + 0.05 * wC + 0.08 * wG, 0.36, 0.85);
    settings.smoothing = limit (0.04 * tail + 0.72 - 0.08 * d, 0.18, 0.82);
    settings.grainFeed = 0.002 * d;
    const auto level = limit (0.42 * tail + 0.86, 0.45, 1.45);
    settings.grainLevel = (0.07 * wG + 0.05) * d;
    settings.outputLevel = (0.12 * wC + 0.9 + 0.24 * wG) * level * d;
    for (int i = 0; i < lineCount; ++i)
    {
        const auto length = static_cast<double> (lines[(std::size_t)i].nominalLength);
        settings.readLength[(std::size_t)i] = length * stretch;
        // The gain uses the nominal length, the reads the stretched one.
        settings.gain[(std::size_t)i] = std::min (std::pow (10.0, (length / sampleRate) * decay / seconds), 0.9985);
    }
}

double EpicNetwork::lineGain (int line, double amount, double tail, double type) noexcept
{
    // An unprepared network reports 0. Otherwise this call may rebuild the cached settings.
    if (sampleRate <= 0.0)
        return 0.0;
    updateSettings (amount, tail, type);
    return settings.gain[(std::size_t)line];
}

StereoSample EpicNetwork::process (double inL, double inR, double amount, double tail, double type) noexcept
{
    const auto d = limit (amount * 100.0, 0.0, 80.0) * 0.01;
    // Below a d of 0.0001, or while unprepared, the network returns silence and none of its state
    // advances.
    if (!(d > 0.0001) || sampleRate <= 0.0)
        return {};
    updateSettings (amount, tail, type);
    const auto& s = settings;

    // The sines and tanhs run in loops of their own, which the compiler turns into vector code.
    double modulation[lineCount];
    for (std::size_t i = 0; i < lineCount; ++i)
        modulation[i] = sineOfCycles (phaseOffset[i] + phases[i]);
    for (auto& phase : phases)
        phase = fraction (phase + phaseStep);

    double y[lineCount];
    for (int i = 0; i < lineCount; ++i)
    {
        auto& line = lines[(std::size_t)i];
        const auto length = static_cast<int> (line.buffer.size());
        const auto x = modulation[i] * s.depth + s.readLength[(std::size_t)i];
        // The read delay is the stretched length plus the LFO times the depth, floored at 5
        // samples.
        const auto r = readBack (line.buffer.data(), length, line.position, std::max (x, 5.0));

        // The slot holds v from allpassLength samples ago. v = r − g·f is stored in its place, and
        // g·v + f is passed on.
        auto& slot = line.allpass[(std::size_t)line.allpassPosition];
        const auto f = slot;
        const auto v = r - s.allpassCoef * f;
        slot = clampSafe (v);
        if (++line.allpassPosition >= static_cast<int> (line.allpass.size()))
            line.allpassPosition = 0;
        const auto a = clampSafe (s.allpassCoef * v + f);

        // A one-pole low-pass whose coefficient, 0.18 to 0.82, is set by the tail and d.
        line.smoothed = line.smoothed + (a - line.smoothed) * s.smoothing;
        y[i] = line.smoothed;
    }

    // Rows of an eight-point Hadamard matrix. z[0] is the plain sum, and each other row balances
    // signs four and four.
    const double z[lineCount] = {
        (y[0] + y[1] + y[2] + y[3] + y[4] + y[5] + y[6] + y[7]) * invSqrt8,
        (y[0] - y[1] + y[2] - y[3] + y[4] - y[5] + y[6] - y[7]) * invSqrt8,
        (y[0] + y[1] - y[2] - y[3] + y[4] + y[5] - y[6] - y[7]) * invSqrt8,
        (y[0] - y[1] - y[2] + y[3] + y[4] - y[5] - y[6] + y[7]) * invSqrt8,
        (y[0] + y[1] + y[2] + y[3] - y[4] - y[5] - y[6] - y[7]) * invSqrt8,
        (y[0] - y[1] + y[2] - y[3] - y[4] + y[5] - y[6] + y[7]) * invSqrt8,
        (y[0] + y[1] - y[2] - y[3] - y[4] - y[5] + y[6] + y[7]) * invSqrt8,
        (y[0] - y[1] - y[2] + y[3] - y[4] + y[5] + y[6] - y[7]) * invSqrt8,
    };

    const auto sL = grains.smearGrains (0, (z[0] + z[1] + z[2] + z[3]) / 4.0);
    const auto sR = grains.smearGrains (1, (z[4] + z[5] + z[6] + z[7]) / 4.0);

    double written[lineCount];
    for (int j = 0; j < lineCount; ++j)
    {
        const auto input = j < 4 ? inL : inR;
        const auto held = j < 4 ? sL : sR;
        written[j] = (s.gain[(std::size_t)j] * z[j] + 0.65 * input + s.grainFeed * held) * s.drive;
    }
    for (auto& w : written)
        w = fastTanh (w);
    for (int j = 0; j < lineCount; ++j)
    {
        auto& line = lines[(std::size_t)j];
        line.buffer[(std::size_t)line.position] = clampSafe (written[j]);
        if (++line.position >= static_cast<int> (line.buffer.size()))
            line.position = 0;
    }

    // Each side sums its four smoothed lines with alternating signs and adds its grain.
    // outputLevel carries d, so the output fades out as the amount falls.
    return {clampSafe ((s.grainLevel * sL + 0.55 * (y[0] - y[1] + y[2] - y[3])) * s.outputLevel),
            clampSafe ((0.55 * (y[4] - y[5] + y[6] - y[7]) + s.grainLevel * sR) * s.outputLevel)};
}
} // namespace veltrane::engine
