// Feeds arbitrary bytes to setStateInformation, as a host does with a project file of
// unknown origin. What an instance saves after any load must give another instance the
// same settings, and the loaded settings must never make the processor produce non-finite audio.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzSupport.h"
#include "processor/ParameterIds.h"
#include "processor/VeltraneAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace veltrane::fuzzing
{
namespace
{
// Same program and same parameter values. Values are compared with a tolerance: a value
// on a skewed range comes back from normalised form one float step away (375 as 374.99997).
bool sameSettings (VeltraneAudioProcessor& a, VeltraneAudioProcessor& b)
{
    if (a.getCurrentProgram() != b.getCurrentProgram())
    {
        std::fprintf (stderr, "programs differ: %d then %d\n", a.getCurrentProgram(), b.getCurrentProgram());
        return false;
    }
    for (const auto* id : param::allIds)
    {
        const float x = a.parameters.getRawParameterValue (id)->load();
        const float y = b.parameters.getRawParameterValue (id)->load();
        if (std::abs (x - y) > 1.0e-5f * std::max (1.0f, std::abs (x)))
        {
            std::fprintf (stderr, "%s differs: %.9g then %.9g\n", id, (double)x, (double)y);
            return false;
        }
    }
    return true;
}
} // namespace

int testOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t)std::numeric_limits<int>::max())
        return 0;
    auto& processor = preparedProcessor();
    processor.setStateInformation (data, (int)size);
    processAndCheckFinite (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    // Every parameter is in a saved document, so what this instance held before is overwritten.
    static VeltraneAudioProcessor reloaded;
    reloaded.setStateInformation (saved.getData(), (int)saved.getSize());
    VELTRANE_FUZZ_CHECK (sameSettings (processor, reloaded));
    return 0;
}
} // namespace veltrane::fuzzing

// libFuzzer calls its entry points by their global C names.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    return veltrane::fuzzing::testOneInput (data, size);
}
