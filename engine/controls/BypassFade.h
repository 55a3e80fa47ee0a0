#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veltrane::engine
{
// How much of the processed signal is heard while bypass is switched: a raised-cosine fade of
// 5 ms between the input (bypassed) and the processed signal, in either direction. A switch
// during a fade turns it round from where it has got to.
class BypassFade
{
public:
    // Sets the fade's length for the rate and ends any fade at its target.
    void prepare (double sampleRate) noexcept
    {
        length = std::max (1, static_cast<int> (std::round (0.005 * sampleRate)));
        settle();
    }
    // Ends any fade at its target.
    void settle() noexcept { step = bypassed ? 0 : length; }

    void setBypassed (bool on) noexcept { bypassed = on; }
    bool isBypassed() const noexcept { return bypassed; }

    // Bypassed with no fade left: the processing rests and the input passes untouched.
    bool resting() const noexcept { return bypassed && step == 0; }
    bool fading() const noexcept { return step != (bypassed ? 0 : length); }
    // Frames until the fade reaches its target.
    int framesLeft() const noexcept { return bypassed ? step : length - step; }

    // The share of the processed signal for the next frame: every frame of a fade moves one
    // step toward the target first, so the last frame of a fade hears the target alone.
    double next() noexcept
    {
        step += bypassed ? -1 : 1;
        step = std::clamp (step, 0, length);
        return 0.5 - 0.5 * std::cos (std::numbers::pi * static_cast<double> (step) / static_cast<double> (length));
    }

private:
    int length = 1;
    int step = 1; // 0 bypassed, length processed
    bool bypassed = false;
};
} // namespace veltrane::engine
