/*
 * Picks one build of the signal chain when an engine is made, then forwards every call through
 * that build's entry table to the SignalChain that lives in the engine's own storage. The AVX2
 * build is chosen only when it was compiled in, the environment variable does not ask for the
 * baseline, the CPU reports both AVX2 and FMA, and its layout fits the baseline's. The build
 * pointer is set once in the constructor, so the chain is always constructed, driven and destroyed
 * by the same build.
 */
#include "engine/builds/DelayEngine.h"

#include <cstdlib>
#include <string_view>

#if VELTRANE_ENGINE_HAS_AVX2
namespace veltrane_avx2::engine
{
const veltrane_engine_builds::SignalChainEntry& signalChainEntry() noexcept;
} // namespace veltrane_avx2::engine
#endif

namespace veltrane::engine
{
namespace
{
using veltrane_engine_builds::SignalChainEntry;

#if VELTRANE_ENGINE_HAS_AVX2
bool baselineRequested()
{
    // The environment is read each time an engine is constructed, so a change affects only engines
    // made after it.
    const char* requested = std::getenv ("VELTRANE_ENGINE_ISA");
    return requested != nullptr && std::string_view (requested) == "baseline";
}

// A build whose chain or parameter record would not fit the baseline's is never used.
bool fitsBaseline (const SignalChainEntry& candidate) noexcept
{
    const auto& baseline = signalChainEntry();
    // The chain only has to fit storage sized and aligned for the baseline's SignalChain. The
    // parameter record must match exactly because it is copied as raw bytes of that size.
    return candidate.chainSize <= baseline.chainSize && candidate.chainAlignment <= baseline.chainAlignment &&
           candidate.parametersSize == baseline.parametersSize;
}
#endif

const SignalChainEntry& chooseBuild()
{
#if VELTRANE_ENGINE_HAS_AVX2
    // The CPU check also asks whether the system saves the wide registers.
    if (!baselineRequested() && __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        if (const auto& avx2 = veltrane_avx2::engine::signalChainEntry(); fitsBaseline (avx2))
            return avx2;
#endif
    // This is the fallback whenever the AVX2 build is absent, refused or does not fit.
    return signalChainEntry();
}
} // namespace

// The chosen build's construct places the chain in the byte array, and the destructor ends it with
// the same build.
DelayEngine::DelayEngine() : build (&chooseBuild()) { build->construct (chain); }

DelayEngine::~DelayEngine() { build->destroy (chain); }

void DelayEngine::setParameters (const EngineParameters& values) noexcept { build->setParameters (chain, &values); }

void DelayEngine::prepare (double sampleRate, int maximumBlockSize, int numChannels)
{
    build->prepare (chain, sampleRate, maximumBlockSize, numChannels);
}

void DelayEngine::reset() noexcept { build->reset (chain); }

void DelayEngine::process (float* const* channels, int channelCount, int frames) noexcept
{
    build->processFloat (chain, channels, channelCount, frames);
}

void DelayEngine::process (double* const* channels, int channelCount, int frames) noexcept
{
    build->processDouble (chain, channels, channelCount, frames);
}

EngineParameters DelayEngine::storedParameters() const noexcept
{
    EngineParameters values;
    build->copyStoredParameters (chain, &values);
    return values;
}
} // namespace veltrane::engine
