#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace veltrane::engine
{
// Follows the input's peak level (5 ms attack, 180 ms release) so the wet signal can be
// pulled under the input.
class DuckingEnvelope
{
public:
    void prepare (double sr) noexcept
    {
        attack = std::exp (-1.0 / (0.005 * sr));
        release = std::exp (-1.0 / (0.18 * sr));
    }

    void reset() noexcept { envelope = 0.0; }

    // A non-finite input sample counts as silence, so one bad sample cannot stick the
    // envelope (and with it the wet signal) at a non-finite value.
    double process (double dryL, double dryR) noexcept
    {
        const auto level = [] (double x) { return std::isfinite (x) ? std::abs (x) : 0.0; };
        auto p = std::max (level (dryL), level (dryR));
        p = std::min (p, 4.0);
        const auto cf = p > envelope ? attack : release;
        envelope = p + (envelope - p) * cf;
        envelope = envelope < 0.0 ? 0.0 : std::min (envelope, 1.25);
        return envelope;
    }

    // The envelope after `frames` frames of silence: each one multiplies it by the release
    // (one power of it here, within a few rounding steps).
    void advanceSilently (std::int64_t frames) noexcept
    {
        envelope *= std::pow (release, static_cast<double> (frames));
    }

private:
    double envelope = 0.0;
    double attack = 0.0, release = 0.0;
};
} // namespace veltrane::engine
