// Cost of the delay engine's per-sample loop for named settings, at 48 kHz in blocks of
// 256 samples of noise. Reports nanoseconds per stereo frame and the real-time factor.
#include "engine/builds/DelayEngine.h"
#include "engine/controls/EngineParameters.h"

#include "EngineBenchSettings.h"
#include "FlushDenormals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace veltrane::bench
{
using namespace engine;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int blocksPerIteration = 188; // about one second

EngineParameters classicEpic()
{
    EngineParameters p;
    p.epicEngine = 1.0f;
    return p;
}

// Moves every continuous setting a little each block so that every smoother keeps ramping.
EngineParameters automated (const EngineParameters& base, int block)
{
    auto p = base;
    const auto wobble = [block] (double rate) { return static_cast<float> (0.5 + 0.5 * std::sin (block * rate)); };
    p.mix = wobble (0.11);
    p.duck = 0.5f * wobble (0.13);
    p.width = 1.5f * wobble (0.17);
    p.diffusion = wobble (0.19);
    p.bloom = wobble (0.23);
    p.epicEngine = 0.3f + 0.7f * wobble (0.29);
    p.drive = wobble (0.31);
    p.repeat = 2 + block % 20;
    p.density = wobble (0.37);
    p.smear = wobble (0.41);
    p.tail = wobble (0.43);
    p.delayType = base.delayType == 3 ? 2 + block % 2 : block % 2;
    p.stereoMode = block % 3;
    p.lowCutHz = 20.0f + 200.0f * wobble (0.47);
    p.highCutHz = 8000.0f + 10000.0f * wobble (0.53);
    p.dampingHz = 2000.0f + 15000.0f * wobble (0.59);
    p.outputGainDb = -6.0f * wobble (0.61);
    return p;
}

// One block of stereo samples, handed to the engine as channel pointers.
struct StereoBlock
{
    std::array<std::vector<float>, 2> channels{std::vector<float> (blockSize), std::vector<float> (blockSize)};
    std::array<float*, 2> pointers{channels[0].data(), channels[1].data()};

    void copyFrom (const StereoBlock& other)
    {
        for (size_t c = 0; c < channels.size(); ++c)
            std::copy (other.channels[c].begin(), other.channels[c].end(), channels[c].begin());
    }

    void process (DelayEngine& engine) noexcept { engine.process (pointers.data(), 2, blockSize); }
};

void fillNoise (StereoBlock& block, std::uint32_t& state)
{
    for (auto& channel : block.channels)
        for (auto& sample : channel)
            sample = 0.5f * (static_cast<float> (nextRandom (state)) / 4294967295.0f * 2.0f - 1.0f);
}

void runEngine (benchmark::State& state, EngineParameters (*settings)(), bool automate)
{
    DelayEngine engine;
    const auto base = settings();
    engine.setParameters (base);
    engine.prepare (sampleRate, blockSize, 2);

    StereoBlock noise, block;
    std::uint32_t seed = 0x2545f491u;
    fillNoise (noise, seed);

    // Let the tail build up before measuring.
    int blockIndex = 0;
    for (int b = 0; b < 2 * blocksPerIteration; ++b, ++blockIndex)
    {
        block.copyFrom (noise);
        engine.setParameters (automate ? automated (base, blockIndex) : base);
        block.process (engine);
    }

    // The processor runs the engine with denormals flushed; so does the benchmark.
    const ScopedFlushDenormals flushDenormals;
    for (auto _ : state)
        for (int b = 0; b < blocksPerIteration; ++b, ++blockIndex)
        {
            block.copyFrom (noise);
            engine.setParameters (automate ? automated (base, blockIndex) : base);
            block.process (engine);
            benchmark::DoNotOptimize (block.channels[0].data());
        }

    const auto frames = static_cast<double> (state.iterations()) * blocksPerIteration * blockSize;
    state.counters["ns_per_frame"] =
        benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
    // VELTRANE_ENGINE_ISA=baseline measures the baseline build on a machine with AVX2.
    state.SetLabel (engine.instructionSet());
}
} // namespace

BENCHMARK_CAPTURE (runEngine, "Factory Init", factoryInit, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEngine, "Gravity Bloom, feedback engine, everything at 1", fullFeedbackEngine, false)
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEngine, "Classic model, epic 1", classicEpic, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEngine, "Gravity Bloom, everything automated every block", fullFeedbackEngine, true)
    ->Unit (benchmark::kMillisecond);
} // namespace veltrane::bench

BENCHMARK_MAIN();
