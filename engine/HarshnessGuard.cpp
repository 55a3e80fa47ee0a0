/*
 * Runs a dynamic high-band cut on each sample: a one-pole low-pass at splitCoef splits the input,
 * envelopes follow the high band and the full signal, and their brightness ratio, the high band's
 * level, a ramp on the feedback gain G and the guard amount multiply into a target that is
 * smoothed and scales the high band. prepare must come first; it sets the four smoothing
 * coefficients and invalidates both caches so the next sample recomputes them. updateShared
 * recomputes the split and gain ramp only when their inputs move.
 */
#include "engine/HarshnessGuard.h"

#include "engine/EngineHelpers.h"

#include <cmath>
#include <numbers>

namespace veltrane::engine
{
namespace
{
// Smoothstep of v between lo and hi; a step at hi when they meet.
double rampBetween (double lo, double hi, double v) noexcept
{
    // Equal bounds would divide by zero, so the ramp becomes a hard step.
    if (lo == hi)
        return v >= hi ? 1.0 : 0.0;
    return smoothRamp (limit01 ((v - lo) / (hi - lo)));
}

double follow (double envelope, double level, double attack, double release) noexcept
{
    // A coefficient near 1 moves slowly; attack applies while the level rises.
    const auto c = level > envelope ? attack : release;
    return (1.0 - c) * level + c * envelope;
}
} // namespace

void HarshnessGuard::prepare (double sampleRate) noexcept
{
    sr = sampleRate;
    splitInputs.invalidate();
    gainInputs.invalidate();
    // With a non-finite or non-positive rate the coefficients keep their old values, and process
    // passes samples through.
    if (!(std::isfinite (sr) && sr > 0.0))
        return;
    // Time constants of 18, 420, 35 and 260 ms; at 48 kHz, 18 ms is 864 samples.
    envelopeAttack = std::exp (-1.0 / (0.018 * sr));
    envelopeRelease = std::exp (-1.0 / (0.42 * sr));
    reductionAttack = std::exp (-1.0 / (0.035 * sr));
    reductionRelease = std::exp (-1.0 / (0.26 * sr));
}

double HarshnessGuard::updateShared (const Voicing& voicing, double G) noexcept
{
    const auto a = limit01 (voicing.guardAmount);

    if (gainInputs.changed ({G}))
        gainRamp = rampBetween (0.74, 0.985, G);
    if (splitInputs.changed ({voicing.guardAmount}))
    {
        // With a held to 0..1 this runs from 6200 Hz at a = 0 to 4100 Hz at a = 1.
        const auto fc = limit (6200.0 - 2100.0 * a, 3200.0, 7200.0);
        splitCoef = 1.0 - std::exp (-2.0 * std::numbers::pi * fc / sr);
    }
    return a;
}

double HarshnessGuard::reduce (State& s, double x, double a) noexcept
{
    s.split = s.split + splitCoef * (x - s.split);
    const auto hi = x - s.split;

    s.highEnvelope = follow (s.highEnvelope, std::abs (hi), envelopeAttack, envelopeRelease);
    s.fullEnvelope = follow (s.fullEnvelope, std::abs (x), envelopeAttack, envelopeRelease);

    // The two fixed ramps with their spans' reciprocals folded in, so they multiply.
    const auto brightness = smoothRamp (limit01 ((s.highEnvelope / (s.fullEnvelope + 1.0e-6) - 0.46) * (1.0 / 0.36)));
    // Presence rises from 0 at a high envelope of 0.018 to 1 at 0.18.
    const auto presence = smoothRamp (limit01 ((s.highEnvelope - 0.018) * (1.0 / 0.162)));
    // Any factor at 0 leaves nothing to reduce.
    const auto k = limit01 (brightness * gainRamp * a * presence);

    const auto rc = k > s.reduction ? reductionAttack : reductionRelease;
    s.reduction = (1.0 - rc) * k + rc * s.reduction;

    // Full reduction keeps 26 % of the high band; at gh = 1 the bands sum back to x.
    const auto gh = limit (1.0 - 0.74 * s.reduction, 0.24, 1.0);
    return clampSafe (hi * gh + s.split);
}

double HarshnessGuard::process (int channel, double x, const Voicing& voicing, double G) noexcept
{
    // A non-finite sample becomes silence and leaves the channel's state untouched.
    if (!std::isfinite (x))
        return 0.0;
    if (!(sr > 0.0) || voicing.guardAmount <= 0.001)
        return x;

    const auto a = updateShared (voicing, G);
    // Channel 0 or below uses the left state, anything else the right.
    return reduce (states[channel <= 0 ? 0 : 1], x, a);
}

StereoSample HarshnessGuard::process (StereoSample x, const Voicing& voicing, double G) noexcept
{
    const auto finiteOrSilence = [] (double v) { return std::isfinite (v) ? v : 0.0; };
    if (!(sr > 0.0) || voicing.guardAmount <= 0.001)
        return {finiteOrSilence (x.left), finiteOrSilence (x.right)};

    // Both channels share the guard amount and feedback gain, so the cached values are
    // checked once for the pair.
    const auto a = updateShared (voicing, G);
    return {std::isfinite (x.left) ? reduce (states[0], x.left, a) : 0.0,
            std::isfinite (x.right) ? reduce (states[1], x.right, a) : 0.0};
}
} // namespace veltrane::engine
