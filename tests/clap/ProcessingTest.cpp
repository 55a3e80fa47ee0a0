/*
 * Runs activated instances at 48 kHz with 512-frame announced blocks through the test host and
 * compares their audio and parameter values. The tests show that an event at a sample offset acts
 * like starting a new host block at that offset, and that out-of-place output matches in-place
 * output without altering the input. They also cover oversized blocks, event times past the
 * block's end, the status returned for sound, silence and sleep, and that missing buffers,
 * channels or event callbacks do not make process return an error. Each test builds its own hosts,
 * so no state carries over between tests.
 */
#include "AudioHelpers.h"
#include "host/PluginLibrary.h"
#include "host/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>

namespace
{
using namespace clap_abi;
using clap_test::Audio;

// A parameter change at a frame offset within a block.
struct Change
{
    uint32_t time;
    const char* name;
    double value;
};

class ClapProcessing : public ::testing::Test
{
protected:
    static constexpr uint32_t blockSize = 512;

    // Uses EXPECT because ASSERT cannot return from a function that returns a value. The host is
    // returned even if creation failed, and later calls then fail.
    std::unique_ptr<clap_test::TestHost> makeHost()
    {
        auto host = std::make_unique<clap_test::TestHost> (clap_test::veltraneLibrary().factory());
        EXPECT_NE (host->create(), nullptr);
        EXPECT_TRUE (host->activate (48000.0, blockSize));
        return host;
    }
};

// The changes are listed in time order, which the cut building relies on, since it only compares
// each time with the last cut. The cuts come out as 0, 1, 37, 200, 255, 300, 511, 512. In block 1
// every value is halved, for example Mix 0.9 becomes 0.45, so consecutive blocks differ.
TEST_F (ClapProcessing, EventsAtOffsetsEqualSplittingTheBlockThere)
{
    const std::vector<Change> changes = {
        {0, "Mix", 0.9},      {1, "Delay Time", 20.0},   {1, "Tempo Sync", 0.0},
        {37, "Output", -6.0}, {37, "Delay Type", 2.0},   {200, "Bypass", 1.0},
        {255, "Bypass", 0.0}, {300, "Stereo Mode", 2.0}, {511, "Mix", 0.1},
    };
    const auto input = clap_test::noise (2, blockSize * 3, 7);

    // One host block per stretch between change times, the change at its start.
    auto split = makeHost();
    Audio splitOutput;
    for (uint32_t block = 0; block < 3; ++block)
    {
        std::vector<uint32_t> cuts{0};
        for (const auto& c : changes)
            if (c.time != cuts.back())
                cuts.push_back (c.time);
        cuts.push_back (blockSize);
        for (size_t i = 0; i + 1 < cuts.size(); ++i)
        {
            clap_test::InputEvents events;
            for (const auto& c : changes)
                if (c.time == cuts[i])
                    events.addParamValue (0, split->paramId (c.name), block == 1 ? c.value * 0.5 : c.value);
            auto part = clap_test::slice (input, block * blockSize + cuts[i], block * blockSize + cuts[i + 1]);
            split->process (part, &events);
            clap_test::append (splitOutput, part);
        }
    }

    // The same changes as events inside whole blocks.
    auto whole = makeHost();
    Audio wholeOutput;
    for (uint32_t block = 0; block < 3; ++block)
    {
        clap_test::InputEvents events;
        for (const auto& c : changes)
            events.addParamValue (c.time, whole->paramId (c.name), block == 1 ? c.value * 0.5 : c.value);
        auto part = clap_test::slice (input, block * blockSize, (block + 1) * blockSize);
        whole->process (part, &events);
        clap_test::append (wholeOutput, part);
    }

    ASSERT_EQ (wholeOutput.size(), 2u);
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < wholeOutput[c].size(); ++i)
            ASSERT_EQ (wholeOutput[c][i], splitOutput[c][i]) << "channel " << c << " sample " << i;

    for (const auto& c : changes)
        EXPECT_NEAR (whole->paramValue (c.name), split->paramValue (c.name), 1e-6) << c.name;
}

TEST_F (ClapProcessing, OutOfPlaceEqualsInPlaceAndLeavesTheInputAlone)
{
    const auto input = clap_test::noise (2, blockSize, 11);
    auto inPlace = makeHost();
    auto outOfPlace = makeHost();

    for (int block = 0; block < 4; ++block)
    {
        clap_test::InputEvents events;
        // Mix goes through 0, 0.25, 0.5 and 0.75. The same events object serves both instances,
        // which works because ids are the same in every instance.
        events.addParamValue (100, inPlace->paramId ("Mix"), 0.25 * block);
        auto a = input;
        inPlace->process (a, &events);

        auto b = input;
        // Pre-filled with 99 so that any output sample left unwritten fails the comparison.
        Audio out (2, std::vector<float> (blockSize, 99.0f));
        outOfPlace->processOutOfPlace (b, out, &events);
        EXPECT_EQ (b, input);
        EXPECT_EQ (out, a);
    }
}

TEST_F (ClapProcessing, BlocksLargerThanAnnouncedAreStillProcessedWhole)
{
    auto host = makeHost();
    // 2563 frames against an announced 512; the event at frame 2048 must still be applied.
    auto audio = clap_test::noise (2, blockSize * 5 + 3, 3);
    clap_test::InputEvents events;
    events.addParamValue (blockSize * 4, host->paramId ("Mix"), 0.6);
    EXPECT_NE (host->process (audio, &events), processError);
    EXPECT_NEAR (host->paramValue ("Mix"), 0.6, 1e-6);
}

TEST_F (ClapProcessing, EventTimesBeyondTheBlockAreAppliedAtItsEnd)
{
    auto host = makeHost();
    auto audio = clap_test::noise (2, 64, 5);
    clap_test::InputEvents events;
    events.addParamValue (10, host->paramId ("Mix"), 0.2);
    // Frame 5000 lies past the 64-frame block, so this change is applied at the end and, being
    // last, decides Mix.
    events.addParamValue (5000, host->paramId ("Mix"), 0.7);
    EXPECT_NE (host->process (audio, &events), processError);
    EXPECT_NEAR (host->paramValue ("Mix"), 0.7, 1e-6);
}

TEST_F (ClapProcessing, StatusTellsWhetherTheOutputCarriesSound)
{
    auto host = makeHost();
    Audio silence (2, std::vector<float> (blockSize, 0.0f));
    EXPECT_EQ (host->process (silence), processTail);

    auto sound = clap_test::noise (2, blockSize, 9);
    EXPECT_EQ (host->process (sound), processContinue);

    Audio empty (2);
    // A block of zero frames counts as silence and also returns processTail.
    EXPECT_EQ (host->process (empty), processTail); // a block of no frames
}

TEST_F (ClapProcessing, SleepsOnceTheTailOfSilenceHasPassed)
{
    auto host = makeHost();
    auto sound = clap_test::noise (2, blockSize, 3);
    ASSERT_EQ (host->process (sound), processContinue);

    // Silence in; the repeats die away below 24-bit resolution, then a full tail (8 s) of that
    // lets the host stop calling.
    const uint32_t tailFrames = 8 * 48000;
    // 2 to the power of -24, the step of 24-bit audio.
    const float quiet = 1.0f / (1 << 24);
    uint32_t silentFrames = 0, quietOutputFrames = 0;
    int32_t status = processTail;
    // Stops at sleep, or at 120 seconds of silence so that an instance which never sleeps cannot
    // loop forever.
    while (status != processSleep && silentFrames < 120 * 48000)
    {
        Audio silence (2, std::vector<float> (blockSize, 0.0f));
        status = host->process (silence);
        silentFrames += blockSize;
        const bool blockIsQuiet =
            std::all_of (silence.begin(), silence.end(),
                         [quiet] (const auto& channel) {
                             return std::all_of (channel.begin(), channel.end(),
                                                 [quiet] (float s) { return std::abs (s) <= quiet; });
                         });
        // Processing happens in place, so the silence buffer now holds the output. Any loud block
        // resets the run of quiet frames.
        quietOutputFrames = blockIsQuiet ? quietOutputFrames + blockSize : 0;
        if (status != processSleep)
        {
            // Together with the checks after the loop, this makes sleep arrive in the first block
            // whose run of quiet output exceeds the 384000-frame tail, never earlier.
            ASSERT_LE (quietOutputFrames, tailFrames) << "still awake after a tail of quiet";
        }
    }
    EXPECT_EQ (status, processSleep);
    EXPECT_GT (quietOutputFrames, tailFrames);

    // Sound wakes it; the count of quiet frames starts again.
    EXPECT_EQ (host->process (sound), processContinue);
    Audio silence (2, std::vector<float> (blockSize, 0.0f));
    // After sound the quiet run starts from zero, so the next silent block cannot sleep yet.
    EXPECT_NE (host->process (silence), processSleep);
}

TEST_F (ClapProcessing, MissingBuffersAndChannelsNeverCrash)
{
    auto host = makeHost();
    const auto* plugin = host->plugin();

    // Zero-initialized, so there are no buffers, no event lists and null pointers everywhere
    // except the frame count.
    clap_process process{};
    process.frames_count = 128;
    EXPECT_NE (plugin->process (plugin, &process), processError); // no audio at all

    Audio mono = clap_test::noise (1, 128, 4);
    EXPECT_NE (host->process (mono), processError); // one channel of two

    std::vector<float> left (128, 0.1f);
    float* channels[] = {left.data(), nullptr};
    // Declares two channels while the second pointer is null, with no 64-bit data.
    clap_audio_buffer buffer{channels, nullptr, 2, 0, 0};
    process.audio_inputs = process.audio_outputs = &buffer;
    process.audio_inputs_count = process.audio_outputs_count = 1;
    EXPECT_NE (plugin->process (plugin, &process), processError);

    // An input event list whose callbacks are all null.
    clap_input_events broken{nullptr, nullptr, nullptr};
    process.in_events = &broken;
    EXPECT_NE (plugin->process (plugin, &process), processError);
}
} // namespace
