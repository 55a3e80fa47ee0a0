#pragma once

#include "engine/ChangeDetector.h"
#include "engine/EpicGrains.h"
#include "engine/StereoSample.h"

#include <array>
#include <cstddef>
#include <vector>

namespace veltrane::engine
{
// The epic engine: an eight-line feedback delay network with modulated reads, an allpass
// in every line, Hadamard mixing and tanh-limited recirculation, plus a grain stage that
// feeds a faint held component back in. Its decay follows the tail and the delay type.
class EpicNetwork
{
public:
    static constexpr int lineCount = 8;

    void prepare (double sampleRate);
    void reset() noexcept;

    // amount 0..1 (acts as at most 0.8), tail 0..1, type the smoothed type position 0..3.
    StereoSample process (double inL, double inR, double amount, double tail, double type) noexcept;

    int nominalLength (int line) const noexcept { return lines[(std::size_t)line].nominalLength; }
    double lineGain (int line, double amount, double tail, double type) noexcept;

private:
    struct Line
    {
        std::vector<double> buffer;
        int position = 0;
        int nominalLength = 5; // samples
        std::vector<double> allpass;
        int allpassPosition = 0;
        double smoothed = 0.0;
    };

    // Everything that depends only on the amount, tail and type (and the sample rate).
    struct Settings
    {
        double d = 0.0;
        double depth = 0.0;
        double drive = 1.0;
        double allpassCoef = 0.54;
        double smoothing = 0.0;
        double grainFeed = 0.0; // 0.002 d
        double grainLevel = 0.0;
        double outputLevel = 0.0;
        std::array<double, lineCount> readLength{};
        std::array<double, lineCount> gain{};
    };

    void updateSettings (double amount, double tail, double type) noexcept;

    std::array<Line, lineCount> lines;
    // LFO phases in cycles, side by side so all eight sines are worked out in one vector loop.
    std::array<double, lineCount> phases{};
    EpicGrains grains;
    double sampleRate = 0.0;
    double phaseStep = 0.0; // cycles per sample of the 0.5 Hz LFOs

    Settings settings;
    ChangeDetector<3> settingsInputs;
};
} // namespace veltrane::engine
