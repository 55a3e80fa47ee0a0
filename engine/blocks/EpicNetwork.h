#pragma once

#include "engine/blocks/EpicGrains.h"
#include "engine/lanes/QuadLanes.h"
#include "engine/lanes/SteppedSines.h"
#include "engine/lanes/StereoLanes.h"
#include "engine/lines/DelayLines.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace veltrane::engine
{
// The epic engine: an eight-line feedback delay network with modulated reads, an allpass
// in every line, Hadamard mixing and tanh-limited recirculation, plus a grain stage that
// feeds a faint held component back in. Its decay follows the tail and the delay type.
class EpicNetwork
{
public:
    static constexpr int lineCount = 8;
    // The longest reverberation time (60 dB of decay) the network may have, in seconds, with
    // the drive's small-signal gain counted.
    static constexpr double longestReverberationSeconds = 24.0;

    void prepare (double sampleRate);
    void reset() noexcept;

    // amount 0..1 (acts as at most 0.8), tail 0..1, type the smoothed type position 0..3; the
    // loop calls it whenever they move, and the network works out what depends on them.
    void setControls (double amount, double tail, double type) noexcept;

    // One sample with the controls last set. The input's left lane feeds lines 0 to 3, its
    // right lane lines 4 to 7.
    StereoLanes process (StereoLanes input) noexcept;

    // Runs the lines, LFOs and grain stage on by `frames` frames of silence, as process would
    // with the controls last set; whether anything held is above `level`.
    void advanceSilently (std::int64_t frames) noexcept;
    bool holdsAbove (double level) const noexcept;

    int nominalLength (int line) const noexcept;
    double lineGain (int line, double amount, double tail, double type) noexcept;

private:
    // The lines run in two groups of four as the lanes of one value: lines 0 to 3, fed by the
    // left input and heard on the left, and lines 4 to 7 on the right.
    static constexpr int groupCount = 2;

    // Everything that depends only on the amount, tail and type (and the sample rate).
    struct Settings
    {
        double amount = 0.0; // the amount as it acts, 0..0.8
        double depth = 0.0;
        double drive = 1.0;
        double allpassCoef = 0.54;
        double smoothing = 0.0;
        double grainFeed = 0.0; // 0.002 amount
        double grainLevel = 0.0;
        double outputLevel = 0.0;
        std::array<double, lineCount> readLength{};
        std::array<double, lineCount> gain{};
    };

    void updateSettings (double amount, double tail, double type) noexcept;
    // Lowers every line's gain alike when the loop, with `loopLogGain` the sum of the lines'
    // small-signal gains per pass as natural logarithms, would ring longer than it may.
    void limitReverberation (double loopLogGain) noexcept;
    // The Hadamard mix of the eight smoothed line outputs; inline, as a call would pass the
    // groups through memory.
    [[gnu::always_inline]] static inline std::array<QuadLanes, groupCount>
    mixLines (const std::array<QuadLanes, groupCount>& lineOutputs) noexcept;

    // Every line has the same length, so they lie side by side and share one write position.
    InterpolatedLines<lineCount> lines;
    // Every line's allpass delay.
    PackedWholeLines<lineCount> allpasses;
    std::array<QuadLanes, groupCount> smoothed{};
    // Line 0's LFO phase in cycles (0..1); every other line's LFO is a fixed quarter-cycle
    // multiple away from it.
    double lfoPhase = 0.0;
    SteppedSines<StereoLanes> lfo; // the sine and cosine of lfoPhase
    EpicGrains grains;
    double sampleRate = 0.0;
    double phaseStep = 0.0; // cycles per sample of the 0.5 Hz LFOs

    // Each line's nominal length in samples (at least 5), side by side so the settings' loop
    // over them compiles to vector code.
    std::array<double, lineCount> nominalSamples{};
    std::array<double, lineCount> nominalSeconds{}; // the same in seconds
    double totalNominalSeconds = 0.0;
    Settings settings;
    bool active = false; // prepared, with an amount that acts
};
} // namespace veltrane::engine
