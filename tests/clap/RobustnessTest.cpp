/*
 * Drives the plug-in through the test host at nine sample rates with random block lengths,
 * occasional silent blocks and random parameter events, some far outside each parameter's range,
 * and checks every output sample with isClean. One host is created once and activated again for
 * each rate. The generator has a fixed seed, so a failing run repeats exactly.
 */
#include "AudioHelpers.h"
#include "host/PluginLibrary.h"
#include "host/TestHost.h"
#include "tests/support/EngineOutputCeiling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
using namespace clap_abi;

// Finite, normal and no louder than the engine's output clamp lets anything be.
bool isClean (float s)
{
    // Zero is allowed on its own test because fpclassify reports it as FP_ZERO, not FP_NORMAL;
    // subnormals, infinities and NaN all fail.
    return std::isfinite (s) && (s == 0.0f || std::fpclassify (s) == FP_NORMAL) &&
           std::abs (s) <= veltrane::test::engineOutputCeiling;
}

// Random settings, block sizes and sample rates: the output stays finite, normal and bounded.
TEST (ClapRobustness, FuzzedSettingsBlocksAndRatesGiveCleanOutput)
{
    const double rates[] = {1000.0, 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0, 768000.0};
    const uint32_t blockSizes[] = {1, 2, 3, 17, 64, 511, 1024, 4096, 16384};

    std::mt19937 random (20261212);
    clap_test::TestHost host (clap_test::veltraneLibrary().factory());
    ASSERT_NE (host.create(), nullptr);
    const auto& params = host.params();
    const uint32_t count = params.count (host.plugin());

    for (size_t round = 0; round < std::size (rates); ++round)
    {
        const double rate = rates[round];
        // Every rate once, every block size once, small blocks with high rates and the other way round.
        const uint32_t maxFrames = blockSizes[std::size (blockSizes) - 1 - round];
        SCOPED_TRACE ("rate " + std::to_string (rate) + ", max block " + std::to_string (maxFrames));
        ASSERT_TRUE (host.activate (rate, maxFrames));

        uint32_t processed = 0;
        // Plays about half a second per rate, with a cap of 400 blocks; at 768000 Hz with 1-frame
        // blocks the cap ends the round after 400 frames.
        for (int block = 0; processed < rate * 0.5 && block < 400; ++block)
        {
            // The block length runs from 1 to maxFrames inclusive and is never zero.
            const uint32_t frames = 1 + (uint32_t)(random() % maxFrames);
            auto audio = clap_test::noise (2, frames, (uint32_t)random(), 1.0f);
            // Blocks 3, 10, 17 and so on are silenced, so the processing also sees digital
            // silence.
            if (block % 7 == 3)
                for (auto& channel : audio)
                    std::fill (channel.begin(), channel.end(), 0.0f);

            clap_test::InputEvents events;
            const uint32_t changes = (uint32_t)(random() % 4);
            std::vector<uint32_t> times;
            for (uint32_t i = 0; i < changes; ++i)
                times.push_back ((uint32_t)(random() % frames));
            // Events go into the list in time order; two changes may share a frame.
            std::sort (times.begin(), times.end());
            for (auto time : times)
            {
                clap_param_info info{};
                params.get_info (host.plugin(), (uint32_t)(random() % count), &info);
                // Mostly inside the range, sometimes far outside it.
                const double span = info.max_value - info.min_value;
                std::uniform_real_distribution<double> value (info.min_value - span, info.max_value + span);
                // One event in five is multiplied by a million, which pushes it far beyond any
                // range.
                events.addParamValue (time, info.id, random() % 5 == 0 ? value (random) * 1e6 : value (random));
            }

            // The output is checked in place, because process writes into the same buffers it
            // reads.
            ASSERT_NE (host.process (audio, &events), processError);
            for (const auto& channel : audio)
                for (size_t i = 0; i < channel.size(); ++i)
                    ASSERT_TRUE (isClean (channel[i]))
                        << "sample " << i << " of block " << block << " is " << channel[i];
            processed += frames;
        }
        host.deactivate();
    }
}
} // namespace
