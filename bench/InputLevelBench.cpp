// Cost of one 512-sample stereo callback by kind of input: ordinary audio, subnormal
// samples (which would be slow if they reached the arithmetic unflushed), and silence
// after the tail has died away. Reported as time per stereo frame and real-time factor
// at 48 kHz.
#include "processor/VeltraneAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <limits>

namespace veltrane::bench
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

enum class Input
{
    audio,
    subnormal,
    silenceAfterTail
};

void fill (juce::AudioBuffer<float>& buffer, Input input, juce::Random& random)
{
    const float smallest = std::numeric_limits<float>::denorm_min();
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float noise = random.nextFloat() * 2.0f - 1.0f;
            switch (input)
            {
            case Input::audio:
                buffer.setSample (c, i, 0.25f * noise);
                break;
            // Spread over the whole subnormal range, both signs.
            case Input::subnormal:
                buffer.setSample (c, i, noise * smallest * (float)(1 + random.nextInt (1 << 22)));
                break;
            case Input::silenceAfterTail:
                buffer.setSample (c, i, 0.0f);
                break;
            }
        }
}

void processBlocks (benchmark::State& state, Input input, float epicEngine, bool feedbackEngine)
{
    VeltraneAudioProcessor processor;
    processor.setParameterValue ("epicEngine", epicEngine);
    processor.setParameterValue ("feedbackEngine", feedbackEngine ? 1.0f : 0.0f);
    processor.setParameterValue ("bloom", 0.5f);
    processor.setParameterValue ("density", 0.5f);
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);

    if (input == Input::silenceAfterTail)
    {
        // Some audio, then more than the eight-second tail of silence.
        for (int block = 0; block < 100; ++block)
        {
            fill (buffer, Input::audio, random);
            processor.processBlock (buffer, midi);
        }
        for (int block = 0; block < (int)(10.0 * sampleRate) / blockSize; ++block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    }

    // The same input every block; copying it in costs the same for every kind.
    juce::AudioBuffer<float> source (2, blockSize);
    fill (source, input, random);
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    // Seconds of CPU per stereo frame, and seconds of audio per second of CPU.
    const auto frames = static_cast<double> (state.iterations()) * blockSize;
    state.counters["time_per_frame"] =
        benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_CAPTURE (processBlocks, Audio, Input::audio, 0.0f, false)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlocks, Subnormal, Input::subnormal, 0.0f, false)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlocks, SilenceAfterTail, Input::silenceAfterTail, 0.0f, false)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlocks, AudioEpicFeedbackEngine, Input::audio, 1.0f, true)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlocks, SubnormalEpicFeedbackEngine, Input::subnormal, 1.0f, true)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlocks, SilenceAfterTailEpicFeedbackEngine, Input::silenceAfterTail, 1.0f, true)
    ->Unit (benchmark::kMicrosecond);
} // namespace veltrane::bench
