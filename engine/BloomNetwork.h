#pragma once

#include "engine/ChangeDetector.h"
#include "engine/StereoSample.h"
#include "engine/Voicing.h"

#include <array>
#include <cstddef>
#include <vector>

namespace veltrane::engine
{
// Four slowly modulated delay lines (43.7 to 149.3 ms) recirculating through a sign
// matrix, so each echo grows a swelling, chorused halo. With bloomGate at or below 0 the
// network outputs silence and its lines hold their content until the gate opens again.
class BloomNetwork
{
public:
    static constexpr int lineCount = 4;
    // Spare samples above the base delay that the modulation may reach.
    static constexpr int modulationRoom = 164;

    void prepare (double sampleRate);
    void reset() noexcept;

    StereoSample process (double inL, double inR, const Voicing& voicing) noexcept;

    int baseDelay (int line) const noexcept { return lines[(std::size_t)line].baseDelay; }
    int lineLength (int line) const noexcept { return static_cast<int> (lines[(std::size_t)line].buffer.size()); }

private:
    struct Line
    {
        std::vector<double> buffer;
        int position = 0;
        int baseDelay = 2;
        double phase = 0.0;          // LFO phase in radians, 0..2pi
        double phaseIncrement = 0.0; // radians per sample
        double read = 0.0;           // read smoothing state
        double tone = 0.0;           // write tone state
    };

    std::array<Line, lineCount> lines;
    ChangeDetector<1> sideInputs;
    double outputNorm = 1.0;
};
} // namespace veltrane::engine
