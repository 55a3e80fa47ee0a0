// What silence, denormal-range input and many instances cost, at 48 kHz with denormals
// flushed as the processor runs the engine:
// - a 60-second render whose input is noise for the first second and silent after it, against
//   the same render with noise throughout (the active cost);
// - input of noise, of quiet noise, of noise scaled into the denormal range, and of values
//   spread from 1e-300 down to 1e-320;
// - 16 instances of the full setting in 64-frame blocks on one core: the share of real time.
#include "engine/builds/DelayEngine.h"
#include "engine/controls/EngineParameters.h"

#include "EngineBenchSettings.h"
#include "FlushDenormals.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace veltrane::bench
{
using namespace engine;

namespace
{
constexpr double sampleRate = 48000.0;

// Factory Init with the shortest repeat: its tail dies away within a few seconds.
EngineParameters shortRepeat()
{
    EngineParameters p;
    p.repeat = 1;
    return p;
}

// Two channels of `frames` samples each.
struct Stereo
{
    explicit Stereo (int frames)
        : channels{std::vector<double> ((std::size_t)frames), std::vector<double> ((std::size_t)frames)}
    {
    }
    std::array<std::vector<double>, 2> channels;
    std::array<double*, 2> pointers{channels[0].data(), channels[1].data()};
};

void fillNoise (Stereo& block, std::uint32_t& state, double level)
{
    for (auto& channel : block.channels)
        for (auto& sample : channel)
            sample = level * (static_cast<double> (nextRandom (state)) / 4294967295.0 * 2.0 - 1.0);
}

// 60 seconds in 256-frame blocks; the input is noise for the first `noiseSeconds`, then silent.
void sixtySeconds (benchmark::State& state, EngineParameters (*settings)(), int noiseSeconds)
{
    constexpr int blockSize = 256;
    constexpr int blocks = static_cast<int> (60 * sampleRate) / blockSize;
    const int noiseBlocks = static_cast<int> (noiseSeconds * sampleRate) / blockSize;
    const ScopedFlushDenormals flushDenormals;
    Stereo block (blockSize);
    std::int64_t skipped = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto engine = std::make_unique<DelayEngine>();
        engine->setParameters (settings());
        engine->prepare (sampleRate, blockSize, 2);
        std::uint32_t seed = 0x2545f491u;
        state.ResumeTiming();
        for (int b = 0; b < blocks; ++b)
        {
            if (b < noiseBlocks)
                fillNoise (block, seed, 0.5);
            else
                for (auto& channel : block.channels)
                    std::fill (channel.begin(), channel.end(), 0.0);
            engine->process (block.pointers.data(), 2, blockSize);
            benchmark::DoNotOptimize (block.channels[0].data());
        }
        skipped = engine->silentFramesSkipped();
        state.SetLabel (engine->instructionSet());
    }
    const auto frames = static_cast<double> (state.iterations()) * blocks * blockSize;
    state.counters["ns_per_frame"] =
        benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["skipped_s"] = static_cast<double> (skipped) / sampleRate;
}

enum class Level
{
    noise,
    quietNoise,    // noise scaled by 1e-6: as small as the loop's state gets here, all normal
    denormalNoise, // noise scaled by 1e-310
    tinySpread     // magnitudes spread from 1e-300 down to 1e-320, random signs
};

void inputLevel (benchmark::State& state, Level level)
{
    constexpr int blockSize = 256;
    constexpr int blocksPerIteration = 188; // about one second
    DelayEngine engine;
    engine.setParameters (fullFeedbackEngine());
    engine.prepare (sampleRate, blockSize, 2);

    Stereo input (blockSize), block (blockSize);
    std::uint32_t seed = 0x1234567u;
    fillNoise (input, seed, 1.0);
    for (auto& channel : input.channels)
        for (auto& sample : channel)
            if (level == Level::denormalNoise)
                sample *= 1.0e-310;
            else if (level == Level::quietNoise)
                sample *= 1.0e-6;
            else if (level == Level::tinySpread)
                sample = std::copysign (std::pow (10.0, -300.0 - 20.0 * std::abs (sample)), sample);
            else
                sample *= 0.5;
    // Flushing starts once the input is made: under it, making denormals would give zeros.
    const ScopedFlushDenormals flushDenormals;

    const auto run = [&]
    {
        for (int b = 0; b < blocksPerIteration; ++b)
        {
            block.channels = input.channels;
            engine.process (block.pointers.data(), 2, blockSize);
            benchmark::DoNotOptimize (block.channels[0].data());
        }
    };
    run(); // two seconds of the same input before measuring
    run();
    for (auto _ : state)
        run();
    const auto frames = static_cast<double> (state.iterations()) * blocksPerIteration * blockSize;
    state.counters["ns_per_frame"] =
        benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel (engine.instructionSet());
}

// 16 instances of the full setting, each fed its own noise, in 64-frame blocks: one second of
// audio per iteration, all on this thread. share_of_realtime is CPU time over audio time.
void manyInstances (benchmark::State& state)
{
    constexpr int instances = 16;
    constexpr int blockSize = 64;
    constexpr int blocksPerIteration = static_cast<int> (sampleRate) / blockSize;
    const ScopedFlushDenormals flushDenormals;
    std::vector<std::unique_ptr<DelayEngine>> engines;
    std::vector<Stereo> inputs;
    std::uint32_t seed = 0x9e3779b9u;
    for (int i = 0; i < instances; ++i)
    {
        engines.push_back (std::make_unique<DelayEngine>());
        engines.back()->setParameters (fullFeedbackEngine());
        engines.back()->prepare (sampleRate, blockSize, 2);
        inputs.emplace_back (blockSize);
        fillNoise (inputs.back(), seed, 0.5);
    }
    Stereo block (blockSize);
    const auto run = [&]
    {
        for (int b = 0; b < blocksPerIteration; ++b)
            for (int i = 0; i < instances; ++i)
            {
                block.channels = inputs[(std::size_t)i].channels;
                engines[(std::size_t)i]->process (block.pointers.data(), 2, blockSize);
                benchmark::DoNotOptimize (block.channels[0].data());
            }
    };
    run(); // let the tails build up
    for (auto _ : state)
        run();
    const auto audioSeconds = static_cast<double> (state.iterations()) * blocksPerIteration * blockSize / sampleRate;
    state.counters["share_of_realtime"] =
        benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel (engines.front()->instructionSet());
}
} // namespace

BENCHMARK_CAPTURE (sixtySeconds, "full setting, 1 s of noise then silence", fullFeedbackEngine, 1)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (2);
BENCHMARK_CAPTURE (sixtySeconds, "full setting, noise throughout", fullFeedbackEngine, 60)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (2);
// Silence from the start: after the first ramp every frame is skipped, so this is what a
// skipped frame costs with everything that runs free running.
BENCHMARK_CAPTURE (sixtySeconds, "full setting, silence throughout", fullFeedbackEngine, 0)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (2);
BENCHMARK_CAPTURE (sixtySeconds, "Factory Init, 1 s of noise then silence", factoryInit, 1)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (2);
BENCHMARK_CAPTURE (sixtySeconds, "Factory Init, noise throughout", factoryInit, 60)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (2);
BENCHMARK_CAPTURE (sixtySeconds, "repeat 1, 1 s of noise then silence", shortRepeat, 1)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (2);
BENCHMARK_CAPTURE (sixtySeconds, "repeat 1, noise throughout", shortRepeat, 60)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (2);
BENCHMARK_CAPTURE (inputLevel, "full setting, noise", Level::noise)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (inputLevel, "full setting, noise times 1e-6", Level::quietNoise)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (inputLevel, "full setting, noise times 1e-310", Level::denormalNoise)
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (inputLevel, "full setting, 1e-300 to 1e-320", Level::tinySpread)->Unit (benchmark::kMillisecond);
BENCHMARK (manyInstances)->Name ("16 instances of the full setting, 64-frame blocks")->Unit (benchmark::kMillisecond);
} // namespace veltrane::bench
