#pragma once

#include "engine/BloomNetwork.h"
#include "engine/ChangeDetector.h"
#include "engine/CutFilters.h"
#include "engine/DensityTaps.h"
#include "engine/DiffusionNetwork.h"
#include "engine/DuckingEnvelope.h"
#include "engine/EngineParameters.h"
#include "engine/EngineSmoothers.h"
#include "engine/HarshnessGuard.h"
#include "engine/MainDelayLines.h"
#include "engine/SmoothedControls.h"
#include "engine/StereoSample.h"
#include "engine/Voicing.h"
#include "engine/WetLayers.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The whole signal processor. Audio-thread calls (setParameters, process) never
// allocate, lock or throw; buffers are sized in prepare. All arithmetic is in double
// precision whatever the buffer's sample type.
class DelayEngine
{
public:
    // Sanitises into the stored copy: non-finite settings keep the last good value.
    void setParameters (const EngineParameters& values) noexcept;
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);
    // Clears all audio state; the smoothers, stored settings and delay time stay.
    void reset () noexcept;
    void process (juce::AudioBuffer<float>& buffer) noexcept;
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    const EngineParameters& storedParameters () const noexcept { return stored; }

    // Highest sample rate the engine sizes its buffers for; above it the engine stays
    // unprepared and silent rather than reserving gigabytes.
    static constexpr double maximumSampleRate = 768000.0;

private:
    template <typename Sample> void processBuffer (juce::AudioBuffer<Sample>& buffer) noexcept;
    void startBlock () noexcept;

    // One sample of the loop. `channels` is the buffer's channel count; the result is the
    // output for channel 0 and for every channel from 1 up.
    StereoSample processFrame (StereoSample dry, int channels) noexcept;
    StereoSample inject (StereoSample gated, const SmoothedControls& c, const Voicing& v,
                         const TypeWeights& w) const noexcept;
    void writeLines (StereoSample feedback, StereoSample injected, const SmoothedControls& c,
                     const Voicing& v) noexcept;
    StereoSample outputStage (StereoSample wetOut, StereoSample dry, double duckGain, const SmoothedControls& c,
                              const Voicing& v) noexcept;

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
    StereoSample softener;

    // Values derived from the smoothed settings, kept while their inputs stand still.
    bool settingsRepeated = false; // this frame's settings equal the previous frame's
    ChangeDetector<11> voicingInputs;
    Voicing voicing;
    TypeWeights typeWeights;
    ChangeDetector<5> loopGainInputs;
    double loopGain = 0.0;
    ChangeDetector<3> writeMatrixInputs;
    double matrixNorm = 1.0, twistNorm = 1.0;
    ChangeDetector<2> mixInputs;
    double wetGain = 0.0, dryGain = 1.0;

    double sr = 0.0;
    int blockSize = 1;
    int outputChannels = 1;
};
