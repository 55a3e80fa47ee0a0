// Bypass with soft edges: a short crossfade into and out of it, the input untouched while
// bypassed, and the engine's state held from one edge to the other.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace veltrane::testing;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 100;

// Renders `input` in blocks, bypassed over the frames [from, to) (rounded to blocks).
template <typename Sample>
std::vector<std::vector<Sample>> renderBypassing (const EngineParameters& p, std::vector<std::vector<Sample>> audio,
                                                  int from, int to)
{
    DelayEngine engine;
    engine.setParameters (p);
    engine.prepare (sampleRate, blockSize, 2);
    const int frames = static_cast<int> (audio[0].size());
    for (int start = 0; start < frames; start += blockSize)
    {
        engine.setBypassed (start >= from && start < to);
        Sample* channels[] = {audio[0].data() + start, audio[1].data() + start};
        engine.process (channels, 2, std::min (blockSize, frames - start));
    }
    return audio;
}

template <typename Sample> std::vector<std::vector<Sample>> sine (int frames, double level)
{
    std::vector<std::vector<Sample>> audio (2, std::vector<Sample> ((size_t)frames));
    for (int i = 0; i < frames; ++i)
        audio[0][(size_t)i] = audio[1][(size_t)i] =
            static_cast<Sample> (level * std::sin (2.0 * std::numbers::pi * 443.0 * i / sampleRate));
    return audio;
}
} // namespace

TEST (Bypass, PassesTheInputUntouchedBetweenItsFades)
{
    auto p = plainSettings (50.0f);
    const int from = 9600, to = 24000, fade = 240; // 5 ms
    const auto check = [&] (const auto& input)
    {
        const auto output = renderBypassing (p, input, from, to);
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = from + fade; i < to; ++i)
                ASSERT_EQ (output[ch][i], input[ch][i]) << "bypassed, channel " << ch << ", frame " << i;
            EXPECT_NE (output[ch][from + fade / 2], input[ch][from + fade / 2]) << "the fade is under way";
            EXPECT_NE (output[ch][to + 10], input[ch][to + 10]) << "processing again after bypass";
        }
    };
    check (sine<float> (36000, 0.5));
    check (sine<double> (36000, 0.5));
}

TEST (Bypass, HoldsTheEchoesUntilItEnds)
{
    // An impulse, then 1 s of bypass 100 ms later: the engine runs on through the 5 ms fade
    // and holds there, so the 300 ms echo arrives 195 ms after bypass ends, whole.
    auto p = plainSettings (300.0f);
    std::vector<std::vector<double>> input (2, std::vector<double> (96000));
    input[0][0] = input[1][0] = 1.0;
    const auto output = renderBypassing (p, input, 4800, 52800);
    const auto peak = [&] (int from, int to)
    {
        int best = from;
        for (int i = from; i < to; ++i)
            if (std::abs (output[0][i]) > std::abs (output[0][best]))
                best = i;
        return best;
    };
    const int echo = 52800 + 14400 - (4800 + 240);
    EXPECT_EQ (peak (52800, 96000), echo);
    EXPECT_NEAR (output[0][echo], renderBypassing (p, input, 0, 0)[0][14400], 1.0e-12);
    EXPECT_EQ (output[0][14400], 0.0) << "no echo while bypassed";
}

TEST (Bypass, EdgesAndTheSeamInTheLinesStaySmooth)
{
    // A 443 Hz sine at -6 dBFS, bypassed from 1 s to 2 s: the largest second difference stays
    // within twice that of the render without bypass, where the output fades and where the
    // audio from before and after bypass meets in the lines (one delay time later).
    for (const float mix : {0.4f, 1.0f})
    {
        SCOPED_TRACE (mix);
        auto p = plainSettings (250.0f);
        p.mix = mix;
        const auto input = sine<double> (3 * 48000, 0.5);
        const auto secondDifference = [] (const std::vector<std::vector<double>>& audio)
        {
            double largest = 0.0;
            for (const auto& channel : audio)
                for (size_t i = 48000; i + 2 < channel.size(); ++i)
                    largest = std::max (largest, std::abs (channel[i] - 2.0 * channel[i + 1] + channel[i + 2]));
            return largest;
        };
        const auto steady = secondDifference (renderBypassing (p, input, 0, 0));
        const auto bypassed = secondDifference (renderBypassing (p, input, 48000, 96000));
        EXPECT_GT (steady, 1.0e-3);
        EXPECT_LE (bypassed, 2.0 * steady);
    }
}
