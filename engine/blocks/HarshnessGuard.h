#pragma once

#include "engine/controls/Voicing.h"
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
    // Both channels of one sample with the controls last set.
    StereoLanes process (StereoLanes x) noexcept;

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
    void updateBandGainIsOne() noexcept;
    // One channel, or both as lanes; x must be finite.
    template <typename Value> Value reduce (State<Value>& s, Value x) const noexcept;
    // Both channels when one or both are not finite: kept out of line, so the usual path
    // needs no stack frame.
    [[gnu::noinline]] StereoLanes processPartlyFinite (StereoLanes x, StereoLanes finite) noexcept;

    State<StereoLanes> states{};
    double sr = 0.0;
    // Depend on the sample rate only, so they are computed once per prepare. Like splitCoef,
    // kept in both lanes, so the two-lane form reads them without a broadcast per sample.
    StereoLanes envelopeAttack, envelopeRelease, reductionAttack, reductionRelease;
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
