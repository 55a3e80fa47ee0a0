#pragma once

// The corpus' render (support/SavedFileCorpus.h) through a processor in this process.

#include "support/SavedFileCorpus.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace veltrane::saved_files
{
// The render input through `processor` in blocks of renderBlock frames; channel 0 then channel 1.
inline std::vector<float> renderThrough (juce::AudioProcessor& processor)
{
    processor.prepareToPlay (renderRate, renderBlock);
    auto samples = renderInput();
    juce::MidiBuffer midi;
    for (int start = 0; start < renderFrames; start += renderBlock)
    {
        float* channels[] = {samples.data() + start, samples.data() + renderFrames + start};
        juce::AudioBuffer<float> block (channels, 2, renderBlock);
        processor.processBlock (block, midi);
    }
    processor.releaseResources();
    return samples;
}
} // namespace veltrane::saved_files
