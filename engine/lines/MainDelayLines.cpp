#include "engine/lines/MainDelayLines.h"

#include "engine/lanes/EngineHelpers.h"
#include "engine/lanes/SilentStretch.h"
#include "engine/lanes/StereoLanes.h"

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
    frames.assign (2 * static_cast<size_t> (lineLength), 0.0);
    fadeLength = std::max (1, static_cast<int> (std::round (0.025 * sr)));
    writePos = 0;
    countdown = 0;
    // The steady tap's limit depends on the length.
    settleOn (current);
}

void MainDelayLines::jumpTo (double delaySamples) noexcept
{
    from = to = delaySamples;
    settleOn (delaySamples);
    countdown = 0;
}

void MainDelayLines::reset() noexcept
{
    std::fill (frames.begin(), frames.end(), 0.0);
    writePos = 0;
    countdown = 0;
    from = to = current;
}

double MainDelayLines::fadeProgress() const noexcept
{
    return limit01 (static_cast<double> (fadeLength - countdown) / static_cast<double> (fadeLength));
}

double MainDelayLines::limitDelay (double x) const noexcept
{
    if (x < 1.0)
        return 1.0;
    return x > lineLength - 3 ? lineLength - 3 : x;
}

void MainDelayLines::settleOn (double delay) noexcept
{
    current = delay;
    limitedCurrent = limitDelay (delay);
}

void MainDelayLines::moveTo (double t) noexcept
{
    if (!std::isfinite (t) || std::abs (t - to) <= 2.0)
        return;
    // A change during a crossfade restarts from the single tap reached so far.
    if (countdown > 0)
        settleOn (from + (to - from) * fadeProgress());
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
    return readLimited (limitDelay (x), linesRead);
}

// Inline, as are the two below, so that the steady read in readWet makes no call.
inline StereoLanes MainDelayLines::readLimited (double x, int linesRead) const noexcept
{
    // Unprepared lines are empty and read as silence.
    if (linesRead < 1 || lineLength <= 4)
        return {};
    const auto both = readBoth (x);
    return linesRead > 1 ? both : StereoLanes (both.left(), 0.0);
}

inline StereoLanes MainDelayLines::readBoth (double x) const noexcept
{
    // With x in 1..lineLength - 3, p is above -lineLength, so one wrap brings it into range.
    const auto p = writePos - x;
    if (p >= 0.0)
    {
        const auto i0 = static_cast<int> (p); // p >= 0, so truncation is its floor
        return interpolate (i0, p - static_cast<double> (i0));
    }
    const auto wrapped = p + lineLength;
    auto i0 = static_cast<int> (wrapped);
    const auto f = wrapped - static_cast<double> (i0);
    // A tiny negative p can round up to lineLength on the wrap; a compare instead of a
    // division keeps the index in range.
    if (i0 >= lineLength)
        i0 -= lineLength;
    return interpolate (i0, f);
}

inline StereoLanes MainDelayLines::interpolate (int i0, double f) const noexcept
{
    // Both lines interpolate between the same two slots, so they run as the two lanes.
    const auto* first = frames.data() + 2 * static_cast<size_t> (i0);
    const auto* second = i0 + 1 < lineLength ? first + 2 : frames.data();
    const auto older = StereoLanes::load (first);
    return older + (StereoLanes::load (second) - older) * f;
}

StereoLanes MainDelayLines::readWet (int linesRead) noexcept
{
    if (countdown < 1)
        return readLimited (limitedCurrent, linesRead);

    // Unread sides are 0 in both reads, and so in the blend.
    const auto a = readLines (from, linesRead);
    const auto wet = a + (readLines (to, linesRead) - a) * fadeProgress();
    if (--countdown == 0)
    {
        from = to;
        settleOn (to);
    }
    return wet;
}

void MainDelayLines::write (StereoLanes sample) noexcept
{
    if (lineLength <= 0)
        return;
    clampSafe (sample).store (frames.data() + 2 * static_cast<size_t> (writePos));
    if (++writePos >= lineLength)
        writePos = 0;
}

void MainDelayLines::advanceSilently (std::int64_t count, std::int64_t clearing) noexcept
{
    if (countdown > 0)
    {
        if (count >= countdown)
        {
            countdown = 0;
            from = to;
            settleOn (to);
        }
        else
            countdown -= static_cast<int> (count);
    }
    if (lineLength <= 0)
        return;
    for (auto left = std::min (clearing, count); left > 0;)
    {
        const auto run = std::min<std::int64_t> (left, lineLength - writePos);
        std::fill_n (frames.data() + 2 * static_cast<size_t> (writePos), 2 * run, 0.0);
        writePos = advancePosition (writePos, lineLength, run);
        count -= run;
        left -= run;
    }
    writePos = advancePosition (writePos, lineLength, count);
}

int MainDelayLines::readSpan() const noexcept
{
    // A read `delay` behind interpolates between the slots floor and ceil of it behind.
    const auto farthest = std::max ({limitedCurrent, limitDelay (from), limitDelay (to)});
    return std::min (static_cast<int> (std::ceil (farthest)) + 2, lineLength);
}

bool MainDelayLines::recentWritesAbove (double level, int span) const noexcept
{
    span = std::clamp (span, 0, lineLength);
    const auto* data = frames.data();
    const int start = writePos - span;
    if (start >= 0)
        return anyMagnitudeAbove (data + 2 * static_cast<size_t> (start), 2 * static_cast<size_t> (span), level);
    return anyMagnitudeAbove (data, 2 * static_cast<size_t> (writePos), level) ||
           anyMagnitudeAbove (data + 2 * static_cast<size_t> (start + lineLength), 2 * static_cast<size_t> (-start),
                              level);
}
} // namespace veltrane::engine
