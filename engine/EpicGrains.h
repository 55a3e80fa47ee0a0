#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace veltrane::engine
{
// The epic engine's grain stage: per channel, two sine-weighted windows half a window
// apart, each holding the sample that was newest when it began. The result is a stepped,
// smoothed sample-and-hold trace of its input, refreshed every half window.
class EpicGrains
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;

    // channel 0 or 1; any other channel, or an unprepared stage, returns x unchanged.
    double smearGrains (int channel, double x) noexcept;

    double windowLength() const noexcept { return window; }

private:
    struct Channel
    {
        std::vector<double> buffer;
        int writePosition = 0;
        double phaseA = 0.0; // window phases in cycles, 0..1
        double phaseB = 0.5;
        double smoothed = 0.0;
    };

    double readAt (const Channel& channel, double position) const noexcept;

    std::array<Channel, 2> channels;
    double window = 256.0; // samples
    double phaseStep = 1.0 / 256.0;

    // Both channels advance their phases in step, so the window sines of one serve the other.
    double sinePhaseA = 0.0, sinePhaseB = 0.0;
    double sineA = 0.0, sineB = 0.0;
};
} // namespace veltrane::engine
