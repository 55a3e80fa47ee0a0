#pragma once

#include "engine/lanes/QuadLanes.h"

#include <algorithm>
#include <emmintrin.h>

namespace veltrane::engine
{
// The engine's limiting rule (`limit` in EngineHelpers.h: lo if x < lo, else the smaller of x
// and hi) and the standard minimum and maximum, for the control path, which works out dozens of
// limited values every sample while the settings move. GCC compiles std::min and std::max on a
// double into compares with blends, or into branches. The AVX2 build takes one min or max
// instruction each instead, which measured faster there; in the baseline build the
// two-operand forms and their extra moves measured slower than the compiler's choice, so it
// keeps that. Either way the results are the same bits, NaN and signed zeros included: the
// minimum instruction hands out its second operand unless the first is smaller, just as
// std::min (x, hi) does.
#if defined(__AVX__)
// The smaller of x and hi, as std::min (x, hi) gives it.
inline double atMost (double x, double hi) noexcept
{
    return _mm_cvtsd_f64 (_mm_min_sd (_mm_set_sd (hi), _mm_set_sd (x)));
}

// The larger of x and lo, as std::max (x, lo) gives it.
inline double atLeast (double x, double lo) noexcept
{
    return _mm_cvtsd_f64 (_mm_max_sd (_mm_set_sd (lo), _mm_set_sd (x)));
}

// The larger of lo and the smaller of x and hi, in one chain of the two instructions.
inline double limitValue (double x, double lo, double hi) noexcept
{
    const auto below = _mm_min_sd (_mm_set_sd (hi), _mm_set_sd (x));
    return _mm_cvtsd_f64 (_mm_max_sd (_mm_set_sd (lo), below));
}
#else
inline double atMost (double x, double hi) noexcept { return std::min (x, hi); }
inline double atLeast (double x, double lo) noexcept { return std::max (x, lo); }
inline double limitValue (double x, double lo, double hi) noexcept { return std::max (std::min (x, hi), lo); }
#endif

inline double limitValue01 (double x) noexcept { return limitValue (x, 0.0, 1.0); }

// The same for every lane of a QuadLanes, by its own min and max.
inline QuadLanes atMost (QuadLanes x, double hi) noexcept { return minOf (x, QuadLanes (hi)); }
inline QuadLanes atLeast (QuadLanes x, double lo) noexcept { return maxOf (x, QuadLanes (lo)); }
inline QuadLanes limitValue (QuadLanes x, double lo, double hi) noexcept { return limit (x, lo, hi); }
inline QuadLanes limitValue01 (QuadLanes x) noexcept { return limit (x, 0.0, 1.0); }
} // namespace veltrane::engine
