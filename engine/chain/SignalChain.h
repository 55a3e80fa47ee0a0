#pragma once

#include "engine/blocks/BloomNetwork.h"
#include "engine/blocks/CutFilters.h"
#include "engine/blocks/DensityTaps.h"
#include "engine/blocks/DiffusionNetwork.h"
#include "engine/blocks/DuckingEnvelope.h"
#include "engine/blocks/HarshnessGuard.h"
#include "engine/blocks/WetLayers.h"
#include "engine/controls/BypassFade.h"
#include "engine/controls/DerivedControls.h"
#include "engine/controls/EngineParameters.h"
#include "engine/controls/EngineSmoothers.h"
#include "engine/controls/SmoothedControls.h"
#include "engine/controls/Voicing.h"
#include "engine/controls/VoicingModel.h"
#include "engine/lanes/StereoLanes.h"
#include "engine/lanes/StereoSample.h"
#include "engine/lines/MainDelayLines.h"

#include <cstdint>

namespace veltrane::engine
{
// The whole signal processor, as one instruction-set build compiles it (DelayEngine picks
// the build). Audio-thread calls (setParameters, process) never allocate, lock or throw;
// buffers are sized in prepare. All arithmetic is in double precision whatever the sample type.
class SignalChain
{
public:
    // Sanitises into the stored copy: non-finite settings keep the last good value.
    void setParameters (const EngineParameters& values) noexcept;
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);
    // Clears all audio state; the smoothers, stored settings and delay time stay.
    void reset() noexcept;
    // Processes `frames` samples of `channelCount` channels in place.
    void process (float* const* channels, int channelCount, int frames) noexcept;
    void process (double* const* channels, int channelCount, int frames) noexcept;

    const EngineParameters& storedParameters() const noexcept { return stored; }

    // Bypass: the output crossfades to the input over a few milliseconds, and so does what the
    // lines take in, so the lines hold no step where the audio before and after meets. Once
    // bypassed, the input passes untouched and everything the chain holds stays as it is;
    // leaving fades back in from there. Until the first block after prepare, a switch takes
    // effect at once.
    void setBypassed (bool on) noexcept { bypass.setBypassed (on); }

    // Silence skipping (on unless switched off): once everything the chain holds has died
    // below restingLevel, frames of silent input with the settings at rest are not run one by
    // one. Their output is exact zeros, and the free-running parts (line positions, LFO and
    // grain phases, crossfades, envelopes) jump ahead to where the per-sample loop would have
    // taken them. Off, every frame runs through the loop, as the golden renders were made.
    void setSilenceSkipping (bool on) noexcept
    {
        skippingSilence = on;
        resting = false;
        framesUntilCheck = 0;
    }
    // Frames skipped so far.
    std::int64_t silentFramesSkipped() const noexcept { return framesSkipped; }
    // Whether anything the chain holds (the main lines as far back as the delay in effect
    // reads, and every block's state), scaled by the output stage's wet gain, is above
    // `level`. The blocks in the loop may add gain of their own, so a caller that wants to be
    // sure nothing more will be heard asks with a margin. Not on the audio thread while it
    // processes: it scans the lines.
    bool holdsSoundAbove (double level) const noexcept;

    // Below this magnitude everything held counts as died away: the per-sample loop would
    // still carry such remains, but what they add to the output stays far below 1e-9.
    static constexpr double restingLevel = 1.0e-12;

    // Highest sample rate the engine sizes its buffers for; above it the engine stays
    // unprepared and silent rather than reserving gigabytes.
    static constexpr double maximumSampleRate = 768000.0;

private:
    template <typename Sample> void processChannels (Sample* const* channels, int channelCount, int frames) noexcept;
    // The per-sample loop over frames first..end of the buffer; fixedChannels, when above 0, is
    // the channel count. While fading, each frame blends the input and the processed frame.
    template <int fixedChannels, bool fadingBypass, typename Sample>
    void processFrames (Sample* const* channels, int channelCount, int first, int end) noexcept;
    // The frames of a bypass fade at the start of the block; how many it took.
    template <typename Sample> int processBypassFade (Sample* const* channels, int channelCount, int frames) noexcept;
    void startBlock() noexcept;
    // Frames from `first` on whose input is silent (every read sample compares equal to zero).
    template <typename Sample>
    static int leadingSilence (Sample* const* channels, int channelCount, int first, int frames) noexcept;
    // Moves everything that runs free on over `frames` frames of silence.
    void skipSilence (int frames) noexcept;
    // After frames that ran through the loop: whether the chain may rest from now on.
    template <typename Sample>
    void checkForRest (Sample* const* channels, int channelCount, int frames, bool inputSilent) noexcept;
    // Whether anything held is above `level`, but for the main lines.
    bool holdsAbove (double level) const noexcept;
    void followControls (const SmoothedControls& controls) noexcept;

    // One sample of the loop. `channels` is the buffer's channel count; the result is the
    // output for channel 0 (left lane) and for every channel from 1 up (right lane). Both
    // channels run through the loop side by side as the two lanes of one value. The stages it
    // calls are inlined into it, so their values stay in registers instead of crossing calls;
    // it stays one function that every channel count calls, so a mono buffer runs exactly the
    // arithmetic of a stereo one (the AVX2 build's contractions included).
    StereoLanes processFrame (StereoLanes dry, int channels) noexcept;

    // What the feedback path sends back into the lines, and the intermediate signals of this
    // sample that the wet layers also hear.
    struct FeedbackPathOutput
    {
        StereoLanes feedback, diffused, bloom, taps;
    };
    [[gnu::always_inline]] inline FeedbackPathOutput feedbackPath (StereoLanes wet, const SmoothedControls& controls,
                                                                   const Voicing& voicing) noexcept;
    [[gnu::always_inline]] inline StereoLanes inject (StereoLanes gated) const noexcept;
    [[gnu::always_inline]] inline void writeLines (StereoLanes feedback, StereoLanes injected) noexcept;
    [[gnu::always_inline]] inline StereoLanes outputStage (StereoLanes wetOut, StereoLanes dry,
                                                           StereoLanes duckGain) const noexcept;

    EngineParameters stored;
    EngineSmoothers smoothers;
    MainDelayLines mainLines;
    CutFilters cutFilters;
    HarshnessGuard harshnessGuard;
    DuckingEnvelope ducking;
    DiffusionNetwork diffusion;
    BloomNetwork bloomNetwork;
    DensityTaps densityTaps;
    WetLayers wetLayers;
    StereoLanes softener;
    double softenerRate = 0.0; // its one-pole coefficient at this rate, from followControls
    BypassFade bypass;
    // What the lines take in of the input: 1 but during a bypass fade.
    double lineInputShare = 1.0;
    // No block was processed since prepare.
    bool unheard = true;

    // Worked out from the smoothed settings whenever they move.
    DerivedControls derived;

    double sr = 0.0;
    int blockSize = 1;
    int outputChannels = 1;

    // Silence skipping: `resting` while everything held is below restingLevel, found by a scan
    // of all the chain holds, made after checkInterval frames of silent input run through the
    // loop (the interval doubles while the scans find sound, up to about a second).
    bool skippingSilence = true;
    bool resting = true;
    bool storedMoved = false;
    // Whether the smoothers' targets and the delay time still need setting from the stored
    // settings (after prepare, and whenever those changed).
    bool targetsStale = true;
    std::int64_t framesSkipped = 0;
    std::int64_t framesUntilCheck = 0;
    std::int64_t checkInterval = 0;
    // While resting: how far back the main lines' reads reached when everything held was
    // found quiet, and how many slots from the write position on may still hold older sound,
    // which skipped frames clear as the loop would write its remains over them.
    int restingSpan = 0;
    std::int64_t mainLinesStale = 0;

    // The voicings of this sample and the next few, and how many of them the loop has taken.
    VoicingBatch voicings;
    int voicingsTaken = VoicingBatch::size;
};
} // namespace veltrane::engine
