#pragma once

#include <algorithm>
#include <cmath>

namespace veltrane::engine
{
// Stateless helpers shared by the engine's blocks.

// Guards every value written into a delay line and every output sample: non-finite
// becomes silence, and nothing leaves -4..4.
inline double clampSafe (double x) noexcept
{
    if (!std::isfinite (x))
        return 0.0;
    return x < -4.0 ? -4.0 : std::min (x, 4.0);
}

// lo if x < lo, else the smaller of x and hi (the engine's limiting rule). For lo <= hi, as in
// every use, the larger of lo and min (x, hi) is the same, NaN and signed zeros included, and
// compiles to a min and a max instead of a compare and a branch.
inline double limit (double x, double lo, double hi) noexcept { return std::max (std::min (x, hi), lo); }

inline double limit01 (double x) noexcept { return limit (x, 0.0, 1.0); }

// Smoothstep for values already limited to 0..1.
inline double smoothRamp (double x) noexcept { return x * x * (3.0 - 2.0 * x); }

// The engine's single saturation curve: identity at amount 0, gently compressing at 1,
// unity slope at 0 and never flat.
inline double softSaturate (double x, double amount) noexcept
{
    if (!std::isfinite (x))
        return 0.0;
    const auto am = limit01 (amount);
    // At amount 0 the curve adds a zero carrying the sign of am (which turns -0 into +0);
    // skipping the square root and division gives the same bits.
    if (am == 0.0)
        return x + 0.0 * am;
    const auto d = 1.0 + 0.32 * am;
    const auto s = std::sqrt (1.0 + (x * x) * (0.18 * (d * d)));
    return x + (x / s - x) * (0.3 * am);
}
} // namespace veltrane::engine
