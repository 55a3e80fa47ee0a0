#pragma once

#include <cmath>

namespace veltrane::engine
{
// Reads a circular line `delay` samples behind its write position, interpolating linearly.
// The delay is held to 1..length - 2 so a read never reaches the sample about to be
// written; a NaN delay reads one sample back.
inline double readBack (const double* line, int length, int writePos, double delay) noexcept
{
    if (length < 2)
        return 0.0;
    const auto longest = static_cast<double> (length - 2);
    if (!(delay >= 1.0))
        delay = 1.0;
    else if (delay > longest)
        delay = longest;
    auto p = static_cast<double> (writePos) - delay;
    if (p < 0.0)
        p += static_cast<double> (length);
    // p lies in 0..length, so truncation is its floor; it reaches length only when a tiny
    // negative p rounds up on the wrap.
    auto i0 = static_cast<int> (p);
    const auto whole = static_cast<double> (i0);
    if (i0 >= length)
        i0 -= length;
    const auto i1 = i0 + 1 < length ? i0 + 1 : 0;
    return line[i0] + (line[i1] - line[i0]) * (p - whole);
}
} // namespace veltrane::engine
