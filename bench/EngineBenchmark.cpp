// Cost of the delay engine per stereo frame at 48 kHz for named settings.
// time_per_frame is the CPU time for one stereo frame; realtime_factor how many seconds
// of audio one second of processing covers on one core.

#include "engine/DelayEngine.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

EngineParameters defaults () { return {}; }

EngineParameters feedbackEngineGravity ()
{
    EngineParameters p;
    p.delayType = 3;
    p.feedbackEngineEnabled = true;
    p.bloom = 0.8f;
    p.density = 0.7f;
    p.smear = 0.6f;
    p.drive = 0.5f;
    p.stereoMode = 2;
    return p;
}

EngineParameters classicEpicCloud ()
{
    EngineParameters p;
    p.delayType = 2;
    p.diffusion = 0.9f;
    p.epicEngine = 0.8f;
    p.tail = 0.9f;
    return p;
}

EngineParameters throwAndDuck ()
{
    EngineParameters p;
    p.delayType = 1;
    p.throwActive = true;
    p.duck = 0.7f;
    p.stereoMode = 1;
    return p;
}

// Builds one engine per registered benchmark and prepares it once for stereo 512-sample blocks at
// 48 kHz. Each iteration is one block: untimed noise fill, then a timed setParameters and process
// on the same buffer. Sample picks the buffer type, so one settings object is measured in both
// double and float.
template <typename Sample> void runEngine (benchmark::State& state, const EngineParameters& settings)
{
    DelayEngine engine;
    engine.setParameters (settings);
    engine.prepare (sampleRate, blockSize, 2);

    juce::AudioBuffer<Sample> buffer (2, blockSize);
    juce::Random random (7);
    for (auto _ : state)
    {
        // Noise generation is excluded from the timing. nextFloat lies in [0, 1), so each sample
        // lies in [-0.25, 0.25).
        state.PauseTiming ();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, static_cast<Sample> (0.5f * (random.nextFloat () - 0.5f)));
        state.ResumeTiming ();

        // The processor runs the engine with denormals flushed; so does the benchmark.
        juce::ScopedNoDenormals noDenormals;
        // Parameters are set again on every block, so the cost of applying unchanged settings is
        // included in each measurement.
        engine.setParameters (settings);
        engine.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto frames = static_cast<double> (state.iterations ()) * blockSize;
    // kIsRate divides by CPU seconds and kInvert flips the result, giving seconds per frame. For
    // example, 1000 iterations make 512000 frames; at 2 s of CPU that is about 3.9 µs per frame.
    state.counters["time_per_frame"] =
        benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Audio seconds per CPU second. For example, 512000 frames are 10.67 s of audio, which gives a
    // factor of 5.3 at 2 s of CPU.
    state.counters["realtime_factor"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}

void registerAll ()
{
    const std::pair<const char*, std::function<EngineParameters ()>> settings[] = {
        {"Defaults", defaults},
        {"FeedbackEngineGravityPing", feedbackEngineGravity},
        {"ClassicEpicCloud", classicEpicCloud},
        {"ThrowAndDuckCross", throwAndDuck},
    };
    for (const auto& [name, make] : settings)
    {
        // Each settings object is made once, and the lambdas capture it by value, so it outlives
        // this loop.
        const auto p = make ();
        benchmark::RegisterBenchmark ((std::string ("Engine/double/") + name).c_str (),
                                      [p] (benchmark::State& s) { runEngine<double> (s, p); });
        benchmark::RegisterBenchmark ((std::string ("Engine/float/") + name).c_str (),
                                      [p] (benchmark::State& s) { runEngine<float> (s, p); });
    }
}

// The comma expression runs the registration during static initialisation, before the benchmark
// main starts.
const bool registered = (registerAll (), true);
} // namespace
