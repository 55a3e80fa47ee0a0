#include "engine/controls/DerivedControls.h"

#include "engine/controls/ControlLimits.h"
#include "engine/controls/FeedbackGain.h"
#include "engine/controls/LoopGainBound.h"
#include "engine/controls/VoicingModel.h"
#include "engine/lanes/EngineHelpers.h"
#include "engine/lanes/FastMaths.h"

#include <cmath>

namespace veltrane::engine
{
namespace
{
void deriveInjection (DerivedControls& derived, const SmoothedControls& controls) noexcept
{
    // Left: gL + ((gL + gR) / 2 - gL) ping; right: (1 - ping) gR; both scaled by 0.52.
    const auto ping = controls[{"stereoMode", pingAmount}];
    derived.injectOwn = StereoLanes (1.0 - ping / 2.0, 1.0 - ping) * 0.52;
    derived.injectOther = StereoLanes (ping / 2.0, 0.0) * 0.52;

    const auto& voicing = derived.voicing;
    const auto& weights = derived.weights;
    derived.injectShare =
        atMost (0.44 * weights.pingWeight + 0.64 * weights.cloudWeight + 0.94 * weights.gravityWeight, 1.0);
    // Left gains twist times the right side, right loses twist times the left.
    const auto twist =
        limitValue ((0.28 * weights.pingWeight + 0.82 + 0.34 * weights.gravityWeight) * voicing.crossTwist, 0.0, 0.42);
    derived.injectTwist = twist;
    derived.inverseInjectNorm = 1.0 / std::sqrt (twist * twist + 1.0);
    derived.injectGrit =
        atMost ((0.5 * weights.pingWeight + 1.45) * voicing.gritAmount + 0.04 * weights.gravityWeight, 1.0);
    derived.injectSaturation = SaturationCurve (derived.injectGrit);
    derived.injectBlend =
        limitValue ((0.14 * voicing.diffuseMix + 0.24 + 0.1 * voicing.bloomReturn + 0.22 * voicing.gritAmount) *
                        derived.injectShare,
                    0.0, 0.54);
}

// Mid and side of a stereo pair scaled by 1 and sideGain: (mid + side, mid - side) with the
// side scaled, as a matrix whose diagonal is `direct` and off-diagonal `crossed`.
struct WidthMatrix
{
    double direct = 1.0, crossed = 0.0;
};

WidthMatrix widthMatrix (double sideGain) noexcept { return {(1.0 + sideGain) / 2.0, (1.0 - sideGain) / 2.0}; }

void deriveOutputMix (DerivedControls& derived, const SmoothedControls& controls) noexcept
{
    // The wet spread first (only beyond 0.001), then the width; both matrices are symmetric
    // with equal diagonals, so their product is too.
    const auto spread = derived.voicing.wetSpread;
    const auto first = std::abs (spread) > 0.001 ? widthMatrix (limitValue (1.0 + spread, 0.62, 1.9)) : WidthMatrix{};
    const auto second = widthMatrix (limitValue (controls["width"], 0.0, 1.5));
    const auto gain = derived.wetGain * controls["outputGain"];
    derived.wetDirect = (second.direct * first.direct + second.crossed * first.crossed) * gain;
    derived.wetCrossed = (second.direct * first.crossed + second.crossed * first.direct) * gain;
    derived.dryLevel = derived.dryGain * controls["outputGain"];
}
} // namespace

DerivedControls deriveControls (const SmoothedControls& controls, bool feedbackEngineEnabled) noexcept
{
    DerivedControls derived;
    deriveControls (derived, controls, feedbackEngineEnabled);
    return derived;
}

void deriveControls (DerivedControls& derived, const SmoothedControls& controls, bool feedbackEngineEnabled) noexcept
{
    derived.weights = typeWeightsAt (controls["delayType"]);
    const auto inputs =
        voicingInputsFrom (controls["diffusion"], controls["bloom"], controls["throw"], controls["density"],
                           controls["smear"], controls["epicEngine"], controls["delayType"], feedbackEngineEnabled);
    computeVoicing (derived.voicing, inputs, derived.weights);
    deriveFromVoicing (derived, controls);
}

void deriveFromVoicing (DerivedControls& derived, const SmoothedControls& controls) noexcept
{
    completeVoicing (derived.voicing, controls["damping"], controls["tail"], controls["freeze"]);
    const auto& voicing = derived.voicing;

    derived.loopGain = feedbackGain (controls["feedback"], controls["repeat"], controls["throw"], controls["freeze"],
                                     voicing.feedbackScale);
    derived.loopSaturation =
        SaturationCurve (atMost (atLeast (0.5 * controls["drive"] + 0.26 * voicing.gritAmount, 0.0), 1.0));
    // Reciprocals that keep the stereo-mode matrix and the cross twist at unit power.
    const auto straight = controls[{"stereoMode", straightGain}], cross = controls[{"stereoMode", crossGain}];
    const auto inverseMatrixNorm = 1.0 / std::sqrt (cross * cross + straight * straight + 1.0e-9);
    const auto inverseTwistNorm = 1.0 / std::sqrt (voicing.crossTwist * voicing.crossTwist + 1.0);
    // The twist takes `twist` times the left side from the right line and adds as much of the
    // right to the left one (hR - twist hL, hL + twist hR); the mode matrix then mixes the two.
    const auto twist = voicing.crossTwist;
    const auto norms = inverseTwistNorm * inverseMatrixNorm;
    derived.lineOwn = StereoLanes (straight - twist * cross, straight + twist * cross) * norms;
    derived.lineOther = StereoLanes (cross + twist * straight, cross - twist * straight) * norms;
    derived.inverseBloomNorm = 1.0 / (0.48 * voicing.bloomReturn + 1.0);
    derived.inverseTapsNorm = 1.0 / (0.18 * voicing.tapsReturn + 1.0);
    // The bloom and tap returns and the mode matrix can raise what recirculates above the
    // loop gain; where together they would keep a sound alive, the loop gain gives way.
    derived.loopGain =
        loopGainWithinCeiling (derived.loopGain, largestReturnGain (voicing, derived.lineOwn, derived.lineOther),
                               controls["freeze"], controls["throw"]);

    const auto wetShare = limitValue01 ((0.92 - controls["mix"]) * controls["throw"] + controls["mix"]);
    // sin and cos of wetShare pi / 2, a quarter of wetShare in cycles, by the polynomial sine
    // (the library's pair costs several times as much, every sample while the settings move):
    // the cosine as 1 - 2 sin^2 of half the angle, which is exactly 1 at a mix of 0, so the dry
    // signal then passes untouched.
    const auto quarter = 0.25 * wetShare;
    const auto sines = sineOfCycles (StereoLanes (quarter, 0.5 * quarter));
    const auto halfSine = sines.right();
    derived.inputOpen = 1.0 - controls["freeze"];
    derived.duckDepth = (1.0 - 0.65 * controls["throw"]) * controls["duck"] * 0.85;
    derived.wetGain = sines.left();
    derived.dryGain = 1.0 - 2.0 * halfSine * halfSine;
    deriveInjection (derived, controls);
    deriveOutputMix (derived, controls);
}
} // namespace veltrane::engine
