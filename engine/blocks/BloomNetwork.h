#pragma once

#include "engine/controls/Voicing.h"
#include "engine/lanes/QuadLanes.h"
#include "engine/lanes/SteppedSines.h"
#include "engine/lanes/StereoLanes.h"
#include "engine/lanes/StereoSample.h"
#include "engine/lines/DelayLines.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace veltrane::engine
{
// Four slowly modulated delay lines (43.7 to 149.3 ms) recirculating through a sign
// matrix, so each echo grows a swelling, chorused halo. With bloomGate at or below 0 the
// network outputs silence and its lines hold their content until the gate opens again.
class BloomNetwork
{
public:
    static constexpr int lineCount = 4;
    // Spare samples above the base delay that the modulation may reach, at 48 kHz (other rates
    // scale it, as they scale the modulation depth).
    static constexpr int modulationRoom = 164;

    void prepare (double sampleRate);
    void reset() noexcept;

    // What the network derives from the voicing; the loop calls it whenever the voicing moves.
    void setControls (const Voicing& voicing) noexcept;

    // Both channels as the lanes of one value, as the loop runs them, with the voicing last
    // given to setControls.
    StereoLanes process (StereoLanes in, const Voicing& voicing) noexcept;

    // Runs the lines and LFOs on by `frames` frames of silence, as process would with this
    // voicing (they stand still while the gate is closed); whether anything held is above `level`.
    void advanceSilently (std::int64_t frames, const Voicing& voicing) noexcept;
    bool holdsAbove (double level) const noexcept;

    int baseDelay (int line) const noexcept { return baseDelays[(std::size_t)line]; }
    int lineLength (int line) const noexcept { return lines.length ((std::size_t)line); }

private:
    // The four lines run as the lanes of one value; each line has its own length and place in
    // one allocation.
    // One sample with the gate open. Kept out of process so that a closed gate costs only
    // its check, not the open path's register saves.
    [[gnu::noinline]] StereoLanes processOpen (StereoLanes in, const Voicing& voicing) noexcept;
    // The modulated reads of the coming sample, from the LFO phases, the voicing and the lines as
    // they stand.
    void readAhead (const Voicing& voicing) noexcept;

    PackedInterpolatedLines<lineCount> lines;
    std::array<int, lineCount> baseDelays{};
    std::array<double, lineCount> baseDelaySamples{}; // the same as doubles, for the lanes
    double depthScale = 1.0;                          // the voicing's depth is in samples at 48 kHz
    // LFO phases in radians (0..2pi) and their steps per sample, side by side so the four are
    // stepped, and their sines taken, as the lanes of one value.
    std::array<double, lineCount> phases{};
    std::array<double, lineCount> phaseIncrements{};
    SteppedSines<QuadLanes> lfos;                 // the sines of the phases
    const SaturationCurve gentleSaturation{0.25}; // what bounds the lines
    // What readAhead found for the coming sample. The reads reach at least one sample back, so
    // they are taken at the end of the sample before, where nothing waits on them, instead of
    // on the loop's path; anything that moves the phases, the voicing or the lines clears
    // `readsAhead`, and the sample then reads for itself.
    QuadLanes linesRead;
    bool readsAhead = false;
    bool voicingMoved = false;      // setControls came since the last sample
    QuadLanes readSmoothing;        // read smoothing states
    QuadLanes tone;                 // write tone states
    double inverseOutputNorm = 1.0; // from the stereo side amount, in setControls
};
} // namespace veltrane::engine
