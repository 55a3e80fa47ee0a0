#include "engine/blocks/HarshnessGuard.h"

#include "engine/lanes/EngineHelpers.h"
#include "engine/lanes/SilentStretch.h"

#include <array>
#include <cmath>
#include <numbers>
#include <type_traits>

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

// A reduction of exactly 0 in both lanes (it is never negative), where releasing keeps it.
bool released (StereoLanes reduction) noexcept { return !any (lessThan (StereoLanes(), reduction)); }

// A coefficient kept in both lanes, as the one-channel or the two-lane form uses it.
template <typename Value> Value coefficient (StereoLanes both) noexcept
{
    if constexpr (std::is_same_v<Value, double>)
        return both.left();
    else
        return both;
}

template <typename Value> Value follow (Value envelope, Value level, Value attack, Value release) noexcept
{
    const auto c = select (lessThan (envelope, level), attack, release);
    return (1.0 - c) * level + c * envelope;
}
// Below this high-band envelope the guard's target reduction is 0.
constexpr double presenceFloor = 0.018;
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
    splitCoef = StereoLanes (1.0 - std::exp (-2.0 * std::numbers::pi * fc / sr));
}

void HarshnessGuard::updateBandGainIsOne() noexcept { bandGainIsOne = gainRamp == 0.0 && released (states.reduction); }

template <typename Value> Value HarshnessGuard::reduce (State<Value>& s, Value x) const noexcept
{
    s.split = s.split + coefficient<Value> (splitCoef) * (x - s.split);
    const auto hi = x - s.split;

    // The envelopes follow at every gain, so the guard acts at once when the gain rises.
    const auto attack = coefficient<Value> (envelopeAttack), release = coefficient<Value> (envelopeRelease);
    s.highEnvelope = follow (s.highEnvelope, absOf (hi), attack, release);
    s.fullEnvelope = follow (s.fullEnvelope, absOf (x), attack, release);

    // With the reduction held at 0 the high band's gain below is exactly 1, and multiplying by
    // it changes nothing.
    if (bandGainIsOne)
        return clampSafe (hi + s.split);

    // The target reduction. Below the gain ramp (every loop gain up to 0.74) it is exactly 0,
    // as the ramps are finite and not negative; the reduction (never negative) then only
    // releases toward it, which is what the full step gives with a target of 0.
    if (gainRamp != 0.0)
    {
        // The two fixed ramps with their spans' reciprocals folded in, so they multiply.
        const auto brightness =
            smoothRamp (limit01 ((s.highEnvelope / (s.fullEnvelope + 1.0e-6) - 0.46) * (1.0 / 0.36)));
        const auto presence = smoothRamp (limit01 ((s.highEnvelope - presenceFloor) * (1.0 / 0.162)));
        const auto k = limit01 (brightness * gainRamp * amount * presence);
        const auto rc = select (lessThan (s.reduction, k), coefficient<Value> (reductionAttack),
                                coefficient<Value> (reductionRelease));
        s.reduction = (1.0 - rc) * k + rc * s.reduction;
    }
    else
    {
        s.reduction = coefficient<Value> (reductionRelease) * s.reduction;
    }

    const auto gh = limit (1.0 - 0.74 * s.reduction, 0.24, 1.0);
    return clampSafe (hi * gh + s.split);
}

StereoLanes HarshnessGuard::process (StereoLanes x) noexcept
{
    const auto finite = finiteMask (x);
    // The loop hands over clamped, finite values, so the per-lane masking is rare.
    if (!all (finite))
        return processPartlyFinite (x, finite);
    return active ? reduce (states, x) : x;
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
    return select (finite, y, StereoLanes());
}

// With silence coming in, each envelope follows a level of 0 by its release and the target
// reduction is 0 (the high envelope is below the presence floor), so every step multiplies
// by a release coefficient: `frames` steps are one power of it (within a few rounding steps).
void HarshnessGuard::advanceSilently (std::int64_t frames) noexcept
{
    if (!active)
        return;
    const auto times = static_cast<double> (frames);
    const StereoLanes envelopeDecay (std::pow (envelopeRelease.left(), times));
    states.highEnvelope = states.highEnvelope * envelopeDecay;
    states.fullEnvelope = states.fullEnvelope * envelopeDecay;
    states.reduction = states.reduction * StereoLanes (std::pow (reductionRelease.left(), times));
}

bool HarshnessGuard::holdsAbove (double level) const noexcept
{
    return anyLaneAbove (std::array{states.split}, level) ||
           any (lessThan (StereoLanes (presenceFloor), states.highEnvelope));
}
} // namespace veltrane::engine
