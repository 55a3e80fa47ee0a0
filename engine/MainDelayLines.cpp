#include "engine/MainDelayLines.h"

#include "engine/EngineHelpers.h"
#include "engine/StereoLanes.h"

#include <algorithm>
#include <cmath>

namespace veltrane::engine
{
namespace
{
// The lines hold up to 8 s at the sample rate plus the largest block and 4 spare samples.
int lineLengthFor (double sr, int maximumBlockSize) noexcept
{
    return std::max (maximumBlockSize, 1) + 4 + static_cast<int> (std::ceil (8.0 * sr));
}
} // namespace

void MainDelayLines::prepare (double sr, int maximumBlockSize)
{
    lineLength = lineLengthFor (sr, maximumBlockSize);
    for (auto& line : lines)
        line.assign (static_cast<size_t> (lineLength), 0.0);
    fadeLength = std::max (1, static_cast<int> (std::round (0.025 * sr)));
    writePos = 0;
    countdown = 0;
}

void MainDelayLines::jumpTo (double delaySamples) noexcept
{
    current = from = to = delaySamples;
    countdown = 0;
}

void MainDelayLines::reset() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0);
    writePos = 0;
    countdown = 0;
    from = to = current;
}

double MainDelayLines::fadeProgress() const noexcept
{
    return limit01 (static_cast<double> (fadeLength - countdown) / static_cast<double> (fadeLength));
}

void MainDelayLines::moveTo (double t) noexcept
{
    if (!std::isfinite (t) || std::abs (t - to) <= 2.0)
        return;
    // A change during a crossfade restarts from the single tap reached so far.
    if (countdown > 0)
        current = from + (to - from) * fadeProgress();
    from = current;
    to = t;
    countdown = fadeLength;
}

double MainDelayLines::read (int channel, double x) const noexcept
{
    return channel <= 0 ? readLines (x, 1).left() : readLines (x, 2).right();
}

StereoLanes MainDelayLines::readLines (double x, int linesRead) const noexcept
{
    // Unprepared lines are empty and read as silence.
    if (linesRead < 1 || lineLength <= 4)
        return {};
    if (x < 1.0)
        x = 1.0;
    else if (x > lineLength - 3)
        x = lineLength - 3;

    auto p = writePos - x;
    while (p < 0.0)
        p += lineLength;
    // p is in 0..lineLength, reaching lineLength only when a tiny negative value rounds up
    // on the wrap; compares instead of divisions keep the indices in range.
    auto i0 = static_cast<int> (p);
    const auto f = p - static_cast<double> (i0); // p >= 0, so truncation is its floor
    if (i0 >= lineLength)
        i0 -= lineLength;
    const auto i1 = static_cast<size_t> (i0 + 1 < lineLength ? i0 + 1 : 0);
    const auto j = static_cast<size_t> (i0);
    // Both lines interpolate between the same two slots, so they run as the two lanes.
    const StereoLanes first (lines[0][j], lines[1][j]);
    const auto both = first + (StereoLanes (lines[0][i1], lines[1][i1]) - first) * f;
    return linesRead > 1 ? both : StereoLanes (both.left(), 0.0);
}

StereoLanes MainDelayLines::readWet (int linesRead) noexcept
{
    StereoLanes wet;
    if (countdown < 1)
    {
        wet = readLines (current, linesRead);
    }
    else
    {
        // Unread sides are 0 in both reads, and so in the blend.
        const auto a = readLines (from, linesRead);
        wet = a + (readLines (to, linesRead) - a) * fadeProgress();
    }

    if (countdown >= 1 && --countdown == 0)
        current = from = to;
    return wet;
}

void MainDelayLines::write (StereoLanes sample) noexcept
{
    if (lineLength <= 0)
        return;
    const auto limited = clampSafe (sample);
    lines[0][static_cast<size_t> (writePos)] = limited.left();
    lines[1][static_cast<size_t> (writePos)] = limited.right();
    if (++writePos >= lineLength)
        writePos = 0;
}
} // namespace veltrane::engine
