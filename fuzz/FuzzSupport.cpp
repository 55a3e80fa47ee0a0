/*
 * Shared set-up for the fuzzers. One processor is built lazily, prepared at 48 kHz with 256-sample
 * blocks, and reused for every input. Raw bytes reach the file-based document reader through one
 * scratch file. applyAndCheck applies settings to that shared processor, checks each parameter
 * against its own range, then runs processAndCheckFinite on a fixed stereo sine block.
 */
#include "fuzz/FuzzSupport.h"

#include "fuzz/FuzzCheck.h"
#include "presets/DocumentFiles.h"
#include "processor/ParameterIds.h"
#include "processor/VeltraneAudioProcessor.h"

#include <cmath>

namespace veltrane::fuzzing
{
namespace
{
constexpr int blockSize = 256;
} // namespace

VeltraneAudioProcessor& preparedProcessor()
{
    static auto* processor = []
    {
        auto* p = new VeltraneAudioProcessor();
        p->prepareToPlay (48000.0, blockSize);
        return p;
    }();
    return *processor;
}

void processAndCheckFinite (VeltraneAudioProcessor& processor)
{
    // The block is the same on every call: sample i of channel c is 0.5·sin(0.05·i + c). For
    // example, channel 1 at i = 0 gives 0.5·sin 1 ≈ 0.42.
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, std::sin ((float)i * 0.05f + (float)c) * 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            VELTRANE_FUZZ_CHECK (std::isfinite (buffer.getSample (c, i)));
}

juce::ValueTree loadTreeFromBytes (const uint8_t* data, size_t size)
{
    // Removed when the run ends.
    static const juce::TemporaryFile scratch (".xml");
    VELTRANE_FUZZ_CHECK (scratch.getFile().replaceWithData (data, size));
    return loadTreeFromFile (scratch.getFile());
}

void applyAndCheck (const veltrane::engine::EngineParameters& settings)
{
    auto& processor = preparedProcessor();
    processor.applyEngineParameters (settings);
    for (const auto* id : param::allIds)
    {
        const auto* parameter = processor.parameters.getParameter (id);
        const float value = processor.parameters.getRawParameterValue (id)->load();
        const auto& range = parameter->getNormalisableRange();
        // The isfinite test is what rejects NaN here, because both range comparisons are false for
        // NaN and would let it through.
        if (!std::isfinite (value) || value < range.start || value > range.end)
        {
            std::fprintf (stderr, "%s holds %g after a preset load\n", id, (double)value);
            VELTRANE_FUZZ_CHECK (false);
        }
    }

    processAndCheckFinite (processor);
}
} // namespace veltrane::fuzzing
