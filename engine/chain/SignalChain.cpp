#include "engine/chain/SignalChain.h"

#include "engine/controls/DelayTime.h"
#include "engine/controls/FeedbackGain.h"
#include "engine/controls/ParameterSanitiser.h"
#include "engine/controls/RateMatching.h"
#include "engine/controls/VoicingModel.h"
#include "engine/lanes/EngineHelpers.h"
#include "engine/lanes/SilentStretch.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace veltrane::engine
{
namespace
{
// Announced block sizes beyond this only add spare line length; capping them keeps a
// bogus announcement from reserving unbounded memory.
constexpr int largestSparedBlock = 1 << 20;

// Frames of silent input between two scans of everything the chain holds, while it has not
// died away: the first after this many, then twice as many each time up to the largest.
constexpr std::int64_t firstCheckInterval = 4096;
constexpr std::int64_t largestCheckInterval = 65536;
} // namespace

void SignalChain::setParameters (const EngineParameters& values) noexcept
{
    const auto next = sanitiseParameters (values, stored);
    const bool changed = !(next == stored);
    storedMoved = storedMoved || changed;
    targetsStale = targetsStale || changed;
    stored = next;
}

void SignalChain::prepare (double sampleRate, int maximumBlockSize, int numChannels)
{
    const bool usable = std::isfinite (sampleRate) && sampleRate > 0.0 && sampleRate <= maximumSampleRate;
    sr = usable ? sampleRate : 0.0;
    blockSize = std::clamp (maximumBlockSize, 1, largestSparedBlock);
    outputChannels = std::max (numChannels, 1);

    smoothers.prepare (stored, sr);
    mainLines.prepare (sr);
    mainLines.jumpTo (delayLengthSamples (stored, sr, mainLines.length()));
    harshnessGuard.prepare (sr);
    ducking.prepare (sr);
    diffusion.prepare (sr);
    bloomNetwork.prepare (sr);
    densityTaps.prepare (sr);
    wetLayers.prepare (sr);
    bypass.prepare (sr);
    unheard = true;
    storedMoved = false; // the smoothers start on the stored settings
    targetsStale = true; // and the first block sets their targets
    reset();
}

void SignalChain::reset() noexcept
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
    bypass.settle();
    // The reset ended any crossfade on the tap it started from: the next block moves on to the
    // stored delay time again.
    targetsStale = true;
    // Everything held is zero now.
    resting = true;
    mainLinesStale = 0;
    restingSpan = mainLines.length();
    framesUntilCheck = firstCheckInterval;
    checkInterval = firstCheckInterval;
}

void SignalChain::process (float* const* channels, int channelCount, int frames) noexcept
{
    processChannels (channels, channelCount, frames);
}

void SignalChain::process (double* const* channels, int channelCount, int frames) noexcept
{
    processChannels (channels, channelCount, frames);
}

template <typename Sample>
void SignalChain::processChannels (Sample* const* data, int channels, int numSamples) noexcept
{
    const auto silence = [&] (int fromChannel, int frames)
    {
        for (int j = fromChannel; j < channels; ++j)
            std::fill (data[j], data[j] + frames, Sample{});
    };
    if (sr <= 0.0)
    {
        silence (0, numSamples);
        return;
    }
    // Nothing was heard since prepare: a switch made before the first block has nothing to fade from.
    if (std::exchange (unheard, false))
        bypass.settle();
    // Bypassed: nothing moves, and the input is the output.
    if (bypass.resting())
        return;

    startBlock();
    // A batch of voicings holds for the block it was worked out in: the next one may bring new
    // targets or switches.
    voicingsTaken = VoicingBatch::size;
    const bool parametersMoved = std::exchange (storedMoved, false);
    // The derived controls also read a stored switch that is not smoothed (which voicing model
    // runs), so a block whose stored settings changed works them out again. Otherwise only
    // moving smoothers do.
    if (parametersMoved)
        smoothers.reportNextAsMoved();
    int first = bypass.fading() ? processBypassFade (data, channels, numSamples) : 0;
    if (bypass.resting())
    {
        silence (outputChannels, first);
        return;
    }
    const int silentFrames = leadingSilence (data, channels, first, numSamples);
    if (skippingSilence && resting && !parametersMoved && smoothers.resting() && silentFrames > 0)
    {
        skipSilence (silentFrames);
        for (int j = 0; j < channels; ++j)
            std::fill (data[j] + first, data[j] + first + silentFrames, Sample{});
        first += silentFrames;
    }
    if (first < numSamples)
    {
        // A stereo buffer, the usual case, gets a loop with its channel count fixed.
        if (channels == 2)
            processFrames<2, false> (data, channels, first, numSamples);
        else
            processFrames<0, false> (data, channels, first, numSamples);
        if (skippingSilence)
            checkForRest (data, channels, numSamples, silentFrames == numSamples);
    }
    silence (outputChannels, numSamples);
}

template <typename Sample>
int SignalChain::processBypassFade (Sample* const* data, int channels, int numSamples) noexcept
{
    const int frames = std::min (numSamples, bypass.framesLeft());
    if (channels == 2)
        processFrames<2, true> (data, channels, 0, frames);
    else
        processFrames<0, true> (data, channels, 0, frames);
    lineInputShare = 1.0;
    // The fade ran the loop on whatever came in: the silence scans start again.
    resting = false;
    framesUntilCheck = 0;
    checkInterval = firstCheckInterval;
    return frames;
}

template <typename Sample>
int SignalChain::leadingSilence (Sample* const* data, int channels, int first, int numSamples) noexcept
{
    // Only the first two channels are read; a NaN counts as sound.
    int silent = numSamples - first;
    for (int j = 0; j < std::min (channels, 2); ++j)
        silent = zerosAtStart (data[j] + first, silent);
    return silent;
}

void SignalChain::skipSilence (int frames) noexcept
{
    // The loop's first frame of the block hands out the settings and derives from them; at
    // rest every later frame repeats them. Which blocks run free depends on them.
    const auto& controls = smoothers.next();
    if (smoothers.moved())
        followControls (controls);
    mainLines.advanceSilently (frames, mainLinesStale);
    mainLinesStale = std::max<std::int64_t> (mainLinesStale - frames, 0);
    ducking.advanceSilently (frames);
    diffusion.advanceSilently (frames);
    bloomNetwork.advanceSilently (frames, derived.voicing);
    densityTaps.advanceSilently (frames, derived.voicing);
    harshnessGuard.advanceSilently (frames);
    wetLayers.advanceSilently (frames);
    framesSkipped += frames;
}

template <typename Sample>
void SignalChain::checkForRest (Sample* const* data, int channels, int numSamples, bool inputSilent) noexcept
{
    if (!inputSilent)
    {
        // Sound came in: the scans start again from the shortest wait.
        resting = false;
        framesUntilCheck = 0;
        checkInterval = firstCheckInterval;
        return;
    }
    // Silent input, and the loop ran: the tail is still dying away, or (while resting) a
    // setting moved, and the loop ran on remains below the resting level, writing them over
    // older sound in the main lines; unless the reads now reach further back than was
    // found quiet. Either way everything held is scanned again after a while.
    if (resting)
    {
        mainLinesStale = std::max<std::int64_t> (mainLinesStale - numSamples, 0);
        resting = mainLines.readSpan() <= restingSpan;
    }
    framesUntilCheck -= numSamples;
    if (framesUntilCheck > 0)
        return;
    // A block with sound in its output cannot end a tail: the next block is looked at again.
    // Only after a quiet one is everything held scanned.
    bool outputQuiet = true;
    for (int j = 0; j < std::min (channels, outputChannels); ++j)
        for (int i = 0; i < numSamples; ++i)
            outputQuiet = outputQuiet && std::abs (static_cast<double> (data[j][i])) <= restingLevel;
    if (!outputQuiet)
    {
        resting = false;
        return;
    }
    // The main lines' older writes are not read before they are written over.
    const auto span = mainLines.readSpan();
    resting = !holdsAbove (restingLevel) && !mainLines.recentWritesAbove (restingLevel, span);
    if (resting)
    {
        checkInterval = firstCheckInterval;
        restingSpan = span;
        mainLinesStale = mainLines.length() - span;
    }
    framesUntilCheck = checkInterval;
    if (!resting)
        checkInterval = std::min (2 * checkInterval, largestCheckInterval);
}

bool SignalChain::holdsSoundAbove (double level) const noexcept
{
    const auto wetGain = std::abs (derived.wetDirect) + std::abs (derived.wetCrossed);
    if (!(wetGain > 0.0))
        return false;
    const auto held = level / wetGain;
    return holdsAbove (held) || mainLines.recentWritesAbove (held, mainLines.readSpan());
}

bool SignalChain::holdsAbove (double level) const noexcept
{
    return anyLaneAbove (std::array{softener}, level) || cutFilters.holdsAbove (level) ||
           harshnessGuard.holdsAbove (level) || diffusion.holdsAbove (level) || bloomNetwork.holdsAbove (level) ||
           densityTaps.holdsAbove (level) || wetLayers.holdsAbove (level);
}

template <int fixedChannels, bool fadingBypass, typename Sample>
void SignalChain::processFrames (Sample* const* data, int channelCount, int first, int end) noexcept
{
    const int channels = fixedChannels > 0 ? fixedChannels : channelCount;
    for (int i = first; i < end; ++i)
    {
        const auto left = channels > 0 ? static_cast<double> (data[0][i]) : 0.0;
        const auto right = channels > 1 ? static_cast<double> (data[1][i]) : left;
        const StereoLanes dry (left, right);

        StereoLanes out;
        if constexpr (fadingBypass)
        {
            const auto processedShare = bypass.next();
            lineInputShare = processedShare;
            out = dry + (processFrame (dry, channels) - dry) * processedShare;
        }
        else
            out = processFrame (dry, channels);
        if (channels > 0)
            data[0][i] = static_cast<Sample> (out.left());
        const auto outRight = static_cast<Sample> (out.right());
        for (int j = 1; j < channels; ++j)
            data[j][i] = outRight;
    }
}

void SignalChain::startBlock() noexcept
{
    // The targets and the delay time depend on the stored settings and the rate alone; set
    // again unchanged, they would change nothing.
    if (!std::exchange (targetsStale, false))
        return;
    smoothers.setTargets (stored, sr);
    mainLines.moveTo (delayLengthSamples (stored, sr, mainLines.length()));
}

// One sample, in the order the signal flows: smoothed settings, line reads, input gate and
// ducking, the feedback path, the wet layers, injection and line writes, the output mix.
StereoLanes SignalChain::processFrame (StereoLanes dry, int channels) noexcept
{
    const auto& controls = smoothers.next();
    // Within a block the stored switches stay put, so settings that repeat the previous
    // frame's leave every derived value as it was.
    if (smoothers.moved())
        followControls (controls);
    const auto& voicing = derived.voicing;

    // A mono buffer reads only the left line and hears it on both sides.
    auto wet = mainLines.readWet (std::min (channels, 2));
    if (channels == 1)
        wet = StereoLanes (wet.left());

    // Freeze closes the input to the lines, and so does a bypass fade.
    const auto gated = (derived.inputOpen * lineInputShare) * dry;

    const auto envelope = ducking.process (dry);
    const auto duckGain = limit01 (1.0 - derived.duckDepth * envelope);

    const auto loop = feedbackPath (wet, controls, voicing);

    const auto wetOut =
        wetLayers.process ({wet, loop.diffused, loop.bloom, loop.taps, gated, mainLines.writePosition()});

    writeLines (loop.feedback, inject (gated));

    return outputStage (wetOut, dry, duckGain);
}

// What the loop works out from the smoothed settings whenever they move: the derived values
// and the blocks' own controls.
void SignalChain::followControls (const SmoothedControls& controls) noexcept
{
    if constexpr (voicingsInBatches)
    {
        // The voicing comes from a batch worked out for this sample and the next few: while the
        // settings move, every sample follows them, and the smoothers know the values those
        // samples will get until the next block sets new targets.
        if (voicingsTaken == VoicingBatch::size)
        {
            const auto lanes = [this] (SmoothedValue value) { return smoothers.fourFromNow (value); };
            voicings.compute (voicingInputsFrom (lanes ("diffusion"), lanes ("bloom"), lanes ("throw"),
                                                 lanes ("density"), lanes ("smear"), lanes ("epicEngine"),
                                                 lanes ("delayType"), stored.feedbackEngineEnabled));
            voicingsTaken = 0;
        }
        voicings.take (voicingsTaken++, derived.voicing, derived.weights);
        deriveFromVoicing (derived, controls);
    }
    else
        deriveControls (derived, controls, stored.feedbackEngineEnabled);
    harshnessGuard.setControls (derived.voicing, derived.loopGain);
    softenerRate = lowPassAtRate (0.34 - 0.24 * derived.voicing.feedbackSoften, sr);
    bloomNetwork.setControls (derived.voicing);
    densityTaps.setControls (derived.voicing);

    WetLayerSettings layerSettings;
    layerSettings.throwAmount = controls["throw"];
    layerSettings.feedbackAmount = controls["feedback"];
    layerSettings.freezeAmount = controls["freeze"];
    layerSettings.epicAmount = controls["epicEngine"];
    layerSettings.tailAmount = controls["tail"];
    layerSettings.typePosition = controls["delayType"];
    layerSettings.driveAmount = controls["drive"];
    layerSettings.weights = derived.weights;
    wetLayers.setControls (layerSettings, derived.voicing);
}

// Cut filters, diffusion, bloom, density taps, loop gain, softener, harshness guard and
// saturation: what goes back into the lines from what came out of them.
SignalChain::FeedbackPathOutput SignalChain::feedbackPath (StereoLanes wet, const SmoothedControls& controls,
                                                           const Voicing& voicing) noexcept
{
    const auto cut = cutFilters.process (wet, controls["lowCut"], controls["highCut"]);
    const auto diffused = diffusion.diffuse (cut, voicing);
    const auto bloom = bloomNetwork.process (diffused, voicing);

    const auto withBloom = (bloom * voicing.bloomReturn + diffused) * derived.inverseBloomNorm;
    const auto taps = densityTaps.process (withBloom, voicing);

    auto fed = clampSafe ((taps * voicing.tapsReturn + withBloom) * derived.inverseTapsNorm * derived.loopGain);

    if (voicing.feedbackSoften > 0.001)
    {
        softener = softener + (fed - softener) * softenerRate;
        fed = fed + (softener - fed) * voicing.feedbackSoften;
    }

    // Finite: clamped above, then at most mixed with the softener's finite state.
    const auto guarded = harshnessGuard.processFinite (fed);
    return {softSaturate (guarded, derived.loopSaturation), diffused, bloom, taps};
}

// The gated input as it enters the lines: ping sends it as a mono sum into the left line
// only, and every type but the plain one twists it between the sides and saturates it.
StereoLanes SignalChain::inject (StereoLanes gated) const noexcept
{
    const auto plain = gated * derived.injectOwn + swapped (gated) * derived.injectOther;
    if (derived.injectShare <= 0.001)
        return plain;

    // Left gains twist times the right side, right loses twist times the left.
    const auto twist = derived.injectTwist;
    auto twisted = (plain + StereoLanes (twist, -twist) * swapped (plain)) * derived.inverseInjectNorm;

    const auto grit = derived.injectGrit;
    if (grit > 0.001)
        twisted = softSaturate (twisted * (0.54 * grit + 1.0), derived.injectSaturation);
    return plain + (twisted - plain) * derived.injectBlend;
}

// The voicing's cross twist and the stereo-mode matrix (straight, crossed or ping-pong),
// then the injected input.
void SignalChain::writeLines (StereoLanes feedback, StereoLanes injected) noexcept
{
    mainLines.write (feedback * derived.lineOwn + swapped (feedback) * derived.lineOther + injected);
}

// Wet spread and width, ducking, then the equal-power mix with the dry input and the output level.
StereoLanes SignalChain::outputStage (StereoLanes wetOut, StereoLanes dry, StereoLanes duckGain) const noexcept
{
    const auto spreadWet = wetOut * derived.wetDirect + swapped (wetOut) * derived.wetCrossed;
    return clampSafe (spreadWet * duckGain + dry * derived.dryLevel);
}
} // namespace veltrane::engine
