/*
 * Renders each setting once in one-frame blocks as the reference, then again with several
 * block-size patterns, comparing every sample of both channels. Parameter values go in as events
 * in the first block only, while the tempo goes with every block.
 */
#include "ToneMeasures.h"
#include "host/PluginLibrary.h"
#include "host/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The same sound whatever block sizes the host sends through the dlopen host, over more
// than the lines' 8 s: within 1e-9 of blocks of one frame, or one float step where two
// samples that close round apart.
namespace
{
using clap_test::Audio;

// One second of noise followed by 9.5 s of tail, which is longer than the 8 s lines.
constexpr uint32_t frames = 48000 * 21 / 2; // 10.5 s

struct Setting
{
    const char* name;
    double tempo;
    std::vector<std::pair<const char*, double>> values;
};

Audio render (const Setting& setting, const std::vector<uint32_t>& sizes)
{
    clap_test::TestHost host (clap_test::veltraneLibrary().factory());
    EXPECT_NE (host.create(), nullptr);
    EXPECT_TRUE (host.activate (48000.0, 4096));
    // A second of noise, then the tail.
    auto input = clap_test::noise (2, frames, 5, 0.5f);
    for (auto& channel : input)
        std::fill (channel.begin() + 48000, channel.end(), 0.0f);
    Audio output;
    for (uint32_t start = 0, k = 0; start < frames; ++k)
    {
        // Sizes cycle, so {1, 4096, 17, 500, 3} repeats from 1 after the 3. The last block is cut
        // to the frames left.
        const auto n = std::min (sizes[k % sizes.size()], frames - start);
        clap_test::InputEvents events;
        events.addTransport (0, setting.tempo);
        // Parameters are set only at frame 0, so every rendering starts from the same settings.
        if (start == 0)
            for (const auto& [name, value] : setting.values)
                events.addParamValue (0, host.paramId (name), value);
        auto part = clap_test::slice (input, start, start + n);
        host.process (part, &events);
        clap_test::append (output, part);
        start += n;
    }
    return output;
}
} // namespace

TEST (ClapBlockSizes, GiveTheSameOutput)
{
    const Setting settings[] = {
        {"free 333 ms, Diffusion Cloud, feedback engine, bloom 0.7",
         120.0,
         {{"Tempo Sync", 0.0},
          {"Delay Time", 333.0},
          {"Delay Type", 2.0},
          {"Feedback Engine", 1.0},
          {"Bloom", 0.7},
          {"Mix", 1.0}}},
        {"1/1D at 30 BPM", 30.0, {{"Note Division", 14.0}, {"Mix", 1.0}, {"Diffusion", 0.0}}},
    };
    for (const auto& setting : settings)
    {
        SCOPED_TRACE (setting.name);
        const auto reference = render (setting, {1});
        for (const auto& sizes : std::vector<std::vector<uint32_t>>{{17}, {64}, {256}, {4096}, {1, 4096, 17, 500, 3}})
        {
            const auto output = render (setting, sizes);
            for (size_t ch = 0; ch < 2; ++ch)
                for (uint32_t i = 0; i < frames; ++i)
                {
                    const float a = output[ch][i], b = reference[ch][i];
                    // Passes when the two samples are within 1e-9 of each other, or when they are
                    // adjacent floats.
                    ASSERT_TRUE (std::abs ((double)a - b) <= 1.0e-9 || std::nextafter (a, b) == b)
                        << "blocks of " << sizes.front() << ", channel " << ch << ", frame " << i << ": " << a
                        << " against " << b;
                }
        }
    }
}
