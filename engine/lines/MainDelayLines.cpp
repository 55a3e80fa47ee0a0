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
    lines.setLength (lineLengthFor (sr, maximumBlockSize));
    fadeLength = std::max (1, static_cast<int> (std::round (0.025 * sr)));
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
    lines.clear();
    countdown = 0;
    from = to = current;
}

void MainDelayLines::settleOn (double delay) noexcept
{
    current = delay;
    limitedCurrent = lines.length() > 0 ? lines.limit (delay) : 1.0;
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

StereoLanes MainDelayLines::readCrossfading (int linesRead) noexcept
{
    // Unread sides are 0 in both reads, and so in the blend.
    const auto a = readLimited (lines.limit (from), linesRead);
    const auto wet = a + (readLimited (lines.limit (to), linesRead) - a) * fadeProgress();
    if (--countdown == 0)
    {
        from = to;
        settleOn (to);
    }
    return wet;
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
    lines.advanceBy (count, clearing);
}

int MainDelayLines::readSpan() const noexcept
{
    if (lines.length() <= 0)
        return 0;
    // A read `delay` behind interpolates between the slots floor and ceil of it behind.
    const auto farthest = std::max ({limitedCurrent, lines.limit (from), lines.limit (to)});
    return std::min (static_cast<int> (std::ceil (farthest)) + 2, lines.length());
}

bool MainDelayLines::recentWritesAbove (double level, int span) const noexcept
{
    return lines.recentWritesAbove (level, span);
}
} // namespace veltrane::engine
