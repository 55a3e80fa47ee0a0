/*
 * Runs the host's process calls on a thread of its own from construction until stop. Each pass
 * picks a block size, fills two channels with silence, a tone or noise, builds random parameter
 * and tempo events, processes the block, and adds the result to the output stats. The generator,
 * the silence counter and the stats are touched only by that thread; the stopping flag is the only
 * state shared with the caller, so stats should be read only after stop has joined.
 */
#include "SoakAudioThread.h"

#include <algorithm>
#include <cmath>

namespace veltrane::soak
{
// The thread starts in the body, after every member has been initialised, so run never sees a
// half-built object.
SoakAudioThread::SoakAudioThread (clap_test::TestHost& h, const std::vector<AutomatedParameter>& p, uint32_t maxFrames,
                                  uint32_t seed)
    : host (h), parameters (p), maximumFrames (maxFrames), random (seed)
{
    thread = std::thread ([this] { run(); });
}

SoakAudioThread::~SoakAudioThread() { stop(); }

// Safe to call twice, since a joined thread is no longer joinable. The flag is checked once per
// block, so stop waits for the current process call to return.
void SoakAudioThread::stop()
{
    stopping = true;
    if (thread.joinable())
        thread.join();
}

void SoakAudioThread::run()
{
    // Two channels whose buffers are reused across blocks; resize only reallocates when a block is
    // larger than any before it.
    std::vector<std::vector<float>> audio (2);
    while (!stopping)
    {
        // Mostly small blocks, as hosts send them, and now and then the largest allowed.
        const uint32_t frames =
            std::uniform_int_distribution<int> (0, 9) (random) == 0
                ? maximumFrames
                : std::uniform_int_distribution<uint32_t> (1, std::min (maximumFrames, 1024u)) (random);
        // Sizes come from the expression above. With maximumFrames 16384, nine blocks in ten are 1
        // to 1024 frames and the tenth is exactly 16384.
        for (auto& channel : audio)
            channel.resize (frames);
        fillInput (audio);
        const auto events = automation (frames);
        clap_test::OutputEvents sent;
        const int32_t status = host.process (audio, &events, &sent);
        // The stats read the same buffers after host.process, so whatever the call left in them is
        // what gets tallied.
        output.add (audio, status);
    }
}

// Once a stretch ends, each block has a 1 in 200 chance of starting another of 100 to 5000 silent
// blocks.
void SoakAudioThread::fillInput (std::vector<std::vector<float>>& audio)
{
    // Stretches of silence long enough for the tail to end now and then, so the plug-in's
    // quiet path and its way back out of it are exercised too.
    if (silentBlocksLeft == 0 && std::uniform_int_distribution<int> (0, 199) (random) == 0)
        silentBlocksLeft = std::uniform_int_distribution<int> (100, 5000) (random);
    if (silentBlocksLeft > 0)
    {
        // The block that starts a stretch is already its first silent one.
        --silentBlocksLeft;
        for (auto& channel : audio)
            std::fill (channel.begin(), channel.end(), 0.0f);
        return;
    }
    const float level = std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
    const float frequency = std::uniform_real_distribution<float> (0.001f, 0.5f) (random);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const bool tone = std::uniform_int_distribution<int> (0, 1) (random) == 0;
    // The tone's phase restarts at sample 0 in each block and is offset by c radians per channel.
    // With frequency 0.5, sample 2 of channel 1 is level × sin(2.0).
    for (size_t c = 0; c < audio.size(); ++c)
        for (size_t i = 0; i < audio[c].size(); ++i)
            audio[c][i] = level * (tone ? std::sin (frequency * (float)i + (float)c) : noise (random));
}

clap_test::InputEvents SoakAudioThread::automation (uint32_t frames)
{
    clap_test::InputEvents events;
    // Only one block in four carries parameter events, and then 1 to 6 of them.
    const int count = std::uniform_int_distribution<int> (0, 3) (random) == 0
                          ? std::uniform_int_distribution<int> (1, 6) (random)
                          : 0;
    std::vector<uint32_t> times;
    for (int i = 0; i < count; ++i)
        times.push_back (std::uniform_int_distribution<uint32_t> (0, frames - 1) (random));
    // Offsets are sorted so the events go in ascending time within the block.
    std::sort (times.begin(), times.end());
    for (uint32_t time : times)
    {
        const auto& p = parameters[std::uniform_int_distribution<size_t> (0, parameters.size() - 1) (random)];
        double value = std::uniform_real_distribution<double> (p.minimum, p.maximum) (random);
        // Stepped parameters get whole values, such as 2.6 rounding to 3.
        if (p.stepped)
            value = std::round (value);
        events.addParamValue (time, p.id, value);
    }
    // One block in fifty also gets a transport event at offset 0 carrying a tempo of 20 to 300.
    if (std::uniform_int_distribution<int> (0, 49) (random) == 0)
        events.addTransport (0, std::uniform_real_distribution<double> (20.0, 300.0) (random));
    return events;
}
} // namespace veltrane::soak
