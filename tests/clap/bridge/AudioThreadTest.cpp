/*
 * Calls the plug-in's process function directly with a hand-built clap_process, carrying parameter
 * events, a transport and an edit made on the processor. It counts heap allocations over eight
 * further calls with AllocationCounter. The first call runs before counting starts, so one-time
 * setup is excluded.
 */
#include "BridgeFixture.h"
#include "support/AllocationCounter.h"

namespace
{
using namespace clap_abi;

class ClapAudioThread : public clap_test::BridgeFixture
{
};

// The whole process path (events, block splitting, transport, edits sent to the host)
// takes no memory from the heap.
TEST_F (ClapAudioThread, ProcessAllocatesNothing)
{
    constexpr uint32_t frames = 256;
    ASSERT_TRUE (host.activate (44100.0, frames));

    std::vector<std::vector<float>> audio (2, std::vector<float> (frames, 0.25f));
    float* channels[] = {audio[0].data(), audio[1].data()};
    // The fields are two 32-bit channels, no 64-bit data, latency 0 and constant mask 0.
    clap_audio_buffer buffer{channels, nullptr, 2, 0, 0};

    clap_test::InputEvents in;
    in.addParamValue (0, host.paramId ("Mix"), 0.7);
    in.addTransport (10, 133.0);
    in.addParamValue (64, host.paramId ("Delay Time"), 40.0);
    in.addParamValue (200, host.paramId ("Note Division"), 3.0);
    clap_test::OutputEvents out;
    // Reserving space means that pushing output events in the counted calls does not grow the
    // test's own vector.
    out.events.reserve (64);

    clap_event_transport transport{};
    transport.header = {sizeof (transport), 0, coreEventSpace, eventTransport, 0};
    transport.flags = transportHasTempo | transportIsPlaying;
    transport.tempo = 97.0;

    clap_process process{};
    // In CLAP, -1 means no steady time is available.
    process.steady_time = -1;
    process.frames_count = frames;
    process.transport = &transport;
    process.audio_inputs = process.audio_outputs = &buffer;
    process.audio_inputs_count = process.audio_outputs_count = 1;
    process.in_events = in.list();
    process.out_events = out.list();

    const auto* plugin = host.plugin();
    plugin->process (plugin, &process); // first block outside the count

    // The edit is made on the processor, as the editor would make it, so the counted calls must
    // also carry it to the host without allocating.
    processor->setParameterValue ("duck", 0.5f); // an edit waiting to be sent
    size_t allocations = 0;
    {
        const veltrane::testing::AllocationCounter counter;
        for (int i = 0; i < 8; ++i)
            plugin->process (plugin, &process);
        allocations = counter.allocations();
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (out.events.size(), 3u) << "the waiting edit was sent";
}
} // namespace
