#pragma once

#include "clap/HostPlayHead.h"
#include "clap/ParameterBridge.h"
#include "clap/abi/Process.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <utility>

namespace veltrane::clap
{
// Runs the processor over the host's blocks. The block is cut at every event's sample
// offset, so parameter changes take effect exactly where the host placed them.
class BlockRenderer
{
public:
    BlockRenderer (juce::AudioProcessor& processor, ParameterBridge& parameters, HostPlayHead& playHead);

    // Main thread, from activate: all memory the audio thread needs is taken here.
    void prepare (uint32_t maxFrames, int numChannels);
    void release();

    // Audio thread.
    int32_t process (const clap_abi::clap_process& process) noexcept;
    void flush (const clap_abi::clap_input_events* in, const clap_abi::clap_output_events* out) noexcept;
    // Whether host values arrived since the last call; they still need telling the main thread.
    bool takeArrivedHostValues() noexcept { return std::exchange (hostValuesArrived, false); }

private:
    static constexpr int maxChannels = 2;

    void applyEvent (const clap_abi::clap_event_header& header) noexcept;
    void render (uint32_t start, uint32_t end) noexcept;
    // True when every sample of the first channelCount channels is within ±level.
    static bool isBelow (float level, const clap_abi::clap_audio_buffer* output, uint32_t channelCount,
                         uint32_t frames) noexcept;

    juce::AudioProcessor& processor;
    ParameterBridge& parameters;
    HostPlayHead& playHead;

    uint32_t maxFrames = 0;
    int numChannels = 0;
    std::array<float*, maxChannels> channels{};
    juce::AudioBuffer<float> spare; // stands in for channels the host did not give
    juce::AudioBuffer<float> view;
    juce::MidiBuffer midi;
    // Frames of quiet input and quiet output in a row; a tail's worth means the repeats have
    // died away and the host may stop calling until sound comes in again. Quiet is below
    // 24-bit resolution: the loop's double-precision state takes minutes more to reach zero.
    static constexpr float quietLevel = 1.0f / (1 << 24);
    double quietFrames = 0.0;
    bool hostValuesArrived = false;
};
} // namespace veltrane::clap
