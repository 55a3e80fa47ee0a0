/*
 * Runs an audio thread that calls process, and on every fourth block a flush inside
 * AudioThreadScope, while the main thread repeatedly runs the host loop, saves, loads and formats
 * a value. The main thread stops once 400 blocks are done. The test then expects the host's
 * threadViolations list to be empty and no rescan to have been requested. The two threads share
 * only the host, the stop flag and the block counter.
 */
#include "AudioHelpers.h"
#include "host/PluginLibrary.h"
#include "host/TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace
{
using namespace clap_abi;

// The host's audio thread runs process and the active flush while the main thread
// saves, loads, reads texts and runs its loop; every host call the plug-in makes is
// checked against the thread it is allowed on.
TEST (ClapThreads, MainThreadOnlyHostCallsNeverComeFromTheAudioThread)
{
    clap_test::TestHost host (clap_test::veltraneLibrary().factory());
    ASSERT_NE (host.create(), nullptr);
    ASSERT_TRUE (host.activate (48000.0, 256));
    const auto& params = host.params();
    const clap_id mix = host.paramId ("Mix");
    const clap_id delay = host.paramId ("Delay Time");

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio (
        [&]
        {
            uint32_t seed = 1;
            while (!stop)
            {
                auto buffer = clap_test::noise (2, 256, seed++);
                clap_test::InputEvents events;
                // Because seed was already incremented, Mix cycles through 0.0 to 0.9, Delay Time
                // through 10 to 509 and the tempo through 90 to 149.
                events.addParamValue (3, mix, (seed % 10) / 10.0);
                events.addParamValue (100, delay, 10.0 + seed % 500);
                events.addTransport (0, 90.0 + seed % 60);
                host.process (buffer, &events);
                if (seed % 4 == 0)
                {
                    const clap_test::TestHost::AudioThreadScope audioThread;
                    params.flush (host.plugin(), events.list(), nullptr);
                }
                ++blocks;
            }
        });

    // The main-thread work repeats until the audio thread has finished 400 blocks, sleeping 1 ms
    // per turn so the two threads interleave.
    while (blocks < 400)
    {
        host.runMainLoop();
        const auto saved = host.saveState();
        ASSERT_FALSE (saved.empty());
        ASSERT_TRUE (host.loadState (saved));
        char text[64];
        params.value_to_text (host.plugin(), mix, 0.5, text, sizeof (text));
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    // The flag is set before join so the audio loop can end; the last runMainLoop handles anything
    // queued by the final blocks.
    stop = true;
    audio.join();
    host.runMainLoop();

    std::string violations;
    for (const auto& call : host.threadViolations)
        violations += call + " ";
    EXPECT_EQ (violations, "");
    EXPECT_EQ (host.rescanValuesCalls, 0) << "loading a state asks the host for no rescan";
}
} // namespace
