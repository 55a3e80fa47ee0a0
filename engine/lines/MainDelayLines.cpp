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
// The lines hold up to 8 s at the sample rate and 5 spare samples, whatever the block size: the
// loop reads and writes them sample by sample, and the wobble restarts where their write position
// wraps, so a length that followed the block size would make the sound depend on it.
int lineLengthFor (double sr) noexcept { return 5 + static_cast<int> (std::ceil (8.0 * sr)); }
} // namespace

void MainDelayLines::prepare (double sr)
{
    lines.setLength (lineLengthFor (sr));
    fadeLength = std::max (1, static_cast<int> (std::round (0.025 * sr)));
    countdown = 0;
    waiting = false;
    // The steady tap's limit depends on the length.
    settleOn (current);
}

void MainDelayLines::jumpTo (double delaySamples) noexcept
{
    from = to = delaySamples;
    settleOn (delaySamples);
    countdown = 0;
    waiting = false;
}

void MainDelayLines::reset() noexcept
{
    lines.clear();
    countdown = 0;
    waiting = false;
    from = to = current;
}

void MainDelayLines::settleOn (double delay) noexcept
{
    current = delay;
    limitedCurrent = lines.length() > 0 ? lines.limit (delay) : 1.0;
}

void MainDelayLines::moveTo (double t) noexcept
{
    if (!std::isfinite (t))
        return;
    // A change during a crossfade waits for it to end: restarting from anywhere but the blend
    // being heard would step, and automation sends changes far faster than 25 ms apart. Only
    // the latest one waits, and none when the running fade already heads there.
    if (countdown > 0)
    {
        waiting = std::abs (t - to) > 2.0;
        waitingTap = t;
        return;
    }
    if (std::abs (t - to) > 2.0)
        startCrossfade (t);
}

void MainDelayLines::startCrossfade (double target) noexcept
{
    from = current;
    to = target;
    countdown = fadeLength;
    waiting = false;
}

void MainDelayLines::endCrossfade() noexcept
{
    from = to;
    settleOn (to);
    if (waiting)
        startCrossfade (waitingTap);
}

StereoLanes MainDelayLines::readCrossfading (int linesRead) noexcept
{
    // Unread sides are 0 in both reads, and so in the blend.
    const auto a = readLimited (lines.limit (from), linesRead);
    const auto wet = a + (readLimited (lines.limit (to), linesRead) - a) * fadeProgress();
    if (--countdown == 0)
        endCrossfade();
    return wet;
}

void MainDelayLines::advanceSilently (std::int64_t count, std::int64_t clearing) noexcept
{
    // Crossfades run one after the other: a waiting change starts when the running one ends.
    for (auto left = count; countdown > 0 && left > 0;)
    {
        const auto step = std::min<std::int64_t> (left, countdown);
        countdown -= static_cast<int> (step);
        left -= step;
        if (countdown == 0)
            endCrossfade();
    }
    lines.advanceBy (count, clearing);
}

int MainDelayLines::readSpan() const noexcept
{
    if (lines.length() <= 0)
        return 0;
    // A read `delay` behind interpolates between the slots floor and ceil of it behind.
    // A waiting change is read within the next crossfade.
    const auto farthest =
        std::max ({limitedCurrent, lines.limit (from), lines.limit (to), waiting ? lines.limit (waitingTap) : 0.0});
    return std::min (static_cast<int> (std::ceil (farthest)) + 2, lines.length());
}

bool MainDelayLines::recentWritesAbove (double level, int span) const noexcept
{
    return lines.recentWritesAbove (level, span);
}
} // namespace veltrane::engine
