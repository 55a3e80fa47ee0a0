// The engine sounds the same whatever the host's block size: the per-sample loop's output
// (blocks of one frame) within 1e-9 for fixed and varying sizes, over more than the lines'
// 8 s so that their write position wraps.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace veltrane::testing;

namespace
{
constexpr double sampleRate = 48000.0;

struct BlockSizeCase
{
    const char* name;
    std::function<void (EngineParameters&)> settings;
    double seconds;
};

// A noise burst, then a sine that stops: the loop runs throughout, and the tail rings on.
AudioBuffer<double> soundThenTail (int frames)
{
    auto input = noiseBurst (2, frames, 4800, 0.5);
    for (int i = 4800; i < std::min (frames, 96000); ++i)
        for (int c = 0; c < 2; ++c)
            input.setSample (c, i, 0.3 * std::sin (0.0579 * i + c));
    return input;
}

// Renders in blocks of the sizes given in turn, the engine prepared for the largest.
AudioBuffer<double> renderInBlocks (const EngineParameters& settings, const AudioBuffer<double>& input,
                                    const std::vector<int>& sizes)
{
    DelayEngine engine;
    engine.setParameters (settings);
    // Starts at 1, so prepare never gets a size below 1.
    int largest = 1;
    for (const auto size : sizes)
        largest = std::max (largest, size);
    engine.prepare (sampleRate, largest, 2);
    // The output begins as a copy of the input and is processed in place, block by block.
    AudioBuffer<double> output (input);
    for (int start = 0, k = 0; start < output.getNumSamples(); ++k)
    {
        // The sizes repeat in turn, and the last block is trimmed to the frames left. For example,
        // blocks of 17 over 432000 frames make 25411 full blocks and a final block of 13.
        const int n = std::min (sizes[(size_t)k % sizes.size()], output.getNumSamples() - start);
        // The block is a view onto the output's two channels at frame start, n frames long, so the
        // engine writes straight into the output.
        AudioBuffer<double> block (output.getArrayOfWritePointers(), 2, start, n);
        engine.process (block);
        start += n;
    }
    return output;
}

class SameOutputAtEveryBlockSize : public ::testing::TestWithParam<BlockSizeCase>
{
};
} // namespace

TEST_P (SameOutputAtEveryBlockSize, WithinOneBillionthOfThePerSampleLoop)
{
    const auto& c = GetParam();
    EngineParameters p;
    c.settings (p);
    // For example, 10.5 s gives 504000 frames.
    const int frames = static_cast<int> (c.seconds * sampleRate);
    const auto input = soundThenTail (frames);
    // Blocks of one frame give the per-sample reference that every other pattern is measured
    // against.
    const auto reference = renderInBlocks (p, input, {1});
    // The last second must still carry output, so the comparison covers a sounding tail and not
    // just silence.
    EXPECT_GT (peakLevel (reference, 0, frames - 48000, frames), 1.0e-7) << "still sounding at the end";

    // Four fixed sizes, then a mixed cycle that jumps between 1 and 4096 and includes odd sizes.
    const std::vector<std::vector<int>> patterns{{17}, {64}, {256}, {4096}, {1, 4096, 17, 500, 64, 3, 256, 1023}};
    for (const auto& sizes : patterns)
    {
        const auto output = renderInBlocks (p, input, sizes);
        double largest = 0.0;
        // The largest absolute difference over both channels and every frame is held to 1e-9.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < frames; ++i)
                largest = std::max (largest, std::abs (output.getSample (ch, i) - reference.getSample (ch, i)));
        EXPECT_LE (largest, 1.0e-9) << "blocks of " << sizes.front() << (sizes.size() > 1 ? " and others" : "");
    }
}

INSTANTIATE_TEST_SUITE_P (Settings, SameOutputAtEveryBlockSize,
                          ::testing::Values (BlockSizeCase{"defaults", [] (EngineParameters&) {}, 9.0},
                                             BlockSizeCase{"freeModulatedCloudBeyondTenSeconds",
                                                           [] (EngineParameters& p)
                                                           {
                                                               // A free delay time with delay type 2, the feedback
                                                               // engine on, bloom up and a fully wet mix, run for
                                                               // 10.5 s.
                                                               p.tempoSync = false;
                                                               p.delayMs = 333.0f;
                                                               p.delayType = 2;
                                                               p.feedbackEngineEnabled = true;
                                                               p.bloom = 0.7f;
                                                               p.mix = 1.0f;
                                                           },
                                                           10.5},
                                             BlockSizeCase{"dottedWholeAt30BeyondTheLines",
                                                           [] (EngineParameters& p)
                                                           {
                                                               // As the case name says, a dotted whole note at 30
                                                               // BPM, which asks for more delay than the lines
                                                               // hold. Diffusion is off and the mix fully wet.
                                                               p.noteDivision = 14;
                                                               p.hostBpm = 30.0;
                                                               p.mix = 1.0f;
                                                               p.diffusion = 0.0f;
                                                           },
                                                           9.0}),
                          [] (const auto& info) { return std::string (info.param.name); });
