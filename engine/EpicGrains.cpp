/*
 * Per channel, stores each input in a ring of about two windows and reads two interpolated points
 * behind the write point. The distance of each read grows by one sample per sample, so each read
 * holds one stored position until its phase wraps. The two reads, half a window out of step, are
 * blended by sine weights of their phases and then smoothed by a one-pole low-pass. Both channels
 * share one cached pair of sines.
 */
#include "engine/EpicGrains.h"

#include "engine/EngineHelpers.h"
#include "engine/FastMaths.h"

#include <cmath>

namespace veltrane::engine
{
void EpicGrains::prepare (double sampleRate)
{
    // The window is 40 ms with a floor of 256 samples. At 48 kHz it is 1920 samples, and the ring
    // is 2 × 1920 + 4 = 3844.
    const auto samples = 0.04 * sampleRate;
    window = std::isfinite (samples) && samples > 256.0 ? samples : 256.0;
    phaseStep = 1.0 / window;
    for (auto& channel : channels)
        channel.buffer.assign ((std::size_t)std::ceil (2.0 * window) + 4, 0.0);
    reset();
}

void EpicGrains::reset() noexcept
{
    for (auto& channel : channels)
    {
        std::fill (channel.buffer.begin(), channel.buffer.end(), 0.0);
        channel.writePosition = 0;
        channel.phaseA = 0.0;
        channel.phaseB = 0.5;
        channel.smoothed = 0.0;
    }
    sinePhaseA = 0.0;
    sinePhaseB = 0.5;
    sineA = sineOfCycles (0.5 * sinePhaseA);
    sineB = sineOfCycles (0.5 * sinePhaseB);
}

double EpicGrains::readAt (const Channel& channel, double position) const noexcept
{
    const auto length = static_cast<int> (channel.buffer.size());
    const auto size = static_cast<double> (length);
    // Reads reach up to one window behind the write point, so the wrap brings them back into the
    // ring.
    while (position < 0.0)
        position += size;
    while (position >= size)
        position -= size;
    // 0 <= position < size here, so truncation is its floor.
    auto i0 = static_cast<int> (position);
    const auto whole = static_cast<double> (i0);
    if (i0 >= length)
        i0 -= length;
    // At the last slot, the interpolation partner wraps to slot 0.
    const auto i1 = i0 + 1 < length ? i0 + 1 : 0;
    return channel.buffer[(std::size_t)i0] +
           (channel.buffer[(std::size_t)i1] - channel.buffer[(std::size_t)i0]) * (position - whole);
}

double EpicGrains::smearGrains (int channel, double x) noexcept
{
    if (channel < 0 || channel > 1)
        return x;
    auto& c = channels[(std::size_t)channel];
    const auto length = static_cast<int> (c.buffer.size());
    if (length == 0)
        return x;

    // The input is written before the reads, so a phase of 0 reads the newest sample.
    c.buffer[(std::size_t)c.writePosition] = clampSafe (x);
    const auto wp = static_cast<double> (c.writePosition);
    const auto h = readAt (c, wp - c.phaseB * window);
    const auto l = readAt (c, wp - c.phaseA * window);

    // The sines are recomputed only when the phases differ from those last used. Both channels
    // step together, so channel 1 reuses channel 0's sines.
    if (c.phaseA != sinePhaseA || c.phaseB != sinePhaseB)
    {
        sinePhaseA = c.phaseA;
        sinePhaseB = c.phaseB;
        sineA = sineOfCycles (0.5 * c.phaseA);
        sineB = sineOfCycles (0.5 * c.phaseB);
    }
    // The 1.0e-6 keeps the divisor from zero if both weights vanish.
    const auto v = (h * sineB + l * sineA) / (sineA + sineB + 1.0e-6);

    c.phaseA += phaseStep;
    if (c.phaseA >= 1.0)
        c.phaseA -= 1.0;
    c.phaseB += phaseStep;
    if (c.phaseB >= 1.0)
        c.phaseB -= 1.0;
    if (++c.writePosition >= length)
        c.writePosition = 0;

    // A one-pole low-pass with coefficient 0.22 rounds off the steps of the held trace.
    c.smoothed = c.smoothed + (v - c.smoothed) * 0.22;
    return clampSafe (c.smoothed);
}
} // namespace veltrane::engine
