#pragma once

#include <cstddef>
#include <cstdint>

// The engine's sources are compiled for the x86-64 baseline and, on compilers and systems
// that allow it, once more for AVX2 with FMA, with the top-level namespace renamed so the two
// builds never share a symbol. DelayEngine picks one build when it is made and drives it
// through this table, which names no engine type: each build's EngineParameters is its own
// type (with the same layout), so parameters cross as bytes.
namespace veltrane_engine_builds
{
struct SignalChainEntry
{
    const char* instructionSet;
    std::size_t chainSize, chainAlignment, parametersSize;
    void (*construct) (void* storage) noexcept;
    void (*destroy) (void* chain) noexcept;
    void (*setParameters) (void* chain, const void* parameters) noexcept;
    void (*copyStoredParameters) (const void* chain, void* parameters) noexcept;
    void (*prepare) (void* chain, double sampleRate, int maximumBlockSize, int numChannels);
    void (*reset) (void* chain) noexcept;
    void (*processFloat) (void* chain, float* const* channels, int channelCount, int frames) noexcept;
    void (*processDouble) (void* chain, double* const* channels, int channelCount, int frames) noexcept;
    void (*setSilenceSkipping) (void* chain, bool on) noexcept;
    std::int64_t (*silentFramesSkipped) (const void* chain) noexcept;
    void (*setBypassed) (void* chain, bool on) noexcept;
    bool (*holdsSoundAbove) (const void* chain, double level) noexcept;
};
} // namespace veltrane_engine_builds

namespace veltrane::engine
{
// This build's entry (in the AVX2 build the namespace reads veltrane_avx2::engine).
const veltrane_engine_builds::SignalChainEntry& signalChainEntry() noexcept;
} // namespace veltrane::engine
