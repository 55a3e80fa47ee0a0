#pragma once

#include "engine/lanes/StereoLanes.h"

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

// readBack of two lines, one per lane, each with its own length, write position and delay:
// the same results, with the clamping, wrapping and interpolation worked out on both lanes
// at once. The lines hold at least 3 samples.
inline StereoLanes readBackTwo (const double* first, int firstLength, int firstWritePos, const double* second,
                                int secondLength, int secondWritePos, StereoLanes delay) noexcept
{
    const StereoLanes length (firstLength, secondLength);
    // Above the longest delay reads the longest, below 1 (and NaN) reads 1.
    delay = maxOf (StereoLanes (1.0), minOf (delay, length - 2.0));
    auto p = StereoLanes (firstWritePos, secondWritePos) - delay;
    p = select (lessThan (p, StereoLanes (0.0)), p + length, p);
    int i0[2], i1[2];
#if VELTRANE_STEREO_LANES_SSE2
    // The same steps on both lanes' integers at once: truncate (the floor, as p >= 0), wrap a
    // position that rounded up to the length, and find the next slot.
    const auto lengths = _mm_unpacklo_epi32 (_mm_cvtsi32_si128 (firstLength), _mm_cvtsi32_si128 (secondLength));
    const auto truncated = _mm_cvttpd_epi32 (p.sse());
    const StereoLanes whole = StereoLanes::fromSse (_mm_cvtepi32_pd (truncated));
    const auto wrapped = _mm_sub_epi32 (truncated, _mm_andnot_si128 (_mm_cmplt_epi32 (truncated, lengths), lengths));
    const auto next = _mm_add_epi32 (wrapped, _mm_set1_epi32 (1));
    const auto following = _mm_andnot_si128 (_mm_cmpeq_epi32 (next, lengths), next);
    i0[0] = _mm_cvtsi128_si32 (wrapped);
    i0[1] = _mm_cvtsi128_si32 (_mm_srli_si128 (wrapped, 4));
    i1[0] = _mm_cvtsi128_si32 (following);
    i1[1] = _mm_cvtsi128_si32 (_mm_srli_si128 (following, 4));
#else
    i0[0] = static_cast<int> (p.left());
    i0[1] = static_cast<int> (p.right());
    const StereoLanes whole (i0[0], i0[1]);
    const int lengths[2] = {firstLength, secondLength};
    for (int lane = 0; lane < 2; ++lane)
    {
        if (i0[lane] >= lengths[lane])
            i0[lane] -= lengths[lane];
        i1[lane] = i0[lane] + 1 < lengths[lane] ? i0[lane] + 1 : 0;
    }
#endif
    const StereoLanes a (first[i0[0]], second[i0[1]]);
    const StereoLanes b (first[i1[0]], second[i1[1]]);
    return a + (b - a) * (p - whole);
}

// readBackTwo of two lines that share their length and write position.
inline StereoLanes readBackPair (const double* first, const double* second, int length, int writePos,
                                 StereoLanes delay) noexcept
{
    return readBackTwo (first, length, writePos, second, length, writePos, delay);
}
} // namespace veltrane::engine
