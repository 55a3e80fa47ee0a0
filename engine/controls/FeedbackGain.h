#pragma once

#include "engine/controls/ControlLimits.h"
#include "engine/lanes/EngineHelpers.h"
#include "engine/lanes/FastMaths.h"

#include <algorithm>
#include <cmath>

namespace veltrane::engine
{
// The loop gain per pass: chosen so that an echo falls to 1.8 % (-35 dB) after about
// `repeatCount` repeats, raised by throw and freeze, then scaled by the voicing.
inline double feedbackGain (double feedbackAmount, double repeatCount, double throwAmount, double freezeAmount,
                            double feedbackScale) noexcept
{
    const auto r = limitValue ((0.5 * feedbackAmount + 0.75) * repeatCount, 1.0, 48.0);
    // 0.018^(1 / r) as e^(ln 0.018 / r): the polynomial exponential, rebuilt every sample
    // while the settings move, costs far less than the library's power.
    auto g = limitValue (fastExp (-4.017383521085972 / r), 0.02, 0.92);
    g = limitValue (atLeast (0.985 * throwAmount, g), 0.0, 0.992);
    return limitValue (atLeast (0.992 * freezeAmount, g) * feedbackScale, 0.0, 0.992);
}
} // namespace veltrane::engine
