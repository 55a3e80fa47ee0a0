#include "engine/controls/DerivedControls.h"

#include "engine/controls/FeedbackGain.h"
#include "engine/controls/VoicingModel.h"
#include "engine/lanes/EngineHelpers.h"

#include <cmath>
#include <numbers>

namespace veltrane::engine
{
namespace
{
void deriveInjection (DerivedControls& d, const SmoothedControls& c) noexcept
{
    // Left: gL + ((gL + gR) / 2 - gL) ping; right: (1 - ping) gR; both scaled by 0.52.
    const auto ping = c[{"stereoMode", pingAmount}];
    d.injectOwn = StereoLanes (1.0 - ping / 2.0, 1.0 - ping) * 0.52;
    d.injectOther = StereoLanes (ping / 2.0, 0.0) * 0.52;

    const auto& v = d.voicing;
    const auto& w = d.weights;
    d.injectShare = std::min (0.44 * w.pingWeight + 0.64 * w.cloudWeight + 0.94 * w.gravityWeight, 1.0);
    // Left gains twist times the right side, right loses twist times the left.
    const auto twist = limit ((0.28 * w.pingWeight + 0.82 + 0.34 * w.gravityWeight) * v.crossTwist, 0.0, 0.42);
    d.injectTwist = twist;
    d.inverseInjectNorm = 1.0 / std::sqrt (twist * twist + 1.0);
    d.injectGrit = std::min ((0.5 * w.pingWeight + 1.45) * v.gritAmount + 0.04 * w.gravityWeight, 1.0);
    d.injectBlend =
        limit ((0.14 * v.diffuseMix + 0.24 + 0.1 * v.bloomReturn + 0.22 * v.gritAmount) * d.injectShare, 0.0, 0.54);
}

// Mid and side of a stereo pair scaled by 1 and sideGain: (mid + side, mid - side) with the
// side scaled, as a matrix whose diagonal is `direct` and off-diagonal `crossed`.
struct WidthMatrix
{
    double direct = 1.0, crossed = 0.0;
};

WidthMatrix widthMatrix (double sideGain) noexcept { return {(1.0 + sideGain) / 2.0, (1.0 - sideGain) / 2.0}; }

void deriveOutputMix (DerivedControls& d, const SmoothedControls& c) noexcept
{
    // The wet spread first (only beyond 0.001), then the width; both matrices are symmetric
    // with equal diagonals, so their product is too.
    const auto spread = d.voicing.wetSpread;
    const auto first = std::abs (spread) > 0.001 ? widthMatrix (limit (1.0 + spread, 0.62, 1.9)) : WidthMatrix{};
    const auto second = widthMatrix (limit (c["width"], 0.0, 1.5));
    const auto gain = d.wetGain * c["outputGain"];
    d.wetDirect = (second.direct * first.direct + second.crossed * first.crossed) * gain;
    d.wetCrossed = (second.direct * first.crossed + second.crossed * first.direct) * gain;
    d.dryLevel = d.dryGain * c["outputGain"];
}
} // namespace

DerivedControls deriveControls (const SmoothedControls& c, bool feedbackEngineEnabled) noexcept
{
    DerivedControls d;
    d.weights = typeWeightsAt (c["delayType"]);

    VoicingInputs inputs;
    inputs.diffusion = c["diffusion"];
    inputs.bloom = std::min (std::max (c["bloom"] + 0.3 * c["throw"], 0.0), 1.0); // throw pushes the bloom
    inputs.density = 0.5 * c["density"];
    inputs.smear = c["smear"];
    inputs.epic = c["epicEngine"];
    inputs.typePosition = c["delayType"];
    inputs.feedbackEngineEnabled = feedbackEngineEnabled;
    d.voicing = computeVoicing (inputs, d.weights);
    completeVoicing (d.voicing, c["damping"], c["tail"], c["freeze"]);
    const auto& v = d.voicing;

    d.loopGain = feedbackGain (c["feedback"], c["repeat"], c["throw"], c["freeze"], v.feedbackScale);
    d.saturation = std::min (std::max (0.5 * c["drive"] + 0.26 * v.gritAmount, 0.0), 1.0);
    // Reciprocals that keep the stereo-mode matrix and the cross twist at unit power.
    const auto inverseMatrixNorm =
        1.0 / std::sqrt (c[{"stereoMode", crossGain}] * c[{"stereoMode", crossGain}] +
                         c[{"stereoMode", straightGain}] * c[{"stereoMode", straightGain}] + 1.0e-9);
    const auto inverseTwistNorm = 1.0 / std::sqrt (v.crossTwist * v.crossTwist + 1.0);
    // The twist takes t times the left side from the right line and adds t times the right
    // to the left one (u = hR - t hL, s = hL + t hR); the mode matrix then mixes u and s.
    const auto t = v.crossTwist, straight = c[{"stereoMode", straightGain}], cross = c[{"stereoMode", crossGain}];
    const auto norms = inverseTwistNorm * inverseMatrixNorm;
    d.lineOwn = StereoLanes (straight - t * cross, straight + t * cross) * norms;
    d.lineOther = StereoLanes (cross + t * straight, cross - t * straight) * norms;
    d.inverseBloomNorm = 1.0 / (0.48 * v.bloomReturn + 1.0);
    d.inverseTapsNorm = 1.0 / (0.18 * v.tapsReturn + 1.0);

    const auto wetShare = limit01 ((0.92 - c["mix"]) * c["throw"] + c["mix"]);
    const auto theta = wetShare * std::numbers::pi / 2.0;
    d.inputOpen = 1.0 - c["freeze"];
    d.duckDepth = (1.0 - 0.65 * c["throw"]) * c["duck"] * 0.85;
    d.wetGain = std::sin (theta);
    d.dryGain = std::cos (theta);
    deriveInjection (d, c);
    deriveOutputMix (d, c);
    return d;
}
} // namespace veltrane::engine
