/*
 * Fills this build's function table. Each function turns the opaque storage back into this build's
 * SignalChain and forwards the call. Parameters cross as raw bytes and are copied into or out of
 * this build's own EngineParameters, because the two builds' types differ by namespace while
 * sharing a layout. The table is a function-local static constexpr object, so it exists once per
 * build and is returned by reference.
 */
#include "engine/builds/SignalChainEntry.h"

#include "engine/chain/SignalChain.h"

#include <cstring>
#include <new>

namespace veltrane::engine
{
namespace
{
// Which build this is: the AVX2 build names itself, the baseline build is the default.
#ifdef VELTRANE_ENGINE_BUILD_NAME
constexpr const char* instructionSet = VELTRANE_ENGINE_BUILD_NAME;
#else
// This default is the name that DelayEngine::instructionSet reports for the baseline build.
constexpr const char* instructionSet = "baseline";
#endif

// std::launder is needed because the SignalChain was created by placement new inside storage
// declared as bytes. Without it, the cast pointer could not be used to reach that object.
SignalChain& chainAt (void* chain) noexcept { return *std::launder (static_cast<SignalChain*> (chain)); }
const SignalChain& chainAt (const void* chain) noexcept
{
    return *std::launder (static_cast<const SignalChain*> (chain));
}

void setParameters (void* chain, const void* parameters) noexcept
{
    EngineParameters values;
    // The caller's buffer must hold at least sizeof (EngineParameters) bytes. DelayEngine only
    // uses builds whose record size equals the baseline's.
    std::memcpy (&values, parameters, sizeof values);
    chainAt (chain).setParameters (values);
}

void copyStoredParameters (const void* chain, void* parameters) noexcept
{
    const auto& stored = chainAt (chain).storedParameters();
    std::memcpy (parameters, &stored, sizeof stored);
}
} // namespace

const veltrane_engine_builds::SignalChainEntry& signalChainEntry() noexcept
{
    static constexpr veltrane_engine_builds::SignalChainEntry entry{
        instructionSet,
        sizeof (SignalChain),
        alignof (SignalChain),
        sizeof (EngineParameters),
        [] (void* storage) noexcept { new (storage) SignalChain(); },
        [] (void* chain) noexcept { chainAt (chain).~SignalChain(); },
        setParameters,
        copyStoredParameters,
        [] (void* chain, double sampleRate, int maximumBlockSize, int numChannels)
        { chainAt (chain).prepare (sampleRate, maximumBlockSize, numChannels); },
        [] (void* chain) noexcept { chainAt (chain).reset(); },
        [] (void* chain, float* const* channels, int channelCount, int frames) noexcept
        { chainAt (chain).process (channels, channelCount, frames); },
        [] (void* chain, double* const* channels, int channelCount, int frames) noexcept
        { chainAt (chain).process (channels, channelCount, frames); },
        [] (void* chain, bool on) noexcept { chainAt (chain).setSilenceSkipping (on); },
        [] (const void* chain) noexcept { return chainAt (chain).silentFramesSkipped(); },
        [] (void* chain, bool on) noexcept { chainAt (chain).setBypassed (on); },
        [] (const void* chain, double level) noexcept { return chainAt (chain).holdsSoundAbove (level); },
    };
    return entry;
}
} // namespace veltrane::engine
