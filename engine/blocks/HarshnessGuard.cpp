#include "engine/blocks/HarshnessGuard.h"

#include "engine/lanes/EngineHelpers.h"
#include "engine/lanes/FastMaths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace veltrane::engine
{
namespace
{
// Smoothstep of v between lo and hi; a step at hi when they meet.
double rampBetween (double lo, double hi, double v) noexcept
{
    if (lo == hi)
        return v >= hi ? 1.0 : 0.0;
    return smoothRamp (limit01 ((v - lo) / (hi - lo)));
}
} // namespace

void HarshnessGuard::prepare (double sampleRate) noexcept
{
    sr = sampleRate;
    if (!(std::isfinite (sr) && sr > 0.0))
        return;
    envelopeAttack = StereoLanes (std::exp (-1.0 / (0.018 * sr)));
    envelopeRelease = StereoLanes (std::exp (-1.0 / (0.42 * sr)));
    reductionAttack = StereoLanes (std::exp (-1.0 / (0.035 * sr)));
    reductionRelease = StereoLanes (std::exp (-1.0 / (0.26 * sr)));
    silentEnvelopeRelease.setCoefficient (envelopeRelease.left());
    silentReductionRelease.setCoefficient (reductionRelease.left());
}

void HarshnessGuard::setControls (const Voicing& voicing, double G) noexcept
{
    active = sr > 0.0 && voicing.guardAmount > 0.001;
    if (!active)
        return;
    const auto a = limit01 (voicing.guardAmount);
    amount = a;

    gainRamp = rampBetween (0.74, 0.985, G);
    updateBandGainIsOne();
    const auto fc = limit (6200.0 - 2100.0 * a, 3200.0, 7200.0);
    // The polynomial exponential: while the settings move this runs every sample, and the
    // library's costs several times as much. At the lowest rates the exponent leaves its
    // range; there e^x is far below the last place of 1 either way, so it is held at -700.
    splitCoef = StereoLanes (1.0 - fastExp (std::max (-2.0 * std::numbers::pi * fc / sr, -700.0)));
}

StereoLanes HarshnessGuard::processPartlyFinite (StereoLanes x, StereoLanes finite) noexcept
{
    const auto finiteOrSilence = select (finite, x, StereoLanes());
    if (!active)
        return finiteOrSilence;

    // A non-finite side leaves its state as it was.
    auto next = states;
    const auto y = reduce (next, finiteOrSilence);
    states.split = select (finite, next.split, states.split);
    states.highEnvelope = select (finite, next.highEnvelope, states.highEnvelope);
    states.fullEnvelope = select (finite, next.fullEnvelope, states.fullEnvelope);
    states.reduction = select (finite, next.reduction, states.reduction);
    // A side left as it was may hold a reduction the step released.
    updateBandGainIsOne();
    return select (finite, y, StereoLanes());
}

// With silence coming in, each envelope follows a level of 0 by its release and the target
// reduction is 0 (the high envelope is below the presence floor), so every step multiplies
// by a release coefficient: `frames` steps are one power of it (within a few rounding steps).
void HarshnessGuard::advanceSilently (std::int64_t frames) noexcept
{
    if (!active)
        return;
    const StereoLanes envelopeDecay (silentEnvelopeRelease.over (frames));
    states.highEnvelope = states.highEnvelope * envelopeDecay;
    states.fullEnvelope = states.fullEnvelope * envelopeDecay;
    states.reduction = states.reduction * StereoLanes (silentReductionRelease.over (frames));
}

bool HarshnessGuard::holdsAbove (double level) const noexcept
{
    return anyLaneAbove (std::array{states.split}, level) ||
           any (lessThan (StereoLanes (presenceFloor), states.highEnvelope));
}
} // namespace veltrane::engine
