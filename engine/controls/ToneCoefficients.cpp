/*
 * Turns the low cut, high cut and damping settings in hertz into the feedback path's one-pole
 * coefficients. Each coefficient is first worked out as the filter would have it at 48 kHz, then
 * handed to RateMatching, which gives the coefficient that sounds the same at the actual rate. An
 * unusable rate skips all of that: the low and high cuts fall back to 0.5 and damping to 1.0.
 */
#include "engine/controls/ToneCoefficients.h"

#include "engine/controls/RateMatching.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veltrane::engine
{
namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;

bool usable (double sr) noexcept { return std::isfinite (sr) && sr > 0.0; }

double highCutFromCorner (double m, double sr) noexcept
{
    if (!usable (sr))
        return 0.5;
    double d;
    // A non-finite high cut gets a 7200 Hz corner, held below 0.475 of the rate. Finite corners
    // are raised to at least 500 Hz.
    if (!std::isfinite (m))
        d = std::min (0.475 * sr, 7200.0);
    else
        d = m < 500.0 ? 500.0 : std::min (m, 0.475 * sr);
    // One-pole coefficient from the corner. For example, 7200 Hz at 48 kHz gives 1 - exp(-0.9425),
    // about 0.61.
    return 1.0 - std::exp (-twoPi * d / sr);
}
} // namespace

double limitedLowCut (double lowCutHz, double sr) noexcept
{
    // A NaN setting fails the comparison and comes back from std::min as NaN, while minus infinity
    // becomes 10 Hz.
    return lowCutHz < 10.0 ? 10.0 : std::min (lowCutHz, 0.4 * sr);
}

namespace
{
// The coefficients as the filters have them at 48 kHz; other rates take the coefficient that
// sounds the same (RateMatching.h).
double lowCutAtReference (double lowCutHz) noexcept
{
    constexpr auto sr = referenceSampleRate;
    auto f = limitedLowCut (lowCutHz, sr);
    // Only a NaN that got through limitedLowCut reaches this fallback to 180 Hz.
    if (!std::isfinite (f))
        f = std::min (0.4 * sr, 180.0);
    // The pole exp(-2 pi f / sr). For example, the 10 Hz floor gives about 0.99869.
    return std::exp (-twoPi * f / sr);
}

double dampingAtReference (double dampingHz) noexcept
{
    constexpr auto sr = referenceSampleRate;
    // The damping corner sits at 0.62 of the setting, held within 900 Hz..18240 Hz (0.38 of 48
    // kHz).
    auto a = 0.62 * dampingHz;
    a = a < 900.0 ? 900.0 : std::min (a, 0.38 * sr);
    const auto target = 1.0 - std::exp (-twoPi * a / sr);
    return target < 0.001 ? 0.001 : std::min (target, 1.0);
}
} // namespace

double lowCutCoefficient (double lowCutHz, double sr) noexcept
{
    return usable (sr) ? highPassPoleAtRate (lowCutAtReference (lowCutHz), sr) : 0.5;
}

double highCutCoefficient (double highCutHz, double lowCutHz, double sr) noexcept
{
    if (!usable (sr))
        return 0.5;
    constexpr auto reference = referenceSampleRate;
    const auto l = limitedLowCut (lowCutHz, reference);
    // Keeps the high cut at least 100 Hz above the limited low cut and at most 22800 Hz.
    // highCutFromCorner then raises anything below 500 Hz.
    const auto m = highCutHz < l + 100.0 ? l + 100.0 : std::min (highCutHz, 0.475 * reference);
    return lowPassAtRate (highCutFromCorner (m, reference), sr);
}

double highCutCoefficientAtPrepare (double highCutHz, double sr) noexcept
{
    // Skips the low cut spacing, so only highCutFromCorner's 500 Hz floor and 0.475 ceiling apply.
    return usable (sr) ? lowPassAtRate (highCutFromCorner (highCutHz, referenceSampleRate), sr) : 0.5;
}

double dampingCoefficient (double dampingHz, double sr) noexcept
{
    // Damping falls back to 1.0, not the 0.5 that the two cuts use.
    return usable (sr) ? lowPassAtRate (dampingAtReference (dampingHz), sr) : 1.0;
}
} // namespace veltrane::engine
