#include "engine/DelayEngine.h"

#include "engine/DelayTime.h"
#include "engine/EngineHelpers.h"
#include "engine/FeedbackGain.h"
#include "engine/ParameterSanitiser.h"
#include "engine/VoicingModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
    mainLines.jumpTo (delayLengthSamples (stored, sr, mainLines.length ()));
    harshnessGuard.prepare (sr);
    voicingInputs.invalidate ();
    loopGainInputs.invalidate ();
    writeMatrixInputs.invalidate ();
    mixInputs.invalidate ();
    ducking.prepare (sr);
    diffusion.prepare (sr);
    bloomNetwork.prepare (sr);
    densityTaps.prepare (sr);
    wetLayers.prepare (sr);
    reset ();
}

void DelayEngine::reset () noexcept
{
    mainLines.reset ();
    cutFilters.reset ();
    harshnessGuard.reset ();
    ducking.reset ();
    diffusion.reset ();
    bloomNetwork.reset ();
    densityTaps.reset ();
    wetLayers.reset ();
    softener = {};
}

void DelayEngine::process (juce::AudioBuffer<float>& buffer) noexcept { processBuffer (buffer); }

void DelayEngine::process (juce::AudioBuffer<double>& buffer) noexcept { processBuffer (buffer); }

template <typename Sample> void DelayEngine::processBuffer (juce::AudioBuffer<Sample>& buffer) noexcept
{
    if (sr <= 0.0)
    {
        buffer.clear ();
        return;
    }

    startBlock ();

    const int channels = buffer.getNumChannels ();
    const int numSamples = buffer.getNumSamples ();
    Sample* const* data = buffer.getArrayOfWritePointers ();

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

    for (int j = outputChannels; j < channels; ++j)
        buffer.clear (j, 0, numSamples);
}

void DelayEngine::startBlock () noexcept
{
    smoothers.setTargets (stored, sr);
    mainLines.moveTo (delayLengthSamples (stored, sr, mainLines.length ()));
}

StereoSample DelayEngine::processFrame (StereoSample dry, int channels) noexcept
{
    const auto& c = smoothers.next ();

    // Within a block the stored switches stay put, so repeated smoother values mean every
    // value derived from them below can be reused without comparing its inputs.
    const bool steady = settingsRepeated = smoothers.repeatedLastValues ();
    const auto feedbackEngine = stored.feedbackEngineEnabled ? 1.0 : 0.0;
    if (!steady && voicingInputs.changed ({c.diffusionAmount, c.bloomAmount, c.throwAmount, c.densityAmount, c.smearAmount,
                                c.epicAmount, c.typePosition, feedbackEngine, c.dampingCoef, c.tailAmount,
                                c.freezeAmount}))
    {
        typeWeights = typeWeightsAt (c.typePosition);
        VoicingInputs inputs;
        inputs.diffusion = c.diffusionAmount;
        inputs.bloom = std::min (std::max (c.bloomAmount + 0.3 * c.throwAmount, 0.0), 1.0);
        inputs.density = 0.5 * c.densityAmount;
        inputs.smear = c.smearAmount;
        inputs.epic = c.epicAmount;
        inputs.typePosition = c.typePosition;
        inputs.feedbackEngineEnabled = stored.feedbackEngineEnabled;
        voicing = computeVoicing (inputs, typeWeights);
        completeVoicing (voicing, c.dampingCoef, c.tailAmount, c.freezeAmount);
    }
    const auto& v = voicing;
    const auto& weights = typeWeights;

    // A mono buffer reads only the left line and hears it on both sides.
    auto wet = mainLines.readWet (std::min (channels, 2));
    if (channels == 1)
        wet.right = wet.left;

    const StereoSample gated{(1.0 - c.freezeAmount) * dry.left, (1.0 - c.freezeAmount) * dry.right};

    const auto envelope = ducking.process (dry.left, dry.right);
    const auto duckGain = limit01 (1.0 - (1.0 - 0.65 * c.throwAmount) * c.duckAmount * 0.85 * envelope);

    // Feedback path
    const StereoSample cut{cutFilters.process (0, wet.left, c.lowCutCoef, c.highCutCoef),
                           cutFilters.process (1, wet.right, c.lowCutCoef, c.highCutCoef)};
    const StereoSample diffused{diffusion.diffuse (0, cut.left, v), diffusion.diffuse (1, cut.right, v)};
    const auto bloom = bloomNetwork.process (diffused.left, diffused.right, v);
    const auto bloomNorm = 0.48 * v.bloomReturn + 1.0;
    const StereoSample merged{(bloom.left * v.bloomReturn + diffused.left) / bloomNorm,
                              (bloom.right * v.bloomReturn + diffused.right) / bloomNorm};
    const auto taps = densityTaps.process (merged.left, merged.right, v);
    if (!steady && loopGainInputs.changed ({c.feedbackAmount, c.repeatCount, c.throwAmount, c.freezeAmount, v.feedbackScale}))
        loopGain = feedbackGain (c.feedbackAmount, c.repeatCount, c.throwAmount, c.freezeAmount, v.feedbackScale);
    const auto G = loopGain;
    const auto tapsNorm = 0.18 * v.tapsReturn + 1.0;
    StereoSample fed{clampSafe ((taps.left * v.tapsReturn + merged.left) / tapsNorm * G),
                     clampSafe ((taps.right * v.tapsReturn + merged.right) / tapsNorm * G)};

    if (v.feedbackSoften > 0.001)
    {
        const auto k = 0.34 - 0.24 * v.feedbackSoften;
        softener.left = softener.left + (fed.left - softener.left) * k;
        fed.left = fed.left + (softener.left - fed.left) * v.feedbackSoften;
        softener.right = softener.right + (fed.right - softener.right) * k;
        fed.right = fed.right + (softener.right - fed.right) * v.feedbackSoften;
    }

    const auto drive = std::min (std::max (0.5 * c.driveAmount + 0.26 * v.gritAmount, 0.0), 1.0);
    const auto guarded = harshnessGuard.process (fed, v, G);
    const StereoSample shaped{softSaturate (guarded.left, drive), softSaturate (guarded.right, drive)};

    WetLayerSettings layerSettings;
    layerSettings.throwAmount = c.throwAmount;
    layerSettings.feedbackAmount = c.feedbackAmount;
    layerSettings.freezeAmount = c.freezeAmount;
    layerSettings.epicAmount = c.epicAmount;
    layerSettings.tailAmount = c.tailAmount;
    layerSettings.typePosition = c.typePosition;
    layerSettings.driveAmount = c.driveAmount;
    layerSettings.weights = weights;
    layerSettings.repeated = steady;
    const auto wetOut =
        wetLayers.process ({wet, diffused, bloom, taps, gated, mainLines.writePosition ()}, layerSettings, v);

    writeLines (shaped, inject (gated, c, v, weights), c, v);

    return outputStage (wetOut, dry, duckGain, c, v);
}

StereoSample DelayEngine::inject (StereoSample g, const SmoothedControls& c, const Voicing& v,
                                  const TypeWeights& w) const noexcept
{
    // Ping sends the input as a mono sum into the left line only.
    StereoSample e{(((g.left + g.right) / 2.0 - g.left) * c.pingAmount + g.left) * 0.52,
                   (1.0 - c.pingAmount) * g.right * 0.52};

    const auto P = std::min (0.44 * w.pingWeight + 0.64 * w.cloudWeight + 0.94 * w.gravityWeight, 1.0);
    if (P <= 0.001)
        return e;

    // Every type but the plain one twists the injected input between the sides.
    const auto y = limit ((0.28 * w.pingWeight + 0.82 + 0.34 * w.gravityWeight) * v.crossTwist, 0.0, 0.42);
    const auto n = std::sqrt (y * y + 1.0);
    auto jL = (y * e.right + e.left) / n;
    auto jR = (e.right - y * e.left) / n;

    const auto x = std::min ((0.5 * w.pingWeight + 1.45) * v.gritAmount + 0.04 * w.gravityWeight, 1.0);
    if (x > 0.001)
    {
        jL = softSaturate (jL * (0.54 * x + 1.0), x);
        jR = softSaturate (jR * (0.54 * x + 1.0), x);
    }

    const auto a = limit ((0.14 * v.diffuseMix + 0.24 + 0.1 * v.bloomReturn + 0.22 * v.gritAmount) * P, 0.0, 0.54);
    e.left = e.left + (jL - e.left) * a;
    e.right = e.right + (jR - e.right) * a;
    return e;
}

void DelayEngine::writeLines (StereoSample h, StereoSample e, const SmoothedControls& c, const Voicing& v) noexcept
{
    if (!settingsRepeated && writeMatrixInputs.changed ({c.crossGain, c.straightGain, v.crossTwist}))
    {
        matrixNorm = std::sqrt (c.crossGain * c.crossGain + c.straightGain * c.straightGain + 1.0e-9);
        twistNorm = std::sqrt (v.crossTwist * v.crossTwist + 1.0);
    }
    const auto u = (h.right - v.crossTwist * h.left) / twistNorm;
    const auto s = (v.crossTwist * h.right + h.left) / twistNorm;
    mainLines.write ((u * c.crossGain + s * c.straightGain) / matrixNorm + e.left,
                     (s * c.crossGain + u * c.straightGain) / matrixNorm + e.right);
}

StereoSample DelayEngine::outputStage (StereoSample o, StereoSample dry, double duckGain, const SmoothedControls& c,
                                       const Voicing& v) noexcept
{
    if (std::abs (v.wetSpread) > 0.001)
    {
        const auto m = (o.left + o.right) / 2.0;
        const auto s = (o.left - o.right) / 2.0 * limit (1.0 + v.wetSpread, 0.62, 1.9);
        o = {m + s, m - s};
    }

    const auto m = (o.left + o.right) / 2.0;
    const auto s = (o.left - o.right) / 2.0 * limit (c.widthAmount, 0.0, 1.5);
    const StereoSample w{(m + s) * duckGain, (m - s) * duckGain};

    // Equal-power mix; throw pushes it toward 92 % wet.
    if (!settingsRepeated && mixInputs.changed ({c.mixAmount, c.throwAmount}))
    {
        const auto x = limit01 ((0.92 - c.mixAmount) * c.throwAmount + c.mixAmount);
        const auto theta = x * std::numbers::pi / 2.0;
        wetGain = std::sin (theta);
        dryGain = std::cos (theta);
    }
    return {clampSafe ((wetGain * w.left + dryGain * dry.left) * c.outputLevel),
            clampSafe ((wetGain * w.right + dryGain * dry.right) * c.outputLevel)};
}
