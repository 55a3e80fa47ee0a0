#pragma once

#include "engine/lanes/StereoLanes.h"

#include <cmath>

namespace veltrane::engine
{
// Two circular lines, one per lane, each with its own length and write position, read
// `delay` samples behind it and interpolated linearly; the clamping, wrapping and
// interpolation are worked out on both lanes at once. The delay is held to 1..length - 2 so a
// read never reaches the sample about to be written; a NaN delay reads one sample back. The
// lines hold at least 3 samples.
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
