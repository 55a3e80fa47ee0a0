#include "engine/controls/DelayTime.h"

#include "engine/lanes/EngineHelpers.h"

#include <array>

namespace veltrane::engine
{
namespace
{
// Indexed by the noteDivision choice; the dotted and triplet whole notes and thirty-seconds
// were appended after the original list, so the table is not sorted by length.
constexpr std::array<double, 18> beatsPerDivision{
    4.0,       // 1/1
    2.0,       // 1/2
    3.0,       // 1/2D
    4.0 / 3.0, // 1/2T
    1.0,       // 1/4
    1.5,       // 1/4D
    2.0 / 3.0, // 1/4T
    0.5,       // 1/8
    0.75,      // 1/8D
    1.0 / 3.0, // 1/8T
    0.25,      // 1/16
    0.375,     // 1/16D
    1.0 / 6.0, // 1/16T
    0.125,     // 1/32
    6.0,       // 1/1D
    8.0 / 3.0, // 1/1T
    0.1875,    // 1/32D
    1.0 / 12.0 // 1/32T
};
} // namespace

double noteDivisionBeats (int index) noexcept
{
    const int last = static_cast<int> (beatsPerDivision.size()) - 1;
    return beatsPerDivision[static_cast<size_t> (index < 0 ? 0 : std::min (index, last))];
}

double delayLengthSamples (const EngineParameters& stored, double sr, int lineLength) noexcept
{
    double seconds;
    if (stored.tempoSync)
    {
        const auto bpm = limit (stored.hostBpm, 20.0, 300.0);
        // A note longer than the lines holds at their 8 s, as a free time does.
        seconds = std::min ((60.0 / bpm) * noteDivisionBeats (stored.noteDivision), longestDelaySeconds);
    }
    else
    {
        seconds = limit (static_cast<double> (stored.delayMs) * 0.001, 0.001, longestDelaySeconds);
    }

    const auto samples = seconds * sr;
    if (samples < 1.0)
        return 1.0;
    return std::min (samples, static_cast<double> (std::max (lineLength - 3, 1)));
}
} // namespace veltrane::engine
