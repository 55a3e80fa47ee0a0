/*
 * Works out the coefficients that WetLayers::process applies to each sample, and readies the epic
 * network and the wobble sine for a sample rate. process reads the coefficients, the two
 * saturation curves and epicAmount, and only setControls fills them, so setControls has to run
 * after prepare and before the first process. computeCoefficients is static and pure. One
 * intensity, built from throw, feedback, freeze and the voicing's bias, scales the layer levels,
 * the wobble and the drive, while the type weights and the grit shape the blend and the
 * saturation.
 */
#include "engine/blocks/WetLayers.h"

#include "engine/controls/ControlLimits.h"
#include "engine/controls/RateMatching.h"
#include "engine/lanes/EngineHelpers.h"

#include <cmath>
#include <numbers>

namespace veltrane::engine
{
void WetLayers::prepare (double sampleRate)
{
    epicNetwork.prepare (sampleRate);
    // The wobble turns 0.0037 radians per sample at 48 kHz; every rate wobbles as fast.
    wobbleSine =
        PositionSine (wobbleRadiansAtReference / (2.0 * std::numbers::pi) / samplesPerReferenceSample (sampleRate));
}

void WetLayers::reset() noexcept { epicNetwork.reset(); }

WetLayers::Coefficients WetLayers::computeCoefficients (const WetLayerSettings& s, const Voicing& v) noexcept
{
    Coefficients c;
    const auto pingWeight = s.weights.pingWeight;
    const auto cloudWeight = s.weights.cloudWeight;
    const auto gravityWeight = s.weights.gravityWeight;
    const auto grit = v.gritAmount;

    // Feedback at 0.72 with everything else at zero gives (0.72 - 0.08) / 0.64 = 1.0, which is
    // full raw intensity. With all inputs at zero the sum is negative and is limited before the
    // ramp.
    const auto rawIntensity = limitValue01 (
        (0.45 * s.throwAmount + s.feedbackAmount + 0.35 * s.freezeAmount + v.intensityBias - 0.08) * (1.0 / 0.64));
    const auto intensity = smoothRamp (rawIntensity);
    c.intensity = intensity;

    const auto bloomLayer = intensity * v.bloomReturn * 1.28 * v.layerLevel;
    const auto tapsLayer = intensity * v.tapsLayer * 1.62 * v.layerLevel;
    const auto diffusedLayer = intensity * v.diffuseMix * 0.82 * v.layerLevel;
    // Keeps the output near the raw level as the layers grow. With bloomLayer = tapsLayer = 1 the
    // norm is 1 / 1.32 ≈ 0.76.
    c.layerNorm = 1.0 / (0.18 * bloomLayer + 1.0 + 0.14 * tapsLayer);
    c.diffusedLayer = 0.68 * diffusedLayer;
    c.bloomLayer = bloomLayer;
    c.tapsLayer = tapsLayer;

    const auto typeCharacter = limitValue01 (0.72 * cloudWeight + 0.46 * pingWeight + 0.96 * gravityWeight);
    // The cap at 0.38 means the raw echo always keeps at least 62% of its weight against the
    // diffusion.
    c.blend = atMost ((0.15 * v.diffuseMix + 0.065 + 0.07 * v.bloomReturn + 0.2 * grit + 0.075 * gravityWeight) *
                          typeCharacter * (0.6 * intensity + 0.7),
                      0.38);

    c.saturation = atMost ((0.42 * pingWeight + 0.62) * grit + 0.045 * gravityWeight, 1.0);
    c.saturationMix = limitValue ((0.42 * c.saturation + 0.1) * typeCharacter, 0.0, 0.26);
    c.saturationGain = (0.34 * typeCharacter + 0.54) * c.saturation + 1.0;

    // At or below 0.001 the three epic coefficients stay zero, which matches process and
    // advanceSilently skipping the network there.
    if (s.epicAmount > 0.001)
    {
        // The amount reaches the top of the ramp at 0.8.
        const auto epic = smoothRamp (limitValue01 (s.epicAmount * (1.0 / 0.8)));
        const auto feedbackShare = 0.18 * s.feedbackAmount;
        c.epicSend = (feedbackShare + 0.12) * epic;
        c.epicFeed = (feedbackShare + 0.82) * epic;
        c.epicReturn = 0.58 * epic + 0.88;
    }

    c.wobbleDepth = atMost ((1.1 * intensity + 0.3) * v.wobbleDepth, 1.0);
    // The cross amount never exceeds 0.62, so each side keeps at least 38% of itself.
    c.wobbleCross = limitValue ((0.36 * intensity + 0.22) * c.wobbleDepth, 0.0, 0.62);

    c.drive = atMost ((0.36 * intensity + 0.24) * s.driveAmount + 0.16 * grit, 1.0);
    c.driveMix = limitValue (0.68 * c.drive, 0.0, 0.52);
    c.drivePre = 0.72 * c.drive + 1.0;
    c.drivePost = 0.08 * c.drive + 1.0;
    return c;
}

void WetLayers::setControls (const WetLayerSettings& settings, const Voicing& voicing) noexcept
{
    coefficients = computeCoefficients (settings, voicing);
    // Both curves are rebuilt from the new amounts so that process never shapes with stale curves.
    saturationCurve = SaturationCurve (coefficients.saturation);
    driveCurve = SaturationCurve (coefficients.drive);
    epicAmount = settings.epicAmount;
    epicNetwork.setControls (settings.epicAmount, settings.tailAmount, settings.typePosition);
}
} // namespace veltrane::engine
