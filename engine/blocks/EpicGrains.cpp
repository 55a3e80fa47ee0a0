#include "engine/blocks/EpicGrains.h"

#include "engine/lanes/FastMaths.h"
#include "engine/lanes/SilentStretch.h"

#include <cmath>

namespace veltrane::engine
{
void EpicGrains::prepare (double sampleRate)
{
    const auto samples = 0.04 * sampleRate;
    window = std::isfinite (samples) && samples > 256.0 ? samples : 256.0;
    phaseStep = 1.0 / window;
    length = static_cast<int> (std::ceil (2.0 * window)) + 4;
    for (auto& buffer : buffers)
        buffer.assign ((std::size_t)length, 0.0);
    reset();
}

void EpicGrains::reset() noexcept
{
    for (auto& buffer : buffers)
        std::fill (buffer.begin(), buffer.end(), 0.0);
    writePosition = 0;
    phaseA = 0.0;
    phaseB = 0.5;
    smoothed = StereoLanes();
}

StereoLanes EpicGrains::readAt (double position) const noexcept
{
    const auto size = static_cast<double> (length);
    while (position < 0.0)
        position += size;
    while (position >= size)
        position -= size;
    // 0 <= position < size here, so truncation is its floor.
    auto i0 = static_cast<int> (position);
    const auto whole = static_cast<double> (i0);
    if (i0 >= length)
        i0 -= length;
    const auto i1 = i0 + 1 < length ? i0 + 1 : 0;
    const auto& left = buffers[0];
    const auto& right = buffers[1];
    const StereoLanes first (left[(std::size_t)i0], right[(std::size_t)i0]);
    const StereoLanes second (left[(std::size_t)i1], right[(std::size_t)i1]);
    return first + (second - first) * (position - whole);
}

StereoLanes EpicGrains::smearGrains (StereoLanes x) noexcept
{
    if (length == 0)
        return x;

    const auto limited = clampSafe (x);
    buffers[0][(std::size_t)writePosition] = limited.left();
    buffers[1][(std::size_t)writePosition] = limited.right();
    const auto wp = static_cast<double> (writePosition);
    const auto h = readAt (wp - phaseB * window);
    const auto l = readAt (wp - phaseA * window);

    // Both window sines in a loop of their own, which the compiler turns into one vector evaluation.
    const double halfPhases[2] = {0.5 * phaseA, 0.5 * phaseB};
    double sines[2];
    for (std::size_t k = 0; k < 2; ++k)
        sines[k] = sineOfCycles (halfPhases[k]);
    const auto sineA = sines[0], sineB = sines[1];
    const auto v = (h * sineB + l * sineA) / (sineA + sineB + 1.0e-6);

    phaseA += phaseStep;
    if (phaseA >= 1.0)
        phaseA -= 1.0;
    phaseB += phaseStep;
    if (phaseB >= 1.0)
        phaseB -= 1.0;
    if (++writePosition >= length)
        writePosition = 0;

    smoothed = smoothed + (v - smoothed) * 0.22;
    return clampSafe (smoothed);
}

void EpicGrains::advanceSilently (std::int64_t frames) noexcept
{
    if (length == 0)
        return;
    writePosition = advancePosition (writePosition, length, frames);
    phaseA = advanceSteppedPhase (phaseA, phaseStep, 1.0, frames);
    phaseB = advanceSteppedPhase (phaseB, phaseStep, 1.0, frames);
}

bool EpicGrains::holdsAbove (double level) const noexcept
{
    return anyLaneAbove (std::array{smoothed}, level) ||
           anyMagnitudeAbove (buffers[0].data(), buffers[0].size(), level) ||
           anyMagnitudeAbove (buffers[1].data(), buffers[1].size(), level);
}
} // namespace veltrane::engine
