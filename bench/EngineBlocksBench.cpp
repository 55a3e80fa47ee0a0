// Cost of each feedback-path and wet-output block on its own, per stereo frame at 48 kHz,
// with its gate wide open.
#include "engine/blocks/BloomNetwork.h"
#include "engine/blocks/DensityTaps.h"
#include "engine/blocks/DiffusionNetwork.h"
#include "engine/blocks/EpicNetwork.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace veltrane::bench
{
using namespace engine;

namespace
{
constexpr int framesPerIteration = 4096;

// Every diffusion, bloom and taps gain, mix and level is non-zero, so no block short-circuits on a
// closed gate.
Voicing openVoicing()
{
    Voicing v;
    v.diffuseGain = 0.7;
    v.diffuseMix = 0.9;
    v.diffuseDampBlend = 0.5;
    v.diffuseDampCoef = 0.4;
    v.bloomGate = 0.8;
    v.bloomInput = 1.0;
    v.bloomMatrix = 0.5;
    v.bloomOutput = 1.2;
    v.bloomSide = 1.3;
    v.bloomDepth = 150.0;
    v.bloomReadCoef = 0.6;
    v.bloomToneBlend = 0.6;
    v.bloomToneCoef = 0.3;
    v.tapsLevel = 0.8;
    v.tapsSpread = 0.4;
    v.tapsSide = 1.2;
    v.tapsToneBlend = 0.6;
    v.tapsToneCoef = 0.3;
    v.stereoSpan = 1.4;
    return v;
}

// A sine of amplitude 0.5 that advances 0.05 rad per frame, giving a period of about 126 frames.
// The blocks get the negated value on the right channel, so the two channels differ.
double input (int n) { return std::sin (n * 0.05) * 0.5; }

void reportFrames (benchmark::State& state)
{
    // Frames are scaled by 1e-9 before the inverted rate, which makes the counter nanoseconds per
    // frame. For example, 1 ms per iteration over 4096 frames gives about 244 ns.
    state.counters["ns_per_frame"] =
        benchmark::Counter (static_cast<double> (state.iterations()) * framesPerIteration * 1.0e-9,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The diffusion network takes the voicing on each call and is given no separate controls step.
void diffusion (benchmark::State& state)
{
    DiffusionNetwork block;
    block.prepare (48000.0);
    const auto v = openVoicing();
    for (auto _ : state)
        for (int n = 0; n < framesPerIteration; ++n)
        {
            // Both channels at once, as the engine runs them.
            const auto out = block.diffuse (StereoLanes (input (n), -input (n)), v);
            benchmark::DoNotOptimize (out.left());
            benchmark::DoNotOptimize (out.right());
        }
    reportFrames (state);
}

// Fits any block that has prepare, setControls taking a Voicing, and process taking lanes plus the
// voicing. Both BloomNetwork and DensityTaps are run through it.
template <typename Block> void stereoBlock (benchmark::State& state)
{
    Block block;
    block.prepare (48000.0);
    const auto v = openVoicing();
    block.setControls (v); // the voicing stands still, as it mostly does in the loop
    for (auto _ : state)
        for (int n = 0; n < framesPerIteration; ++n)
        {
            const auto out = block.process (StereoLanes (input (n), -input (n)), v);
            benchmark::DoNotOptimize (out.left());
            benchmark::DoNotOptimize (out.right());
        }
    reportFrames (state);
}

void epic (benchmark::State& state)
{
    EpicNetwork block;
    block.prepare (48000.0);
    // The controls stay fixed for the whole run, and process takes no voicing.
    block.setControls (1.0, 0.7, 3.0);
    for (auto _ : state)
        for (int n = 0; n < framesPerIteration; ++n)
        {
            const auto out = block.process (StereoLanes (input (n), -input (n)));
            benchmark::DoNotOptimize (out.left());
            benchmark::DoNotOptimize (out.right());
        }
    reportFrames (state);
}
} // namespace

BENCHMARK (diffusion);
// Name replaces the template-id name that BENCHMARK would otherwise report.
BENCHMARK (stereoBlock<BloomNetwork>)->Name ("bloomNetwork");
BENCHMARK (stereoBlock<DensityTaps>)->Name ("densityTaps");
BENCHMARK (epic)->Name ("epicNetwork");
} // namespace veltrane::bench
