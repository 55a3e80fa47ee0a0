#pragma once

#include "engine/controls/Voicing.h"
#include "engine/lanes/EngineHelpers.h"
#include "engine/lanes/SilentStretch.h"
#include "engine/lanes/StereoLanes.h"

#include <cstdint>

namespace veltrane::engine
{
// A dynamic high-band reducer for the feedback path: it only acts when the feedback gain
// is high and the recirculating sound turns bright, then cuts the band above 3.2..7.2 kHz
// by up to 76 %.
class HarshnessGuard
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept
    {
        states = {};
        updateBandGainIsOne();
    }

    // Takes the guard amount and the feedback gain G for the samples that follow; the
    // engine calls it only when its smoothed settings move.
    void setControls (const Voicing& voicing, double G) noexcept;
    // Both channels of one sample with the controls last set. Inline, with the usual path
    // first: the loop calls it every sample.
    StereoLanes process (StereoLanes x) noexcept
    {
        const auto finite = finiteMask (x);
        // The loop hands over clamped, finite values, so the per-lane masking is rare.
        if (!all (finite))
            return processPartlyFinite (x, finite);
        return processFinite (x);
    }
    // The same for a value known to be finite, as the loop's feedback is, clamped just before.
    StereoLanes processFinite (StereoLanes x) noexcept { return active ? reduce (states, x) : x; }

    // The same with this sample's controls set first.
    StereoLanes process (StereoLanes x, const Voicing& voicing, double G) noexcept
    {
        setControls (voicing, G);
        return process (x);
    }

    // Lets the envelopes and the reduction release over `frames` frames of silence, as process
    // would; whether the band held is above `level` or the high envelope still above the level
    // where the guard starts to act.
    void advanceSilently (std::int64_t frames) noexcept;
    bool holdsAbove (double level) const noexcept;

private:
    template <typename Value> struct State
    {
        Value split{}, highEnvelope{}, fullEnvelope{}, reduction{};
    };

    // Sets bandGainIsOne: below the gain ramp the reduction only releases, so once it is
    // exactly 0 it stays there until the controls change.
    void updateBandGainIsOne() noexcept { bandGainIsOne = gainRamp == 0.0 && released (states.reduction); }
    // A reduction of exactly 0 in both lanes (it is never negative), where releasing keeps it.
    static bool released (StereoLanes reduction) noexcept { return !any (lessThan (StereoLanes(), reduction)); }
    // Both channels as lanes; x must be finite.
    StereoLanes reduce (State<StereoLanes>& s, StereoLanes x) noexcept
    {
        s.split = s.split + splitCoef * (x - s.split);
        const auto hi = x - s.split;

        // The envelopes follow at every gain, so the guard acts at once when the gain rises.
        s.highEnvelope = follow (s.highEnvelope, absOf (hi));
        s.fullEnvelope = follow (s.fullEnvelope, absOf (x));

        // With the reduction held at 0 the high band's gain below is exactly 1, and multiplying
        // by it changes nothing.
        if (bandGainIsOne)
            return clampFinite (hi + s.split);

        // The target reduction. Below the gain ramp (every loop gain up to 0.74) it is exactly
        // 0, as the ramps are finite and not negative; the reduction (never negative) then only
        // releases toward it, which is what the full step gives with a target of 0.
        if (gainRamp != 0.0)
        {
            // The two fixed ramps with their spans' reciprocals folded in, so they multiply.
            const auto brightness =
                smoothRamp (limit01 ((s.highEnvelope / (s.fullEnvelope + 1.0e-6) - 0.46) * (1.0 / 0.36)));
            const auto presence = smoothRamp (limit01 ((s.highEnvelope - presenceFloor) * (1.0 / 0.162)));
            const auto k = limit01 (brightness * gainRamp * amount * presence);
            const auto rc = select (lessThan (s.reduction, k), reductionAttack, reductionRelease);
            s.reduction = (1.0 - rc) * k + rc * s.reduction;
        }
        else
        {
            s.reduction = reductionRelease * s.reduction;
            // Released to exactly 0, the reduction stays there until the controls change.
            bandGainIsOne = released (s.reduction);
        }

        const auto gh = limit (1.0 - 0.74 * s.reduction, 0.24, 1.0);
        return clampFinite (hi * gh + s.split);
    }
    // clampSafe for the finite values reduce makes from a finite x: only the clamp to -4..4.
    static StereoLanes clampFinite (StereoLanes x) noexcept { return limit (x, -4.0, 4.0); }
    // An envelope's step toward `level`: the attack while it rises, else the release.
    StereoLanes follow (StereoLanes envelope, StereoLanes level) const noexcept
    {
        const auto c = select (lessThan (envelope, level), envelopeAttack, envelopeRelease);
        return (1.0 - c) * level + c * envelope;
    }
    // Below this high-band envelope the guard's target reduction is 0.
    static constexpr double presenceFloor = 0.018;
    // Both channels when one or both are not finite: kept out of line, so the usual path
    // needs no stack frame.
    [[gnu::noinline]] StereoLanes processPartlyFinite (StereoLanes x, StereoLanes finite) noexcept;

    State<StereoLanes> states{};
    double sr = 0.0;
    // Depend on the sample rate only, so they are computed once per prepare. Like splitCoef,
    // kept in both lanes, so the two-lane form reads them without a broadcast per sample.
    StereoLanes envelopeAttack, envelopeRelease, reductionAttack, reductionRelease;
    SilentDecay silentEnvelopeRelease, silentReductionRelease; // the releases over skipped silence
    // The controls both channels share, from setControls.
    bool active = false; // prepared and the guard amount above its floor
    // The reduction is 0 in both lanes and stays there with these controls, so the high
    // band's gain is exactly 1.
    bool bandGainIsOne = false;
    double amount = 0.0; // the guard amount limited to 0..1
    StereoLanes splitCoef;
    double gainRamp = 0.0;
};
} // namespace veltrane::engine
