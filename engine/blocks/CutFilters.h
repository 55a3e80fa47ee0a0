#pragma once

#include "engine/lanes/SilentStretch.h"
#include "engine/lanes/StereoLanes.h"

#include <array>

namespace veltrane::engine
{
// The low cut (one pole, one zero high-pass) and high cut (one-pole low-pass) that the
// delayed signal meets first in the feedback path, one pair per channel.
class CutFilters
{
public:
    void reset() noexcept { state = {}; }

    // Both channels at once, as the loop runs them.
    StereoLanes process (StereoLanes x, double lowCutCoef, double highCutCoef) noexcept
    {
        return step (state, x, lowCutCoef, highCutCoef);
    }

    bool holdsAbove (double level) const noexcept
    {
        return anyLaneAbove (std::array{state.previousIn, state.highPassOut, state.lowPassOut}, level);
    }

private:
    template <typename Value> struct State
    {
        Value previousIn{}, highPassOut{}, lowPassOut{};
    };

    template <typename Value>
    static Value step (State<Value>& s, Value x, double lowCutCoef, double highCutCoef) noexcept
    {
        const auto h = (x + s.highPassOut - s.previousIn) * lowCutCoef;
        s.previousIn = x;
        s.highPassOut = h;
        s.lowPassOut = s.lowPassOut + (h - s.lowPassOut) * highCutCoef;
        return s.lowPassOut;
    }

    State<StereoLanes> state;
};
} // namespace veltrane::engine
