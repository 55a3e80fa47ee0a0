#pragma once

#include "engine/lanes/StereoLanes.h"

#if defined(__AVX2__) && VELTRANE_STEREO_LANES_SSE2
#include <immintrin.h>
#define VELTRANE_QUAD_LANES_AVX 1
#endif

namespace veltrane::engine
{
// Four values worked on as one: a group of four lines that run the same arithmetic. The AVX2
// build holds them in one 256-bit register; the baseline build in two StereoLanes (lanes 0 and
// 1, then 2 and 3), so its arithmetic is the same per lane as the two-lane code. As with
// StereoLanes, every operation gives each lane exactly what the scalar expression gives. Both
// forms are aligned as the register, so the two builds' blocks have the same layout.
class alignas (32) QuadLanes
{
public:
    QuadLanes() noexcept : QuadLanes (0.0) {}
    // The same value in every lane.
    explicit QuadLanes (double all) noexcept : QuadLanes (all, all, all, all) {}

#if VELTRANE_QUAD_LANES_AVX
    QuadLanes (double a, double b, double c, double d) noexcept : v (_mm256_set_pd (d, c, b, a)) {}
    // Lanes 0 and 1 from one pair, 2 and 3 from the other.
    QuadLanes (StereoLanes low, StereoLanes high) noexcept : v (_mm256_set_m128d (high.sse(), low.sse())) {}
    // Four neighbouring doubles, the first as lane 0.
    static QuadLanes load (const double* four) noexcept { return _mm256_loadu_pd (four); }
    void store (double* four) const noexcept { _mm256_storeu_pd (four, v); }
    StereoLanes low() const noexcept { return StereoLanes::fromSse (_mm256_castpd256_pd128 (v)); }
    StereoLanes high() const noexcept { return StereoLanes::fromSse (_mm256_extractf128_pd (v, 1)); }

    friend QuadLanes operator+ (QuadLanes a, QuadLanes b) noexcept { return _mm256_add_pd (a.v, b.v); }
    friend QuadLanes operator- (QuadLanes a, QuadLanes b) noexcept { return _mm256_sub_pd (a.v, b.v); }
    friend QuadLanes operator* (QuadLanes a, QuadLanes b) noexcept { return _mm256_mul_pd (a.v, b.v); }
    friend QuadLanes operator/ (QuadLanes a, QuadLanes b) noexcept { return _mm256_div_pd (a.v, b.v); }
    // std::min (a, b) and std::max (a, b) per lane, operand order as in StereoLanes.
    friend QuadLanes minOf (QuadLanes a, QuadLanes b) noexcept { return _mm256_min_pd (b.v, a.v); }
    friend QuadLanes maxOf (QuadLanes a, QuadLanes b) noexcept { return _mm256_max_pd (b.v, a.v); }
    friend QuadLanes sqrtOf (QuadLanes a) noexcept { return _mm256_sqrt_pd (a.v); }
    friend QuadLanes absOf (QuadLanes a) noexcept { return _mm256_andnot_pd (_mm256_set1_pd (-0.0), a.v); }
    friend QuadLanes copySign (QuadLanes magnitude, QuadLanes sign) noexcept
    {
        const auto signBit = _mm256_set1_pd (-0.0);
        return _mm256_or_pd (_mm256_andnot_pd (signBit, magnitude.v), _mm256_and_pd (signBit, sign.v));
    }
    friend QuadLanes lessThan (QuadLanes a, QuadLanes b) noexcept { return _mm256_cmp_pd (a.v, b.v, _CMP_LT_OQ); }
    friend QuadLanes finiteMask (QuadLanes a) noexcept
    {
        // x - x is 0 for finite x and NaN for infinities and NaN.
        return _mm256_cmp_pd (_mm256_sub_pd (a.v, a.v), _mm256_setzero_pd(), _CMP_EQ_OQ);
    }
    friend QuadLanes select (QuadLanes mask, QuadLanes ifSet, QuadLanes ifClear) noexcept
    {
        return _mm256_blendv_pd (ifClear.v, ifSet.v, mask.v);
    }

    // The Walsh-Hadamard transform of the four lanes (unnormalised): lane i gets the sum over
    // j of (-1)^popcount(i & j) times lane j.
    friend QuadLanes hadamard (QuadLanes a) noexcept
    {
        // Butterflies between neighbours, then between the halves; multiplying by -1 is exact, so
        // each sum is the plain addition or subtraction.
        const __m256d alternate = _mm256_set_pd (-1.0, 1.0, -1.0, 1.0);
        const auto neighbours =
            _mm256_add_pd (_mm256_movedup_pd (a.v), _mm256_mul_pd (_mm256_permute_pd (a.v, 0xf), alternate));
        const auto lowTwice = _mm256_permute2f128_pd (neighbours, neighbours, 0x00);
        const auto highTwice = _mm256_permute2f128_pd (neighbours, neighbours, 0x11);
        return _mm256_add_pd (lowTwice, _mm256_mul_pd (highTwice, _mm256_set_pd (-1.0, -1.0, 1.0, 1.0)));
    }

    // base[indices[i]] in lane i, by four loads: measured faster than the gather instruction,
    // whose latency held up the reads the loop waits on.
    static QuadLanes gather (const double* base, __m128i indices) noexcept
    {
        const auto low =
            _mm_loadh_pd (_mm_load_sd (base + _mm_cvtsi128_si32 (indices)), base + _mm_extract_epi32 (indices, 1));
        const auto high =
            _mm_loadh_pd (_mm_load_sd (base + _mm_extract_epi32 (indices, 2)), base + _mm_extract_epi32 (indices, 3));
        return _mm256_set_m128d (high, low);
    }

    __m256d avx() const noexcept { return v; }
    static QuadLanes fromAvx (__m256d lanes) noexcept { return lanes; }

private:
    QuadLanes (__m256d lanes) noexcept : v (lanes) {}
    __m256d v;
#else
    QuadLanes (double a, double b, double c, double d) noexcept : lo (a, b), hi (c, d) {}
    QuadLanes (StereoLanes low, StereoLanes high) noexcept : lo (low), hi (high) {}
    static QuadLanes load (const double* four) noexcept
    {
        return {StereoLanes::load (four), StereoLanes::load (four + 2)};
    }
    void store (double* four) const noexcept
    {
        lo.store (four);
        hi.store (four + 2);
    }
    StereoLanes low() const noexcept { return lo; }
    StereoLanes high() const noexcept { return hi; }

    friend QuadLanes operator+ (QuadLanes a, QuadLanes b) noexcept { return {a.lo + b.lo, a.hi + b.hi}; }
    friend QuadLanes operator- (QuadLanes a, QuadLanes b) noexcept { return {a.lo - b.lo, a.hi - b.hi}; }
    friend QuadLanes operator* (QuadLanes a, QuadLanes b) noexcept { return {a.lo * b.lo, a.hi * b.hi}; }
    friend QuadLanes operator/ (QuadLanes a, QuadLanes b) noexcept { return {a.lo / b.lo, a.hi / b.hi}; }
    friend QuadLanes minOf (QuadLanes a, QuadLanes b) noexcept { return {minOf (a.lo, b.lo), minOf (a.hi, b.hi)}; }
    friend QuadLanes maxOf (QuadLanes a, QuadLanes b) noexcept { return {maxOf (a.lo, b.lo), maxOf (a.hi, b.hi)}; }
    friend QuadLanes sqrtOf (QuadLanes a) noexcept { return {sqrtOf (a.lo), sqrtOf (a.hi)}; }
    friend QuadLanes absOf (QuadLanes a) noexcept { return {absOf (a.lo), absOf (a.hi)}; }
    friend QuadLanes copySign (QuadLanes magnitude, QuadLanes sign) noexcept
    {
        return {copySign (magnitude.lo, sign.lo), copySign (magnitude.hi, sign.hi)};
    }
    friend QuadLanes lessThan (QuadLanes a, QuadLanes b) noexcept
    {
        return {lessThan (a.lo, b.lo), lessThan (a.hi, b.hi)};
    }
    friend QuadLanes finiteMask (QuadLanes a) noexcept { return {finiteMask (a.lo), finiteMask (a.hi)}; }
    friend QuadLanes select (QuadLanes mask, QuadLanes ifSet, QuadLanes ifClear) noexcept
    {
        return {select (mask.lo, ifSet.lo, ifClear.lo), select (mask.hi, ifSet.hi, ifClear.hi)};
    }

    friend QuadLanes hadamard (QuadLanes a) noexcept
    {
        const auto butterfly = [] (StereoLanes x)
        { return StereoLanes (x.left()) + StereoLanes (x.right(), -x.right()); };
        const auto low = butterfly (a.lo), high = butterfly (a.hi);
        return {low + high, low - high};
    }

private:
    StereoLanes lo, hi;
#endif

public:
    double lane (int index) const noexcept { return index < 2 ? low().lane (index) : high().lane (index - 2); }
    // Lanes 0 + 1 + 2 + 3, added as (0 + 2) + (1 + 3).
    double sum() const noexcept
    {
        const auto pairs = low() + high();
        return pairs.left() + pairs.right();
    }

    friend QuadLanes operator+ (QuadLanes a, double b) noexcept { return a + QuadLanes (b); }
    friend QuadLanes operator- (QuadLanes a, double b) noexcept { return a - QuadLanes (b); }
    friend QuadLanes operator* (QuadLanes a, double b) noexcept { return a * QuadLanes (b); }
    friend QuadLanes operator/ (QuadLanes a, double b) noexcept { return a / QuadLanes (b); }
    friend QuadLanes operator+ (double a, QuadLanes b) noexcept { return QuadLanes (a) + b; }
    friend QuadLanes operator- (double a, QuadLanes b) noexcept { return QuadLanes (a) - b; }
    friend QuadLanes operator* (double a, QuadLanes b) noexcept { return QuadLanes (a) * b; }
};

// The lane forms of the helpers in EngineHelpers.h, with the same results per lane.
inline QuadLanes clampSafe (QuadLanes x) noexcept
{
    const auto clamped = maxOf (minOf (x, QuadLanes (4.0)), QuadLanes (-4.0));
    return select (finiteMask (x), clamped, QuadLanes());
}

// For lo <= hi: x < lo ? lo : min (x, hi) per lane, as limit in EngineHelpers.h.
inline QuadLanes limit (QuadLanes x, double lo, double hi) noexcept
{
    return maxOf (minOf (x, QuadLanes (hi)), QuadLanes (lo));
}

inline QuadLanes smoothRamp (QuadLanes x) noexcept { return x * x * (3.0 - 2.0 * x); }

// softSaturate for every lane, on a curve worked out before.
inline QuadLanes softSaturate (QuadLanes x, const SaturationCurve& curve) noexcept
{
    const auto finite = finiteMask (x);
    if (curve.flat())
        return select (finite, x + QuadLanes (curve.mix, curve.mix), QuadLanes());
    const auto s = sqrtOf (1.0 + (x * x) * QuadLanes (curve.spread, curve.spread));
    return select (finite, x + (x / s - x) * QuadLanes (curve.mix, curve.mix), QuadLanes());
}

// softSaturate for every lane with one amount.
inline QuadLanes softSaturate (QuadLanes x, double amount) noexcept
{
    return softSaturate (x, SaturationCurve (amount));
}
} // namespace veltrane::engine
