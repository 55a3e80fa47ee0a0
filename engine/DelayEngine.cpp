#include "engine/DelayEngine.h"

#include "engine/DelayTime.h"
#include "engine/EngineHelpers.h"
#include "engine/FeedbackGain.h"
#include "engine/ParameterSanitiser.h"
#include "engine/VoicingModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veltrane::engine
{
namespace
{
// Announced block sizes beyond this only add spare line length; capping them keeps a
// bogus announcement from reserving unbounded memory.
constexpr int largestSparedBlock = 1 << 20;
} // namespace

void DelayEngine::setParameters (const EngineParameters& values) noexcept
{
    stored = sanitiseParameters (values, stored);
}

void DelayEngine::prepare (double sampleRate, int maximumBlockSize, int numChannels)
{
    const bool usable = std::isfinite (sampleRate) && sampleRate > 0.0 && sampleRate <= maximumSampleRate;
    sr = usable ? sampleRate : 0.0;
    blockSize = std::clamp (maximumBlockSize, 1, largestSparedBlock);
    outputChannels = std::max (numChannels, 1);

    smoothers.prepare (stored, sr);
    mainLines.prepare (sr, blockSize);
    mainLines.jumpTo (delayLengthSamples (stored, sr, mainLines.length()));
    harshnessGuard.prepare (sr);
    ducking.prepare (sr);
    diffusion.prepare (sr);
    bloomNetwork.prepare (sr);
    densityTaps.prepare (sr);
    wetLayers.prepare (sr);
    reset();
}

void DelayEngine::reset() noexcept
{
    mainLines.reset();
    cutFilters.reset();
    harshnessGuard.reset();
    ducking.reset();
    diffusion.reset();
    bloomNetwork.reset();
    densityTaps.reset();
    wetLayers.reset();
    softener = {};
}

void DelayEngine::process (float* const* channels, int channelCount, int frames) noexcept
{
    processChannels (channels, channelCount, frames);
}

void DelayEngine::process (double* const* channels, int channelCount, int frames) noexcept
{
    processChannels (channels, channelCount, frames);
}

template <typename Sample>
void DelayEngine::processChannels (Sample* const* data, int channels, int numSamples) noexcept
{
    const auto silence = [&] (int fromChannel)
    {
        for (int j = fromChannel; j < channels; ++j)
            std::fill (data[j], data[j] + numSamples, Sample{});
    };
    if (sr <= 0.0)
    {
        silence (0);
        return;
    }

    startBlock();

    for (int i = 0; i < numSamples; ++i)
    {
        StereoSample dry;
        if (channels > 0)
            dry.left = static_cast<double> (data[0][i]);
        dry.right = channels > 1 ? static_cast<double> (data[1][i]) : dry.left;

        const auto out = processFrame (dry, channels);
        for (int j = 0; j < channels; ++j)
            data[j][i] = static_cast<Sample> (j == 0 ? out.left : out.right);
    }

    silence (outputChannels);
}

void DelayEngine::startBlock() noexcept
{
    smoothers.setTargets (stored, sr);
    mainLines.moveTo (delayLengthSamples (stored, sr, mainLines.length()));
}

// One sample, in the order the signal flows: smoothed settings, line reads, input gate and
// ducking, the feedback path, the wet layers, injection and line writes, the output mix.
StereoSample DelayEngine::processFrame (StereoSample dry, int channels) noexcept
{
    const auto& c = smoothers.next();
    // Within a block the stored switches stay put, so settings that repeat the previous
    // frame's leave every derived value as it was.
    const bool settingsMoved = !smoothers.repeatedLastValues();
    if (settingsMoved)
        derived = deriveControls (c, stored.feedbackEngineEnabled);
    const auto& v = derived.voicing;

    // A mono buffer reads only the left line and hears it on both sides.
    auto wet = mainLines.readWet (std::min (channels, 2));
    if (channels == 1)
        wet.right = wet.left;

    const auto open = 1.0 - c.freezeAmount; // freeze closes the input to the lines
    const StereoSample gated{open * dry.left, open * dry.right};

    const auto envelope = ducking.process (dry.left, dry.right);
    const auto duckGain = limit01 (1.0 - (1.0 - 0.65 * c.throwAmount) * c.duckAmount * 0.85 * envelope);

    const auto feedback = feedbackPath (wet, c, v);

    WetLayerSettings layerSettings;
    layerSettings.throwAmount = c.throwAmount;
    layerSettings.feedbackAmount = c.feedbackAmount;
    layerSettings.freezeAmount = c.freezeAmount;
    layerSettings.epicAmount = c.epicAmount;
    layerSettings.tailAmount = c.tailAmount;
    layerSettings.typePosition = c.typePosition;
    layerSettings.driveAmount = c.driveAmount;
    layerSettings.weights = derived.weights;
    layerSettings.repeated = !settingsMoved;
    const auto wetOut = wetLayers.process (
        {wet, feedbackTaps.diffused, feedbackTaps.bloom, feedbackTaps.taps, gated, mainLines.writePosition()},
        layerSettings, v);

    writeLines (feedback, inject (gated, c), c);

    return outputStage (wetOut, dry, duckGain, c);
}

// Cut filters, diffusion, bloom, density taps, loop gain, softener, harshness guard and
// saturation: what goes back into the lines from what came out of them.
StereoSample DelayEngine::feedbackPath (StereoSample wet, const SmoothedControls& c, const Voicing& v) noexcept
{
    const StereoSample cut{cutFilters.process (0, wet.left, c.lowCutCoef, c.highCutCoef),
                           cutFilters.process (1, wet.right, c.lowCutCoef, c.highCutCoef)};
    const StereoSample diffused{diffusion.diffuse (0, cut.left, v), diffusion.diffuse (1, cut.right, v)};
    const auto bloom = bloomNetwork.process (diffused.left, diffused.right, v);

    const auto bloomScale = derived.inverseBloomNorm;
    const StereoSample withBloom{(bloom.left * v.bloomReturn + diffused.left) * bloomScale,
                                 (bloom.right * v.bloomReturn + diffused.right) * bloomScale};
    const auto taps = densityTaps.process (withBloom.left, withBloom.right, v);
    feedbackTaps = {diffused, bloom, taps};

    const auto G = derived.loopGain;
    const auto tapsScale = derived.inverseTapsNorm;
    StereoSample fed{clampSafe ((taps.left * v.tapsReturn + withBloom.left) * tapsScale * G),
                     clampSafe ((taps.right * v.tapsReturn + withBloom.right) * tapsScale * G)};

    if (v.feedbackSoften > 0.001)
    {
        const auto k = 0.34 - 0.24 * v.feedbackSoften;
        softener.left = softener.left + (fed.left - softener.left) * k;
        fed.left = fed.left + (softener.left - fed.left) * v.feedbackSoften;
        softener.right = softener.right + (fed.right - softener.right) * k;
        fed.right = fed.right + (softener.right - fed.right) * v.feedbackSoften;
    }

    const auto guarded = harshnessGuard.process (fed, v, G);
    return {softSaturate (guarded.left, derived.saturation), softSaturate (guarded.right, derived.saturation)};
}

// The gated input as it enters the lines: ping sends it as a mono sum into the left line
// only, and every type but the plain one twists it between the sides and saturates it.
StereoSample DelayEngine::inject (StereoSample g, const SmoothedControls& c) const noexcept
{
    const auto& v = derived.voicing;
    const auto& w = derived.weights;
    StereoSample e{(((g.left + g.right) / 2.0 - g.left) * c.pingAmount + g.left) * 0.52,
                   (1.0 - c.pingAmount) * g.right * 0.52};

    const auto typeShare = std::min (0.44 * w.pingWeight + 0.64 * w.cloudWeight + 0.94 * w.gravityWeight, 1.0);
    if (typeShare <= 0.001)
        return e;

    const auto twist = limit ((0.28 * w.pingWeight + 0.82 + 0.34 * w.gravityWeight) * v.crossTwist, 0.0, 0.42);
    const auto twistNorm = std::sqrt (twist * twist + 1.0);
    auto jL = (twist * e.right + e.left) / twistNorm;
    auto jR = (e.right - twist * e.left) / twistNorm;

    const auto grit = std::min ((0.5 * w.pingWeight + 1.45) * v.gritAmount + 0.04 * w.gravityWeight, 1.0);
    if (grit > 0.001)
    {
        jL = softSaturate (jL * (0.54 * grit + 1.0), grit);
        jR = softSaturate (jR * (0.54 * grit + 1.0), grit);
    }

    const auto blend =
        limit ((0.14 * v.diffuseMix + 0.24 + 0.1 * v.bloomReturn + 0.22 * v.gritAmount) * typeShare, 0.0, 0.54);
    e.left = e.left + (jL - e.left) * blend;
    e.right = e.right + (jR - e.right) * blend;
    return e;
}

// The stereo-mode matrix: straight, crossed or ping-pong, after the voicing's cross twist.
void DelayEngine::writeLines (StereoSample h, StereoSample e, const SmoothedControls& c) noexcept
{
    const auto twist = derived.voicing.crossTwist;
    const auto u = (h.right - twist * h.left) * derived.inverseTwistNorm;
    const auto s = (twist * h.right + h.left) * derived.inverseTwistNorm;
    mainLines.write ((u * c.crossGain + s * c.straightGain) * derived.inverseMatrixNorm + e.left,
                     (s * c.crossGain + u * c.straightGain) * derived.inverseMatrixNorm + e.right);
}

// Wet spread and width, ducking, then the equal-power mix with the dry input and the output level.
StereoSample DelayEngine::outputStage (StereoSample o, StereoSample dry, double duckGain,
                                       const SmoothedControls& c) const noexcept
{
    const auto spread = derived.voicing.wetSpread;
    if (std::abs (spread) > 0.001)
    {
        const auto mid = (o.left + o.right) / 2.0;
        const auto side = (o.left - o.right) / 2.0 * limit (1.0 + spread, 0.62, 1.9);
        o = {mid + side, mid - side};
    }

    const auto mid = (o.left + o.right) / 2.0;
    const auto side = (o.left - o.right) / 2.0 * limit (c.widthAmount, 0.0, 1.5);
    const StereoSample ducked{(mid + side) * duckGain, (mid - side) * duckGain};

    return {clampSafe ((derived.wetGain * ducked.left + derived.dryGain * dry.left) * c.outputLevel),
            clampSafe ((derived.wetGain * ducked.right + derived.dryGain * dry.right) * c.outputLevel)};
}
} // namespace veltrane::engine
