// The CLAP process call, driven through the binary interface of the built module: parameter
// events at offsets inside the block (so the block is split where they fall), tempo in the
// transport, every delay type and voicing model, freeze, throw and epic, block sizes from 1
// to 16384 and a new sample rate at each activation. Only the plug-in's process call runs
// armed; the events are prepared before it.
#include "RealtimeGuard.h"

#include "host/PluginLibrary.h"
#include "host/TestHost.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace clap_abi;
using veltrane::testing::describe;
using veltrane::testing::lastViolations;
using veltrane::testing::RealtimeGuard;
using veltrane::testing::total;

constexpr uint32_t maximumBlockSize = 16384;
constexpr std::array<uint32_t, 9> blockSizes{1, 16384, 7, 64, 2, 1000, 4096, 333, 8192};

// Takes whatever the plug-in sends and keeps none of it, so the host side allocates nothing.
const clap_output_events discardingOutput{nullptr,
                                          [] (const clap_output_events*, const clap_event_header*) { return true; }};

struct Voicing
{
    double delayType;
    double feedbackEngine;
    double epicEngine;
};

class ClapBlock
{
public:
    explicit ClapBlock (uint32_t frames) : left (frames), right (frames)
    {
        for (uint32_t i = 0; i < frames; ++i)
        {
            left[i] = 0.5f * std::sin (0.013f * (float)i);
            right[i] = 0.5f * std::cos (0.017f * (float)i);
        }
        transport.header = {sizeof (transport), 0, coreEventSpace, eventTransport, 0};
        transport.flags = transportHasTempo | transportIsPlaying;
    }

    int32_t process (const clap_plugin& plugin, const clap_test::InputEvents& events, double tempo)
    {
        transport.tempo = tempo;
        std::array<float*, 2> channels{left.data(), right.data()};
        clap_audio_buffer buffer{channels.data(), nullptr, 2, 0, 0};
        clap_process call{};
        call.steady_time = -1;
        call.frames_count = (uint32_t)left.size();
        call.transport = &transport;
        call.audio_inputs = &buffer; // in place, as many hosts do
        call.audio_outputs = &buffer;
        call.audio_inputs_count = call.audio_outputs_count = 1;
        call.in_events = events.list();
        call.out_events = &discardingOutput;
        const clap_test::TestHost::AudioThreadScope audioThread;
        const RealtimeGuard guard;
        return plugin.process (&plugin, &call);
    }

private:
    std::vector<float> left, right;
    clap_event_transport transport{};
};

// Host automation for one block: the voicing at the start, the rest spread over the block.
clap_test::InputEvents automation (clap_test::TestHost& host, const Voicing& voicing, int step, uint32_t frames)
{
    clap_test::InputEvents events;
    const auto at = [frames] (uint32_t part) { return frames * part / 4; };
    const double phase = (double)step / (double)blockSizes.size();
    events.addParamValue (0, host.paramId ("Delay Type"), voicing.delayType);
    events.addParamValue (0, host.paramId ("Feedback Engine"), voicing.feedbackEngine);
    events.addParamValue (0, host.paramId ("Epic Engine"), voicing.epicEngine);
    events.addParamValue (at (1), host.paramId ("Freeze"), step % 4 == 1 ? 1.0 : 0.0);
    events.addParamValue (at (1), host.paramId ("Delay Time"), 1.0 + 7999.0 * phase * phase);
    events.addParamValue (at (2), host.paramId ("Throw"), step % 4 == 2 ? 1.0 : 0.0);
    events.addParamValue (at (2), host.paramId ("Tempo Sync"), step % 3 == 0 ? 1.0 : 0.0);
    events.addParamValue (at (2), host.paramId ("Note Division"), (double)((step * 5) % 18));
    events.addParamValue (at (3), host.paramId ("Mix"), phase);
    events.addParamValue (at (3), host.paramId ("Bloom"), 1.0 - phase);
    events.addParamValue (at (3), host.paramId ("Stereo Mode"), (double)(step % 3));
    events.addParamValue (at (3), host.paramId ("Bypass"), step == 5 ? 1.0 : 0.0);
    events.addTransport (at (2), 60.0 + 30.0 * step);
    return events;
}

class ClapRealtime : public ::testing::TestWithParam<double>
{
};
} // namespace

TEST_P (ClapRealtime, ProcessNeverAllocatesOrLocks)
{
    const double sampleRate = GetParam();
    clap_test::TestHost host (clap_test::veltraneLibrary().factory());
    const auto* plugin = host.create();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (host.activate (sampleRate, maximumBlockSize));

    std::vector<ClapBlock> blocks;
    for (auto frames : blockSizes)
        blocks.emplace_back (frames);

    for (double type : {0.0, 1.0, 2.0, 3.0})
        for (double feedbackEngine : {0.0, 1.0})
            for (double epic : {0.0, 1.0})
                for (int step = 0; step < (int)blockSizes.size(); ++step)
                {
                    const auto events = automation (host, {type, feedbackEngine, epic}, step, blockSizes[(size_t)step]);
                    const auto status = blocks[(size_t)step].process (*plugin, events, 60.0 + 30.0 * step);
                    const auto seen = lastViolations();
                    ASSERT_EQ (total (seen), 0u)
                        << describe (seen) << " at " << sampleRate << " Hz, delay type " << type << ", feedback engine "
                        << feedbackEngine << ", epic " << epic << ", block of " << blockSizes[(size_t)step];
                    ASSERT_NE (status, processError);
                }
    host.deactivate();
    EXPECT_TRUE (host.threadViolations.empty());
}

// The module is opened with dlopen after the program started; the guard must reach it too.
TEST (ClapRealtimeGuard, SeesTheModulesOwnAllocations)
{
    clap_test::TestHost host (clap_test::veltraneLibrary().factory());
    const auto* plugin = host.create();
    ASSERT_NE (plugin, nullptr);
    const auto* state = host.extension<clap_plugin_state> (extState);
    ASSERT_NE (state, nullptr);
    const clap_ostream sink{nullptr, [] (const clap_ostream*, const void*, uint64_t size) { return (int64_t)size; }};
    {
        const RealtimeGuard guard;
        EXPECT_TRUE (state->save (plugin, &sink)); // builds an XML document: allocates
    }
    EXPECT_GT (lastViolations().allocations, 0u);
}

INSTANTIATE_TEST_SUITE_P (SampleRates, ClapRealtime, ::testing::Values (44100.0, 48000.0, 96000.0),
                          [] (const auto& info) { return std::to_string ((int)info.param) + "Hz"; });
