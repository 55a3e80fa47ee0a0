#include "engine/controls/ToneCoefficients.h"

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
    if (!std::isfinite (m))
        d = std::min (0.475 * sr, 7200.0);
    else
        d = m < 500.0 ? 500.0 : std::min (m, 0.475 * sr);
    return 1.0 - std::exp (-twoPi * d / sr);
}
} // namespace

double limitedLowCut (double lowCutHz, double sr) noexcept
{
    return lowCutHz < 10.0 ? 10.0 : std::min (lowCutHz, 0.4 * sr);
}

double lowCutCoefficient (double lowCutHz, double sr) noexcept
{
    if (!usable (sr))
        return 0.5;
    auto f = limitedLowCut (lowCutHz, sr);
    if (!std::isfinite (f))
        f = std::min (0.4 * sr, 180.0);
    return std::exp (-twoPi * f / sr);
}

double highCutCoefficient (double highCutHz, double lowCutHz, double sr) noexcept
{
    const auto l = limitedLowCut (lowCutHz, sr);
    const auto m = highCutHz < l + 100.0 ? l + 100.0 : std::min (highCutHz, 0.475 * sr);
    return highCutFromCorner (m, sr);
}

double highCutCoefficientAtPrepare (double highCutHz, double sr) noexcept { return highCutFromCorner (highCutHz, sr); }

double dampingCoefficient (double dampingHz, double sr) noexcept
{
    if (!usable (sr))
        return 1.0;
    auto a = 0.62 * dampingHz;
    a = a < 900.0 ? 900.0 : std::min (a, 0.38 * sr);
    const auto target = 1.0 - std::exp (-twoPi * a / sr);
    return target < 0.001 ? 0.001 : std::min (target, 1.0);
}
} // namespace veltrane::engine
