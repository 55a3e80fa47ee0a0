#pragma once

#include "engine/lanes/EngineHelpers.h"
#include "engine/lanes/StereoLanes.h"
#include "engine/lines/DelayLines.h"

#include <cstdint>

namespace veltrane::engine
{
// The read taps of the two main delay lines, which crossfade over 25 ms whenever the delay time
// moves by more than 2 samples. A change that arrives during a crossfade waits for it to end, so
// the taps always move on from what is being heard; only the latest such change is kept. The
// lines themselves are an interleaved pair of the delay-line family, with one write position.
class MainDelayLines
{
public:
    // Sizes both lines for 8 s and a few spare samples, zeroed, and sets the crossfade length
    // to 25 ms.
    void prepare (double sampleRate);
    // Puts every tap on this delay with no crossfade running.
    void jumpTo (double delaySamples) noexcept;
    // Silences the lines and ends any crossfade (a waiting change is dropped); the current tap stays.
    void reset() noexcept;

    int length() const noexcept { return lines.length(); }
    int writePosition() const noexcept { return lines.writePosition(); }

    // Block start: a new delay time more than 2 samples away from the target starts a
    // crossfade, at once or, during one, when it ends.
    void moveTo (double delaySamples) noexcept;

    // This sample's delayed signal for the first `linesRead` lines (0, 1 or 2; unread
    // sides are 0), then advances the crossfade. The steady read is inline: the loop makes it
    // every sample.
    StereoLanes readWet (int linesRead) noexcept
    {
        return countdown < 1 ? readLimited (limitedCurrent, linesRead) : readCrossfading (linesRead);
    }

    // Writes this sample into both lines (left lane, right lane) and advances the write position.
    void write (StereoLanes sample) noexcept
    {
        if (lines.length() > 0)
            lines.write (clampSafe (sample));
    }

    // Where `count` frames of silence leave the write position and a running crossfade, as
    // that many reads and writes of lines that hold nothing above the caller's level would.
    // The first `clearing` slots written over (at most `count`) are set to zero, standing in
    // for the remains the loop would write there over older sound.
    void advanceSilently (std::int64_t count, std::int64_t clearing) noexcept;
    // How far back the reads reach now: the most recent writes they can touch, crossfade included.
    int readSpan() const noexcept;
    // Whether any of the `span` most recent writes of either line is above `level`.
    bool recentWritesAbove (double level, int span) const noexcept;

    double currentTap() const noexcept { return current; }
    bool crossfading() const noexcept { return countdown > 0; }
    // Whether a change waits for the running crossfade to end.
    bool changeWaiting() const noexcept { return waiting; }

private:
    double fadeProgress() const noexcept
    {
        return limit01 (static_cast<double> (fadeLength - countdown) / static_cast<double> (fadeLength));
    }
    // Sets the single tap the reads use outside a crossfade.
    void settleOn (double delay) noexcept;
    void startCrossfade (double target) noexcept;
    // Settles on the crossfade's target and starts the waiting change, if any.
    void endCrossfade() noexcept;
    // The first `linesRead` lines (unread sides are 0) at a delay the lines have limited.
    StereoLanes readLimited (double delay, int linesRead) const noexcept
    {
        // Unprepared lines are empty and read as silence.
        if (linesRead < 1 || lines.length() <= 4)
            return {};
        const auto both = lines.readLimited (delay);
        return linesRead > 1 ? both : StereoLanes (both.left(), 0.0);
    }
    // readWet during a crossfade: both taps, blended.
    StereoLanes readCrossfading (int linesRead) noexcept;

    InterpolatedPair lines;
    int fadeLength = 1;
    int countdown = 0;
    double current = 1.0, from = 1.0, to = 1.0;
    double limitedCurrent = 1.0; // current as the lines limit it, for the steady reads
    bool waiting = false;
    double waitingTap = 1.0;
};
} // namespace veltrane::engine
