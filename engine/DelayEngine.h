#pragma once

#include "engine/EngineParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The whole signal processor. Audio-thread calls (setParameters, process) never
// allocate, lock or throw; buffers are sized in prepare.
class DelayEngine
{
public:
    void setParameters (const EngineParameters& values) noexcept;
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);
    void reset() noexcept;
    void process (juce::AudioBuffer<float>& buffer) noexcept;
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    const EngineParameters& storedParameters() const noexcept { return stored; }

private:
    EngineParameters stored;
};
