// Feeds arbitrary bytes to setStateInformation, as a host does with a project file of
// unknown origin. A state that loads must also save, load again and save the same
// bytes, and the loaded settings must never make the processor produce non-finite audio.
#include "fuzz/FuzzCheck.h"
#include "processor/VeltraneAudioProcessor.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace
{
constexpr int blockSize = 256;

VeltraneAudioProcessor& preparedProcessor()
{
    // Kept for the whole run: building the parameter tree for every input would
    // drown the parser in set-up cost.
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
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, std::sin ((float) i * 0.05f + (float) c) * 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            VELTRANE_FUZZ_CHECK (std::isfinite (buffer.getSample (c, i)));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;
    auto& processor = preparedProcessor();
    processor.setStateInformation (data, (int) size);
    processAndCheckFinite (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    // Every parameter is in a saved document, so what this instance held before is overwritten.
    static VeltraneAudioProcessor reloaded;
    reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock savedAgain;
    reloaded.getStateInformation (savedAgain);
    VELTRANE_FUZZ_CHECK (saved == savedAgain);
    return 0;
}
