#include "ToneMeasures.h"
#include "host/PluginLibrary.h"
#include "host/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// Bypass switched through the dlopen host, as a host's bypass button does: both edges are
// soft, and so is the seam where the audio before and after bypass meets in the lines.
namespace
{
using clap_test::Audio;

constexpr uint32_t hostBlock = 512;
constexpr uint32_t second = 48000;

// A 443 Hz sine at -6 dBFS through the plug-in at 250 ms, bypassed from 1 s to 2 s when asked.
Audio render (double mix, bool bypassing)
{
    clap_test::TestHost host (clap_test::veltraneLibrary().factory());
    EXPECT_NE (host.create(), nullptr);
    EXPECT_TRUE (host.activate (48000.0, hostBlock));
    const auto input = clap_test::sine (3 * second, 443.0, 0.5);
    Audio output;
    for (uint32_t start = 0; start < 3 * second; start += hostBlock)
    {
        clap_test::InputEvents events;
        if (start == 0)
            for (const auto& [name, value] : {std::pair{"Tempo Sync", 0.0}, {"Delay Time", 250.0}, {"Mix", mix}})
                events.addParamValue (0, host.paramId (name), value);
        // The last block is shorter: three seconds are not a whole number of blocks.
        const auto end = std::min (start + hostBlock, 3 * second);
        for (const auto edge : {second, 2 * second})
            if (bypassing && edge >= start && edge < end)
                events.addParamValue (edge - start, host.paramId ("Bypass"), edge == second ? 1.0 : 0.0);
        auto part = clap_test::slice (input, start, end);
        host.process (part, &events);
        clap_test::append (output, part);
    }
    return output;
}
} // namespace

TEST (SoftBypass, EdgesAndTheSeamBendTheWaveNoMoreThanTwiceAsMuchAsNoBypass)
{
    for (const double mix : {0.4, 1.0})
    {
        SCOPED_TRACE ("mix " + std::to_string (mix));
        const auto plain = render (mix, false);
        const auto bypassed = render (mix, true);
        // From before bypass until after the seam reaches the output, 250 ms after it ends.
        const auto steady = clap_test::largestSecondDifference (plain, second / 2, 3 * second);
        const auto moved = clap_test::largestSecondDifference (bypassed, second / 2, 3 * second);
        std::printf ("mix %.1f: second difference %.3g without bypass, %.3g with (%.2f times)\n", mix, steady, moved,
                     moved / steady);
        EXPECT_GT (steady, 1.0e-3);
        EXPECT_LE (moved, 2.0 * steady);
        // While bypassed (after the 5 ms fade) the output is the input.
        const auto input = clap_test::sine (3 * second, 443.0, 0.5);
        for (size_t ch = 0; ch < 2; ++ch)
            for (uint32_t i = second + 480; i < 2 * second; ++i)
                ASSERT_EQ (bypassed[ch][i], input[ch][i]) << "channel " << ch << ", frame " << i;
    }
}
