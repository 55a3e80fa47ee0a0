#pragma once

#include "engine/lanes/EngineHelpers.h"
#include "engine/lanes/StereoSample.h"

#include <algorithm>
#include <cmath>

// VELTRANE_STEREO_LANES_PLAIN forces the plain form, to check it on an x86-64 machine.
#if !defined(VELTRANE_STEREO_LANES_PLAIN) &&                                                                           \
    (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#include <emmintrin.h>
#define VELTRANE_STEREO_LANES_SSE2 1
#endif

namespace veltrane::engine
{
// A left and a right value worked on as one. The channels of most blocks run the same
// arithmetic, so on x86-64 both go through one SSE2 register (the baseline of every such
// CPU); other targets get two plain doubles. Every operation gives each lane exactly what the
// scalar expression gives, bit for bit: min, max and the comparisons keep the scalar
// operand order, so NaN and signed zeros come out the same.
class StereoLanes
{
public:
    StereoLanes() noexcept : StereoLanes (0.0) {}
    // The same value in both lanes.
    explicit StereoLanes (double both) noexcept : StereoLanes (both, both) {}
    StereoLanes (StereoSample s) noexcept : StereoLanes (s.left, s.right) {}

#if VELTRANE_STEREO_LANES_SSE2
    StereoLanes (double left, double right) noexcept : v (_mm_set_pd (right, left)) {}
    // Two neighbouring doubles, the first as the left lane.
    static StereoLanes load (const double* pair) noexcept { return _mm_loadu_pd (pair); }
    void store (double* pair) const noexcept { _mm_storeu_pd (pair, v); }
    double left() const noexcept { return _mm_cvtsd_f64 (v); }
    double right() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    friend StereoLanes operator+ (StereoLanes a, StereoLanes b) noexcept { return _mm_add_pd (a.v, b.v); }
    friend StereoLanes operator- (StereoLanes a, StereoLanes b) noexcept { return _mm_sub_pd (a.v, b.v); }
    friend StereoLanes operator* (StereoLanes a, StereoLanes b) noexcept { return _mm_mul_pd (a.v, b.v); }
    friend StereoLanes operator/ (StereoLanes a, StereoLanes b) noexcept { return _mm_div_pd (a.v, b.v); }

    // std::min (a, b) and std::max (a, b) per lane: b unless it is less (greater) than a.
    friend StereoLanes minOf (StereoLanes a, StereoLanes b) noexcept { return _mm_min_pd (b.v, a.v); }
    friend StereoLanes maxOf (StereoLanes a, StereoLanes b) noexcept { return _mm_max_pd (b.v, a.v); }
    friend StereoLanes sqrtOf (StereoLanes a) noexcept { return _mm_sqrt_pd (a.v); }
    friend StereoLanes absOf (StereoLanes a) noexcept { return _mm_andnot_pd (_mm_set1_pd (-0.0), a.v); }
    // std::copysign (magnitude, sign) per lane.
    friend StereoLanes copySign (StereoLanes magnitude, StereoLanes sign) noexcept
    {
        const auto signBit = _mm_set1_pd (-0.0);
        return _mm_or_pd (_mm_andnot_pd (signBit, magnitude.v), _mm_and_pd (signBit, sign.v));
    }
    // Left and right exchanged.
    friend StereoLanes swapped (StereoLanes a) noexcept { return _mm_shuffle_pd (a.v, a.v, 1); }

    // a < b per lane, as a mask for `select`.
    friend StereoLanes lessThan (StereoLanes a, StereoLanes b) noexcept { return _mm_cmplt_pd (a.v, b.v); }
    // Lanes holding a finite value, as a mask for `select`.
    friend StereoLanes finiteMask (StereoLanes a) noexcept
    {
        // x - x is 0 for finite x and NaN for infinities and NaN.
        return _mm_cmpeq_pd (_mm_sub_pd (a.v, a.v), _mm_setzero_pd());
    }
    // Per lane: ifSet where the mask is set, else ifClear.
    friend StereoLanes select (StereoLanes mask, StereoLanes ifSet, StereoLanes ifClear) noexcept
    {
        return _mm_or_pd (_mm_and_pd (mask.v, ifSet.v), _mm_andnot_pd (mask.v, ifClear.v));
    }
    // True when any lane of the mask is set.
    friend bool any (StereoLanes mask) noexcept { return _mm_movemask_pd (mask.v) != 0; }
    // True when both lanes of the mask are set.
    friend bool all (StereoLanes mask) noexcept { return _mm_movemask_pd (mask.v) == 3; }

    // The register itself, for the few places that work on its bits directly.
    __m128d sse() const noexcept { return v; }
    static StereoLanes fromSse (__m128d lanes) noexcept { return lanes; }

private:
    StereoLanes (__m128d lanes) noexcept : v (lanes) {}
    __m128d v;
#else
    StereoLanes (double left, double right) noexcept : l (left), r (right) {}
    static StereoLanes load (const double* pair) noexcept { return {pair[0], pair[1]}; }
    void store (double* pair) const noexcept
    {
        pair[0] = l;
        pair[1] = r;
    }
    double left() const noexcept { return l; }
    double right() const noexcept { return r; }

    friend StereoLanes operator+ (StereoLanes a, StereoLanes b) noexcept { return {a.l + b.l, a.r + b.r}; }
    friend StereoLanes operator- (StereoLanes a, StereoLanes b) noexcept { return {a.l - b.l, a.r - b.r}; }
    friend StereoLanes operator* (StereoLanes a, StereoLanes b) noexcept { return {a.l * b.l, a.r * b.r}; }
    friend StereoLanes operator/ (StereoLanes a, StereoLanes b) noexcept { return {a.l / b.l, a.r / b.r}; }

    friend StereoLanes minOf (StereoLanes a, StereoLanes b) noexcept
    {
        return {std::min (a.l, b.l), std::min (a.r, b.r)};
    }
    friend StereoLanes maxOf (StereoLanes a, StereoLanes b) noexcept
    {
        return {std::max (a.l, b.l), std::max (a.r, b.r)};
    }
    friend StereoLanes sqrtOf (StereoLanes a) noexcept { return {std::sqrt (a.l), std::sqrt (a.r)}; }
    friend StereoLanes absOf (StereoLanes a) noexcept { return {std::abs (a.l), std::abs (a.r)}; }
    friend StereoLanes copySign (StereoLanes magnitude, StereoLanes sign) noexcept
    {
        return {std::copysign (magnitude.l, sign.l), std::copysign (magnitude.r, sign.r)};
    }
    friend StereoLanes swapped (StereoLanes a) noexcept { return {a.r, a.l}; }

    // Masks are lanes of 1.0 (set) or 0.0 (clear) here.
    friend StereoLanes lessThan (StereoLanes a, StereoLanes b) noexcept
    {
        return {a.l < b.l ? 1.0 : 0.0, a.r < b.r ? 1.0 : 0.0};
    }
    friend StereoLanes finiteMask (StereoLanes a) noexcept
    {
        return {std::isfinite (a.l) ? 1.0 : 0.0, std::isfinite (a.r) ? 1.0 : 0.0};
    }
    friend StereoLanes select (StereoLanes mask, StereoLanes ifSet, StereoLanes ifClear) noexcept
    {
        return {mask.l != 0.0 ? ifSet.l : ifClear.l, mask.r != 0.0 ? ifSet.r : ifClear.r};
    }
    friend bool any (StereoLanes mask) noexcept { return mask.l != 0.0 || mask.r != 0.0; }
    friend bool all (StereoLanes mask) noexcept { return mask.l != 0.0 && mask.r != 0.0; }

private:
    double l, r;
#endif

public:
    StereoSample sample() const noexcept { return {left(), right()}; }
    // Lane 0 is left, any other index right; for the blocks' one-channel calls.
    double lane (int index) const noexcept { return index <= 0 ? left() : right(); }
    StereoLanes withLane (int index, double value) const noexcept
    {
        return index <= 0 ? StereoLanes (value, right()) : StereoLanes (left(), value);
    }

    friend StereoLanes operator+ (StereoLanes a, double b) noexcept { return a + StereoLanes (b); }
    friend StereoLanes operator- (StereoLanes a, double b) noexcept { return a - StereoLanes (b); }
    friend StereoLanes operator* (StereoLanes a, double b) noexcept { return a * StereoLanes (b); }
    friend StereoLanes operator/ (StereoLanes a, double b) noexcept { return a / StereoLanes (b); }
    friend StereoLanes operator+ (double a, StereoLanes b) noexcept { return StereoLanes (a) + b; }
    friend StereoLanes operator- (double a, StereoLanes b) noexcept { return StereoLanes (a) - b; }
    friend StereoLanes operator* (double a, StereoLanes b) noexcept { return StereoLanes (a) * b; }
    friend StereoLanes operator/ (double a, StereoLanes b) noexcept { return StereoLanes (a) / b; }
};

// The same operations on one double, so a block's arithmetic can be written once as a
// template and run on one channel or on both.
inline double minOf (double a, double b) noexcept { return std::min (a, b); }
inline double maxOf (double a, double b) noexcept { return std::max (a, b); }
inline double absOf (double a) noexcept { return std::abs (a); }
inline double copySign (double magnitude, double sign) noexcept { return std::copysign (magnitude, sign); }
inline double sqrtOf (double a) noexcept { return std::sqrt (a); }
inline bool lessThan (double a, double b) noexcept { return a < b; }
inline bool finiteMask (double a) noexcept { return std::isfinite (a); }
inline double select (bool mask, double ifSet, double ifClear) noexcept { return mask ? ifSet : ifClear; }

// The lane forms of the helpers in EngineHelpers.h, with the same results per lane.

inline StereoLanes clampSafe (StereoLanes x) noexcept
{
    const auto clamped = maxOf (minOf (x, StereoLanes (4.0)), StereoLanes (-4.0));
    return select (finiteMask (x), clamped, StereoLanes());
}

// For lo <= hi, as in every use.
inline StereoLanes limit (StereoLanes x, double lo, double hi) noexcept
{
    // x < lo ? lo : min (x, hi); the min is below lo only when x is, so a max does it.
    return maxOf (minOf (x, StereoLanes (hi)), StereoLanes (lo));
}

inline StereoLanes limit01 (StereoLanes x) noexcept { return limit (x, 0.0, 1.0); }

inline StereoLanes smoothRamp (StereoLanes x) noexcept { return x * x * (3.0 - 2.0 * x); }

// softSaturate's curve for one amount, worked out once for every sample that shares it (a
// block keeps one per control setting), already in lanes.
struct SaturationCurve
{
    // Worked out in lanes: the limits are a min and a max, with no broadcasts at the end.
    explicit SaturationCurve (double amount = 0.0) noexcept
    {
        const auto am = limit01 (StereoLanes (amount));
        const auto d = 1.0 + 0.32 * am;
        spread = 0.18 * (d * d);
        mix = 0.3 * am;
    }

    // Amount 0 (a mix of 0): the curve is the identity, adding the mix, a zero with the
    // amount's sign, as the scalar form does.
    bool flat() const noexcept { return mix.left() == 0.0; }

    StereoLanes spread, mix;
};

// softSaturate for both lanes, on a curve worked out before.
inline StereoLanes softSaturate (StereoLanes x, const SaturationCurve& curve) noexcept
{
    const auto finite = finiteMask (x);
    if (curve.flat())
        return select (finite, x + curve.mix, StereoLanes());
    const auto s = sqrtOf (1.0 + (x * x) * curve.spread);
    return select (finite, x + (x / s - x) * curve.mix, StereoLanes());
}

// softSaturate for both lanes with one amount.
inline StereoLanes softSaturate (StereoLanes x, double amount) noexcept
{
    return softSaturate (x, SaturationCurve (amount));
}
} // namespace veltrane::engine
