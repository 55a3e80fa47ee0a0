/*
 * Checks how DelayEngine treats buffers of differing channel counts and sample types. Channels
 * past the second copy the right output up to the prepared count and are silent beyond it. A
 * one-channel buffer gets the left line's output, and empty buffers pass without leaving anything
 * behind. Float and double buffers holding equal values give equal results. The helpers build a
 * buffer with one signal on every channel, and render input through a fresh engine prepared for a
 * given channel count.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace veltrane::engine;

using namespace veltrane::testing;

namespace
{
// Copies channel 0 of mono into each of the first channels channels of a new buffer of the same
// length.
AudioBuffer<double> sameOnEveryChannel (int channels, const AudioBuffer<double>& mono)
{
    AudioBuffer<double> b (channels, mono.getNumSamples());
    for (int c = 0; c < channels; ++c)
        b.copyFrom (c, 0, mono, 0, 0, mono.getNumSamples());
    return b;
}

// Every call uses the same settings, sample rate and block size, so only preparedChannels differs
// and outputs can be compared sample for sample.
AudioBuffer<double> renderPrepared (const AudioBuffer<double>& in, int preparedChannels)
{
    DelayEngine engine;
    auto p = plainSettings (5.0f);
    p.mix = 0.6f;
    engine.setParameters (p);
    engine.prepare (48000.0, 128, preparedChannels);
    return render (engine, in, 128);
}
} // namespace

TEST (ChannelLayout, ExtraChannelsFollowTheRightChannelUpToThePreparedCount)
{
    auto in = noiseBurst (4, 2000, 300, 0.5);
    // Channel 3 becomes a copy of channel 2, so both extra channels carry the same input.
    in.copyFrom (3, 0, in, 2, 0, 2000);

    const auto four = renderPrepared (in, 4);
    for (int c : {2, 3})
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ (four.getSample (c, i), four.getSample (1, i)) << c << " " << i;

    // Channels at the prepared count and above are silenced.
    const auto two = renderPrepared (in, 2);
    EXPECT_EQ (two.getMagnitude (2, 0, 2000), 0.0);
    EXPECT_EQ (two.getMagnitude (3, 0, 2000), 0.0);
    // The right channel still carries signal, so the silence above is not the whole output going
    // quiet.
    EXPECT_GT (two.getMagnitude (1, 0, 2000), 0.1);
}

TEST (ChannelLayout, MonoBufferHearsTheLeftLineOnBothSides)
{
    const auto burst = noiseBurst (1, 3000, 300, 0.5);
    const auto mono = renderPrepared (burst, 1);
    const auto stereo = renderPrepared (sameOnEveryChannel (2, burst), 2);
    // On the plain type a stereo input with equal sides runs the same loop as a mono one.
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ (mono.getSample (0, i), stereo.getSample (0, i)) << i;
    // Some energy must show in samples 240 to 839, so the match above is not between two silent
    // outputs.
    EXPECT_GT (mono.getMagnitude (0, 240, 600), 0.05);
}

TEST (ChannelLayout, ChannellessBufferRunsTheClock)
{
    DelayEngine engine;
    engine.setParameters (plainSettings (5.0f));
    engine.prepare (48000.0, 128, 2);
    // A zero-channel buffer and a zero-length buffer must both be accepted, and the silent block
    // after them must still come out silent.
    AudioBuffer<double> none (0, 128);
    engine.process (none);
    AudioBuffer<float> empty (2, 0);
    engine.process (empty);
    AudioBuffer<double> after (2, 64);
    after.clear();
    engine.process (after);
    EXPECT_EQ (after.getMagnitude (0, 64), 0.0);
}

TEST (SampleTypes, FloatAndDoubleBuffersRunTheSameLoop)
{
    const auto burst = noiseBurst (2, 6000, 400, 0.7);
    // The burst is rounded to float first and the double buffer is built from those floats, so
    // both engines receive identical values.
    AudioBuffer<float> asFloat (2, burst.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < burst.getNumSamples(); ++i)
            asFloat.setSample (c, i, static_cast<float> (burst.getSample (c, i)));
    AudioBuffer<double> asDouble (2, burst.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < burst.getNumSamples(); ++i)
            asDouble.setSample (c, i, static_cast<double> (asFloat.getSample (c, i)));

    auto p = plainSettings (7.0f);
    p.delayType = 2;
    p.feedbackEngineEnabled = true;
    DelayEngine a, b;
    for (auto* e : {&a, &b})
    {
        e->setParameters (p);
        e->prepare (44100.0, 512, 2);
    }
    a.process (asFloat);
    b.process (asDouble);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < burst.getNumSamples(); ++i)
            ASSERT_EQ (asFloat.getSample (c, i), static_cast<float> (asDouble.getSample (c, i))) << c << " " << i;
}
