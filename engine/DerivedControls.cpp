/*
 * Turns one frame's smoothed controls into the values the loop derives from them: type weights,
 * then a voicing built from the amounts and completed with damping, tail and freeze, then loop
 * gain, saturation, the inverse normalisers for the write matrix, twist, bloom and taps, and an
 * equal-power wet/dry pair. The voicing must be completed before loop gain and saturation read its
 * fields.
 */
#include "engine/DerivedControls.h"

#include "engine/EngineHelpers.h"
#include "engine/FeedbackGain.h"
#include "engine/VoicingModel.h"

#include <cmath>
#include <numbers>

namespace veltrane::engine
{
DerivedControls deriveControls (const SmoothedControls& c, bool feedbackEngineEnabled) noexcept
{
    DerivedControls d;
    d.weights = typeWeightsAt (c.typePosition);

    VoicingInputs inputs;
    inputs.diffusion = c.diffusionAmount;
    inputs.bloom = std::min (std::max (c.bloomAmount + 0.3 * c.throwAmount, 0.0), 1.0); // throw pushes the bloom
    inputs.density = 0.5 * c.densityAmount;
    inputs.smear = c.smearAmount;
    inputs.epic = c.epicAmount;
    inputs.typePosition = c.typePosition;
    inputs.feedbackEngineEnabled = feedbackEngineEnabled;
    d.voicing = computeVoicing (inputs, d.weights);
    completeVoicing (d.voicing, c.dampingCoef, c.tailAmount, c.freezeAmount);
    const auto& v = d.voicing;

    d.loopGain = feedbackGain (c.feedbackAmount, c.repeatCount, c.throwAmount, c.freezeAmount, v.feedbackScale);
    d.saturation = std::min (std::max (0.5 * c.driveAmount + 0.26 * v.gritAmount, 0.0), 1.0);
    // The 1.0e-9 keeps the root above zero when both the cross and straight gains are 0.
    d.inverseMatrixNorm = 1.0 / std::sqrt (c.crossGain * c.crossGain + c.straightGain * c.straightGain + 1.0e-9);
    d.inverseTwistNorm = 1.0 / std::sqrt (v.crossTwist * v.crossTwist + 1.0);
    d.inverseBloomNorm = 1.0 / (0.48 * v.bloomReturn + 1.0);
    d.inverseTapsNorm = 1.0 / (0.18 * v.tapsReturn + 1.0);

    // Throw pulls the wet share toward 0.92: at mix 0.3 with throw 1 the share is 0.92, with throw
    // 0 it stays 0.3. The sine and cosine of a quarter turn keep wet² + dry² = 1, so a share of
    // 0.5 gives both gains about 0.707.
    const auto wetShare = limit01 ((0.92 - c.mixAmount) * c.throwAmount + c.mixAmount);
    const auto theta = wetShare * std::numbers::pi / 2.0;
    d.wetGain = std::sin (theta);
    d.dryGain = std::cos (theta);
    return d;
}
} // namespace veltrane::engine
