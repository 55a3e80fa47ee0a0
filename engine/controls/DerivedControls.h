#pragma once

#include "engine/controls/SmoothedControls.h"
#include "engine/controls/Voicing.h"
#include "engine/controls/VoicingModel.h"
#include "engine/lanes/StereoLanes.h"

namespace veltrane::engine
{
// Every value the loop derives from the smoothed settings alone. They change only when the
// smoothers move, so the engine works them out once per move instead of once per sample.
struct DerivedControls
{
    TypeWeights weights; // how much of each delay type the type position holds
    Voicing voicing;
    double loopGain = 0.0;          // gain per pass round the feedback loop
    SaturationCurve loopSaturation; // the soft saturation after the harshness guard
    // Reciprocals of the normalisations the loop divides by, so each sample multiplies.
    double inverseBloomNorm = 1.0; // the bloom return's mix with the diffused signal
    double inverseTapsNorm = 1.0;  // the density taps' return's mix with it
    double wetGain = 0.0;          // equal-power mix, throw pushing it toward 92 % wet
    double dryGain = 1.0;

    // The voicing's cross twist and the stereo-mode matrix (straight, crossed or ping-pong) as
    // one 2x2 matrix on what the feedback path writes back: gains on each line's own side and
    // on the other side, both norms included.
    StereoLanes lineOwn{1.0}, lineOther{0.0};

    double inputOpen = 1.0; // the input's share that passes the freeze gate into the lines
    double duckDepth = 0.0; // how far the ducking envelope pulls the wet signal down

    // The input's injection into the lines, as gains on each side's own input and on the
    // other side's, scale included: ping sends a mono sum into the left line only.
    StereoLanes injectOwn{0.52}, injectOther{0.0};
    // How much of the twisted and saturated version
    // the delay type blends in (no blend at or below 0.001), its cross twist, the
    // twist's unit-power reciprocal and its grit.
    double injectShare = 0.0;
    double injectTwist = 0.0;
    double inverseInjectNorm = 1.0;
    double injectGrit = 0.0;
    SaturationCurve injectSaturation; // the saturation of the grit
    double injectBlend = 0.0;

    // The output stage: the wet spread and width as one matrix, with the wet gain and the
    // output level folded in. Each side keeps wetDirect of itself and takes wetCrossed of
    // the other; the dry input is scaled by dryLevel.
    double wetDirect = 0.0;
    double wetCrossed = 0.0;
    double dryLevel = 1.0;
};

// `feedbackEngineEnabled` picks the voicing model; it is a stored switch, not smoothed.
DerivedControls deriveControls (const SmoothedControls& controls, bool feedbackEngineEnabled) noexcept;
// The same, written over `derived` (every value is set), for the loop that follows the
// controls while they move and would otherwise copy the whole set every sample.
void deriveControls (DerivedControls& derived, const SmoothedControls& controls, bool feedbackEngineEnabled) noexcept;

// The rest of deriveControls, for `derived` whose weights and voicing (as computeVoicing
// leaves it) are already this sample's: completes the voicing and works out every other value.
void deriveFromVoicing (DerivedControls& derived, const SmoothedControls& controls) noexcept;
} // namespace veltrane::engine
