#pragma once

#include <array>

namespace veltrane::engine
{
// The low cut (one pole, one zero high-pass) and high cut (one-pole low-pass) that the
// delayed signal meets first in the feedback path, one pair per channel.
class CutFilters
{
public:
    void reset() noexcept { states = {}; }

    double process (int channel, double x, double lowCutCoef, double highCutCoef) noexcept
    {
        auto& s = states[channel <= 0 ? 0 : 1];
        const auto h = (x + s.highPassOut - s.previousIn) * lowCutCoef;
        s.previousIn = x;
        s.highPassOut = h;
        s.lowPassOut = s.lowPassOut + (h - s.lowPassOut) * highCutCoef;
        return s.lowPassOut;
    }

private:
    struct State
    {
        double previousIn = 0.0, highPassOut = 0.0, lowPassOut = 0.0;
    };
    std::array<State, 2> states{};
};
} // namespace veltrane::engine
