#include "engine/blocks/WetLayers.h"

#include "engine/lanes/EngineHelpers.h"
#include "engine/lanes/FastMaths.h"
#include "engine/lanes/StereoLanes.h"

#include <cmath>

namespace veltrane::engine
{
void WetLayers::prepare (double sampleRate)
{
    epicNetwork.prepare (sampleRate);
    haveCoefficients = false;
}

void WetLayers::reset() noexcept { epicNetwork.reset(); }

WetLayers::Coefficients WetLayers::computeCoefficients (const WetLayerSettings& s, const Voicing& v) noexcept
{
    Coefficients c;
    const auto wP = s.weights.pingWeight;
    const auto wC = s.weights.cloudWeight;
    const auto wG = s.weights.gravityWeight;
    const auto grit = v.gritAmount;

    const auto i0 =
        limit01 ((0.45 * s.throwAmount + s.feedbackAmount + 0.35 * s.freezeAmount + v.intensityBias - 0.08) / 0.64);
    const auto intensity = smoothRamp (i0);
    c.intensity = intensity;

    const auto lb = intensity * v.bloomReturn * 1.28 * v.layerLevel;
    const auto lt = intensity * v.tapsLayer * 1.62 * v.layerLevel;
    const auto ld = intensity * v.diffuseMix * 0.82 * v.layerLevel;
    c.layerNorm = 1.0 / (0.18 * lb + 1.0 + 0.14 * lt);
    c.diffusedLayer = 0.68 * ld;
    c.bloomLayer = lb;
    c.tapsLayer = lt;

    const auto tc = limit01 (0.72 * wC + 0.46 * wP + 0.96 * wG);
    c.blend = std::min ((0.15 * v.diffuseMix + 0.065 + 0.07 * v.bloomReturn + 0.2 * grit + 0.075 * wG) * tc *
                            (0.6 * intensity + 0.7),
                        0.38);

    c.saturation = std::min ((0.42 * wP + 0.62) * grit + 0.045 * wG, 1.0);
    c.saturationMix = limit ((0.42 * c.saturation + 0.1) * tc, 0.0, 0.26);
    c.saturationGain = (0.34 * tc + 0.54) * c.saturation + 1.0;

    if (s.epicAmount > 0.001)
    {
        const auto e = smoothRamp (limit01 (s.epicAmount / 0.8));
        const auto f = 0.18 * s.feedbackAmount;
        c.epicSend = (f + 0.12) * e;
        c.epicFeed = (f + 0.82) * e;
        c.epicReturn = 0.58 * e + 0.88;
    }

    c.wobbleDepth = std::min ((1.1 * intensity + 0.3) * v.wobbleDepth, 1.0);
    c.wobbleCross = limit ((0.36 * intensity + 0.22) * c.wobbleDepth, 0.0, 0.62);

    c.drive = std::min ((0.36 * intensity + 0.24) * s.driveAmount + 0.16 * grit, 1.0);
    c.driveMix = limit (0.68 * c.drive, 0.0, 0.52);
    c.drivePre = 0.72 * c.drive + 1.0;
    c.drivePost = 0.08 * c.drive + 1.0;
    return c;
}

StereoLanes WetLayers::process (const WetLayerInputs& in, const WetLayerSettings& settings,
                                const Voicing& voicing) noexcept
{
    // The smoothed settings sit still most of the time, so the coefficients usually carry over.
    if (!(settings.repeated && haveCoefficients))
    {
        coefficients = computeCoefficients (settings, voicing);
        haveCoefficients = true;
    }
    const auto& c = coefficients;

    // Both channels as the lanes of one value; only the wobble mixes them.
    auto o = in.wet;
    const auto diffused = in.diffused;

    if (c.blend > 0.001)
        o = o + (diffused - o) * c.blend;

    if (c.saturation > 0.001)
        o = o + (softSaturate (o * c.saturationGain, c.saturation) - o) * c.saturationMix;

    o = o + (c.diffusedLayer * diffused + c.bloomLayer * in.bloom + c.tapsLayer * in.taps) * c.layerNorm;

    if (settings.epicAmount > 0.001)
    {
        const auto send = o * c.epicSend + in.gated * c.epicFeed;
        const StereoLanes x = epicNetwork.process (send.left(), send.right(), settings.epicAmount, settings.tailAmount,
                                                   settings.typePosition);
        o = o + x * c.epicReturn;
    }

    if (c.wobbleDepth > 0.001)
    {
        // Restarts whenever the main write position wraps. Each side leans toward the other
        // by the cross amount, and the wobble adds the other side to the left and takes it
        // from the right.
        const auto w = sineOfCycles (in.writePosition * (0.0037 / 6.283185307179586)) * c.wobbleDepth;
        const auto k = 0.24 * w;
        const auto other = swapped (o);
        o = o + (other - o) * c.wobbleCross + StereoLanes (k, -k) * other;
    }

    if (c.drive > 0.001)
        o = o + (softSaturate (c.drivePre * o, c.drive) * c.drivePost - o) * c.driveMix;
    return o;
}
} // namespace veltrane::engine
