#pragma once

#include "engine/ChangeDetector.h"
#include "engine/StereoLanes.h"
#include "engine/StereoSample.h"
#include "engine/Voicing.h"

namespace veltrane::engine
{
// A dynamic high-band reducer for the feedback path: it only acts when the feedback gain
// is high and the recirculating sound turns bright, then cuts the band above 3.2..7.2 kHz
// by up to 76 %.
class HarshnessGuard
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept { states = {}; }

    // G is this sample's feedback gain.
    double process (int channel, double x, const Voicing& voicing, double G) noexcept;
    // Both channels of one sample; the same as a call per channel.
    StereoLanes process (StereoLanes x, const Voicing& voicing, double G) noexcept;

private:
    template <typename Value> struct State
    {
        Value split{}, highEnvelope{}, fullEnvelope{}, reduction{};
    };

    // Brings the values shared by both channels up to date; returns the limited guard amount.
    double updateShared (const Voicing& voicing, double G) noexcept;
    // One channel, or both as lanes; x must be finite.
    template <typename Value> Value reduce (State<Value>& s, Value x, double a) const noexcept;

    State<StereoLanes> states{};
    double sr = 0.0;
    // Depend on the sample rate only, so they are computed once per prepare.
    double envelopeAttack = 0.0, envelopeRelease = 0.0, reductionAttack = 0.0, reductionRelease = 0.0;
    // Depends on the guard amount, which rarely moves; both channels share it.
    ChangeDetector<1> splitInputs;
    double splitCoef = 0.0;
    ChangeDetector<1> gainInputs;
    double gainRamp = 0.0;
};
} // namespace veltrane::engine
