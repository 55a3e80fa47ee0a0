#pragma once

#include "engine/builds/SignalChainEntry.h"
#include "engine/chain/SignalChain.h"
#include "engine/controls/EngineParameters.h"

#include <cstddef>
#include <cstdint>

namespace veltrane::engine
{
// The delay engine as hosts and tools use it. It runs the signal chain built for the widest
// instruction set this processor offers: the AVX2 and FMA build where it was compiled in and
// the CPU and system support it, else the x86-64 baseline build. Both give the same sound
// within 1e-9. Setting the environment variable VELTRANE_ENGINE_ISA to "baseline" before an
// engine is made keeps that engine on the baseline build.
//
// Audio-thread calls (setParameters, process) never allocate, lock or throw; buffers are
// sized in prepare. All arithmetic is in double precision whatever the sample type.
class DelayEngine
{
public:
    DelayEngine();
    ~DelayEngine();
    DelayEngine (const DelayEngine&) = delete;
    DelayEngine& operator= (const DelayEngine&) = delete;

    // Sanitises into the stored copy: non-finite settings keep the last good value.
    void setParameters (const EngineParameters& values) noexcept;
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);
    // Clears all audio state; the smoothers, stored settings and delay time stay.
    void reset() noexcept;
    // Processes `frames` samples of `channelCount` channels in place.
    void process (float* const* channels, int channelCount, int frames) noexcept;
    void process (double* const* channels, int channelCount, int frames) noexcept;

    // Any buffer that hands out its channels the way the framework's audio buffer does.
    template <typename Buffer> void process (Buffer& buffer) noexcept
    {
        process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
    }

    EngineParameters storedParameters() const noexcept;

    // Bypass with soft edges (see SignalChain): a few milliseconds of crossfade between the
    // processed signal and the input, then the input untouched and the engine's state held
    // until bypass ends. Set before the first block after prepare, it takes effect at once.
    void setBypassed (bool on) noexcept { build->setBypassed (chain, on); }

    // Silence skipping, on unless switched off (see SignalChain): frames of silent input
    // after everything held has died away cost next to nothing and give exact zeros. Off,
    // every frame runs through the per-sample loop.
    void setSilenceSkipping (bool on) noexcept { build->setSilenceSkipping (chain, on); }
    // Frames skipped so far.
    std::int64_t silentFramesSkipped() const noexcept { return build->silentFramesSkipped (chain); }
    // Between blocks: whether anything held could still reach the output above `level`
    // (see SignalChain::holdsSoundAbove). Offline tools end a tail when nothing does.
    bool holdsSoundAbove (double level) const noexcept { return build->holdsSoundAbove (chain, level); }

    // "avx2" or "baseline": the build this engine runs.
    const char* instructionSet() const noexcept { return build->instructionSet; }

    // Highest sample rate the engine sizes its buffers for; above it the engine stays
    // unprepared and silent rather than reserving gigabytes.
    static constexpr double maximumSampleRate = SignalChain::maximumSampleRate;

private:
    const veltrane_engine_builds::SignalChainEntry* build;
    // The chosen build's SignalChain lives here; every build's has the baseline's layout.
    alignas (SignalChain) std::byte chain[sizeof (SignalChain)];
};
} // namespace veltrane::engine
