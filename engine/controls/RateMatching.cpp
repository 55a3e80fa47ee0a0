#include "engine/controls/RateMatching.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veltrane::engine
{
namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;

bool needsMatching (double sampleRate) noexcept
{
    return std::isfinite (sampleRate) && sampleRate > 0.0 && sampleRate != referenceSampleRate;
}

// |H|^2 of the low-pass with feedback b = 1 - a at the angle w.
double lowPassPower (double b, double w) noexcept
{
    const auto a = 1.0 - b;
    return a * a / (1.0 + b * b - 2.0 * b * std::cos (w));
}
} // namespace

double lowPassAtRate (double atReference, double sampleRate) noexcept
{
    const auto b = 1.0 - atReference;
    if (!needsMatching (sampleRate) || !(b > 0.0 && b < 1.0))
        return atReference;

    // The reference's -3 dB corner, where cos w = (4b - 1 - b^2) / 2b; past the reference's
    // top (cos w below -1) the filter never falls 3 dB.
    const auto cosine = (4.0 * b - 1.0 - b * b) / (2.0 * b);
    const auto highestHeld = 0.45 * std::min (sampleRate, referenceSampleRate);
    const auto corner = cosine > -1.0 ? std::acos (std::min (cosine, 1.0)) / twoPi * referenceSampleRate : highestHeld;
    const auto matched = std::min (corner, highestHeld);
    const auto power = lowPassPower (b, twoPi * matched / referenceSampleRate);
    if (!(power < 1.0))
        return 1.0;

    // The feedback giving that power at that frequency at this rate: the smaller root of
    // b^2 - 2 p b + 1 = 0 with p = (1 - power cos w) / (1 - power).
    const auto p = (1.0 - power * std::cos (twoPi * matched / sampleRate)) / (1.0 - power);
    return 1.0 - (p - std::sqrt (std::max (p * p - 1.0, 0.0)));
}

double highPassPoleAtRate (double poleAtReference, double sampleRate) noexcept
{
    const auto r = poleAtReference;
    if (!needsMatching (sampleRate) || !(r > 0.5 && r < 1.0))
        return r;
    // |H|^2 = r^2 (2 - 2 cos w) / (1 + r^2 - 2 r cos w) is 1/2 where
    // (1.5 - 2 cos w) r^2 + r cos w - 0.5 = 0.
    const auto cosine = std::clamp ((0.5 - 1.5 * r * r) / (r - 2.0 * r * r), -1.0, 1.0);
    const auto corner = std::acos (cosine) / twoPi * referenceSampleRate;
    const auto c = std::cos (twoPi * std::min (corner, 0.45 * sampleRate) / sampleRate);
    const auto quadratic = 1.5 - 2.0 * c;
    return (-c + std::sqrt (c * c + 2.0 * quadratic)) / (2.0 * quadratic);
}
} // namespace veltrane::engine
