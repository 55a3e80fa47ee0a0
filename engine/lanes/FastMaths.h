#pragma once

#include "engine/lanes/QuadLanes.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace veltrane::engine
{
// Sine, exponential and hyperbolic tangent as inline polynomials without branches, so several
// lines' values are worked out as the lanes of one value (the sine takes lanes directly; the
// others in a loop over the lines, which the compiler turns into vector code) instead of one
// library call per value. Their largest error against the C library is measured in FastMathsTest:
// a few units in the last place, far below the engine's 1e-9 budget.

namespace fastmaths_detail
{
// Adding and subtracting 1.5 * 2^52 rounds a double of magnitude below 2^51 to the nearest
// integer; the integer also sits in the low bits of the sum.
constexpr double roundingShift = 6755399441055744.0;

template <typename Value> Value roundToInteger (Value x) noexcept { return (x + roundingShift) - roundingShift; }
} // namespace fastmaths_detail

// sin (2 pi cycles) for |cycles| below 2^50, for a double or every lane of a StereoLanes or
// QuadLanes value (the same result per lane).
// Always inline: as a call, four lanes would pass through memory both ways.
template <typename Value> [[gnu::always_inline]] inline Value sineOfCycles (Value cycles) noexcept
{
    using namespace fastmaths_detail;
    // One period around 0, then folded about the quarter period onto q in 0..1/4, where
    // sin (2 pi q) = q P (q^2) with P of degree 7: a Chebyshev fit (near minimax) whose error
    // is below 5e-16 over the whole quarter, 2 pi folded into its coefficients.
    const auto r = cycles - roundToInteger (cycles);
    const auto q = 0.25 - absOf (0.25 - absOf (r));
    // P (z) = 2 pi + z R (z): R in Estrin's scheme, pairs of terms first, in three dependent
    // steps where Horner's rule takes six; the final step adds the leading term alone, as
    // Horner's does, which keeps its accuracy.
    const auto z = q * q, z2 = z * z, z4 = z2 * z2;
    const auto r12 = -41.341702240398284 + 81.60524927557977 * z;
    const auto r34 = -76.70585968962867 + 42.05868995395094 * z;
    const auto r56 = -15.09450614073429 + 3.817365633469135 * z;
    const auto rest = (r12 + r34 * z2) + (r56 - 0.6925067010720717 * z2) * z4;
    const auto p = 6.283185307179585 + z * rest;
    return copySign (q * p, r);
}

namespace fastmaths_detail
{
// e^y as 2^k (1 + expm1 (r)) with |r| <= ln 2 / 2, for |y| below 700 (no overflow and no
// subnormal results): 2^k and expm1 (r), kept apart so e^y - 1 near 0 keeps its precision.
struct ExponentialParts
{
    double scale, expm1OfR;
};

// 2^k from k's bits in y / ln 2 + roundingShift; the low 12 bits of k + 1023 are the exponent
// field, which wraps correctly for negative k too.
inline double scaleOf (double shifted) noexcept
{
    return std::bit_cast<double> ((std::bit_cast<std::uint64_t> (shifted) + 1023u) << 52);
}

// How Q below is evaluated: in Estrin's scheme (pairs of terms, then powers of r), four dependent
// steps instead of Horner's ten; or by Horner's rule, fewer instructions where there are no fused
// multiply-adds (each Estrin pair then needs a copy of r as well).
enum class Evaluation
{
    shortChain, // for a few values whose results are waited for (the controls)
    fewestSteps // for many values in flight at once (the lines' tanhs)
};

template <Evaluation evaluation = Evaluation::shortChain>
[[gnu::always_inline]] inline ExponentialParts exponentialParts (double y) noexcept
{
    const auto shifted = y * 1.4426950408889634 + roundingShift;
    const auto k = shifted - roundingShift;
    const auto r = (y - k * 6.93147180369123816490e-01) - k * 1.90821492927058770002e-10;
    // expm1 (r) = r Q (r), Q of degree 10: a Chebyshev fit (near minimax) over |r| <= ln 2 / 2
    // with a relative error below 3e-16. With fused multiply-adds Estrin's pairs are one
    // instruction each, so it serves both.
#if !defined(__FMA__)
    if constexpr (evaluation == Evaluation::fewestSteps)
    {
        auto q = 2.510520637395701e-08 * r + 2.7626357241447223e-07;
        q = q * r + 2.7557255425746435e-06;
        q = q * r + 2.4801504346997686e-05;
        q = q * r + 1.9841269874800493e-04;
        q = q * r + 1.3888888932488599e-03;
        q = q * r + 8.333333333326141e-03;
        q = q * r + 4.166666666657314e-02;
        q = q * r + 1.666666666666667e-01;
        q = q * r + 5.000000000000006e-01;
        q = q * r + 1.0;
        return {scaleOf (shifted), q * r};
    }
#endif
    const auto r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
    const auto q01 = 1.0 + 5.000000000000006e-01 * r;
    const auto q23 = 1.666666666666667e-01 + 4.166666666657314e-02 * r;
    const auto q45 = 8.333333333326141e-03 + 1.3888888932488599e-03 * r;
    const auto q67 = 1.9841269874800493e-04 + 2.4801504346997686e-05 * r;
    const auto q89 = 2.7557255425746435e-06 + 2.7626357241447223e-07 * r;
    const auto q810 = q89 + 2.510520637395701e-08 * r2;
    const auto q = ((q01 + q23 * r2) + (q45 + q67 * r2) * r4) + q810 * r8;
    return {scaleOf (shifted), q * r};
}
} // namespace fastmaths_detail

// e^y for |y| below 700.
inline double fastExp (double y) noexcept
{
    const auto e = fastmaths_detail::exponentialParts (y);
    return e.scale * e.expm1OfR + e.scale;
}

// tanh (x); NaN stays NaN.
inline double fastTanh (double x) noexcept
{
    // tanh |x| = m / (m + 2) with m = e^(2|x|) - 1, which keeps full relative precision near 0.
    // Beyond |x| = 20 tanh rounds to 1.
    using namespace fastmaths_detail;
    const auto e = exponentialParts<Evaluation::fewestSteps> (2.0 * std::min (std::abs (x), 20.0));
    const auto m = e.scale * e.expm1OfR + (e.scale - 1.0);
    return std::copysign (m / (m + 2.0), x);
}
} // namespace veltrane::engine
