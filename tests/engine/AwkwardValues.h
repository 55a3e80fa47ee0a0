#pragma once

// Values that bring out the corners of floating-point helpers (signed zeros, the clamps' edges,
// huge and subnormal magnitudes, infinities and NaN), for the lane forms' bit-for-bit checks.

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace veltrane::testing
{
inline constexpr double inf = std::numeric_limits<double>::infinity();
inline const double quietNan = std::numeric_limits<double>::quiet_NaN();

inline const std::vector<double> awkwardValues{0.0,  -0.0,      1.0,      -1.0,   0.25,   -3.999, 4.0,
                                               -4.0, 4.0000001, -4.5,     1e300,  -1e300, 1e-310, -1e-310,
                                               inf,  -inf,      quietNan, 0.5e-3, 2.0,    -7.25};

inline std::uint64_t bitsOf (double x) { return std::bit_cast<std::uint64_t> (x); }
} // namespace veltrane::testing
