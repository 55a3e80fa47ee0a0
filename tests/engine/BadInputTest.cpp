/*
 * Checks that the delay engine stays silent, or finite and within ±4, when it gets bad input. That
 * covers non-finite samples, processing before prepare, unusable sample rates and block sizes, and
 * settings past their ranges. It also checks that processing and changing settings allocate no
 * memory. allFiniteWithinFour is the shared bound each test applies to the rendered output.
 */
#include "EngineTestSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace veltrane::engine;

using namespace veltrane::testing;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Stops at the first sample that is NaN, infinite or larger than 4 in magnitude. An empty buffer
// passes, since neither loop runs.
bool allFiniteWithinFour (const AudioBuffer<double>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (!std::isfinite (b.getSample (c, i)) || std::abs (b.getSample (c, i)) > 4.0)
                return false;
    return true;
}
} // namespace

TEST (BadInput, NonFiniteSamplesNeverReachTheLines)
{
    // Each bad value gets fresh settings and a fresh input, so one case cannot leave state behind
    // for the next.
    for (const double bad : {notANumber, infinity, -infinity})
    {
        auto p = plainSettings (10.0f);
        p.mix = 0.5f;
        auto in = impulse (2, 3000, 100, 0.5);
        // Both channels are spoiled at frame 200, a hundred frames after the good impulse.
        in.setSample (0, 200, bad);
        in.setSample (1, 200, bad);
        const auto out = render (p, in, 48000.0, 256);
        EXPECT_TRUE (allFiniteWithinFour (out)) << bad;
        // The bad sample is heard as silence, now and one delay later ...
        EXPECT_EQ (out.getSample (0, 200), 0.0) << bad;
        // At 48000 Hz, 10 ms is 480 samples, so the bad sample would echo at 200 + 480 = 680 and
        // the impulse at 100 echoes at 580.
        EXPECT_NEAR (out.getSample (0, 680), 0.0, 1.0e-12) << bad;
        // ... while the good impulse before it still echoes.
        EXPECT_GT (std::abs (out.getSample (0, 580)), 0.1) << bad;
    }
}

TEST (BadInput, OneBadSampleDoesNotMuteTheDuckedWetSignal)
{
    auto p = plainSettings (10.0f);
    p.duck = 1.0f;
    auto tone = noiseBurst (2, 48000, 48000, 0.3);
    const auto reference = render (p, tone, 48000.0, 256);
    // The left channel gets NaN and the right gets infinity at the same frame, so both kinds reach
    // the ducked path at once.
    tone.setSample (0, 1000, notANumber);
    tone.setSample (1, 1000, infinity);
    const auto hit = render (p, tone, 48000.0, 256);
    ASSERT_TRUE (allFiniteWithinFour (hit));
    // Energy is compared over frames 40000 to 48000, long after the bad samples at 1000. A lasting
    // effect on the ducking would show there as a change of more than 10%.
    const double expected = energy (reference, 0, 40000, 48000);
    EXPECT_NEAR (energy (hit, 0, 40000, 48000), expected, expected * 0.1);
}

TEST (BadInput, ProcessBeforePrepareSilences)
{
    DelayEngine engine;
    auto in = noiseBurst (2, 512, 512, 0.9);
    engine.process (in);
    EXPECT_EQ (in.getMagnitude (0, 512), 0.0);
    // The buffer has three channels and its only non-zero sample is on the third, so every channel
    // must be silenced, not only the first two.
    AudioBuffer<float> f (3, 64);
    f.setSample (2, 10, 0.4f);
    engine.process (f);
    EXPECT_EQ (f.getMagnitude (0, 64), 0.0f);

    // Nothing changed: preparing afterwards gives the same result as a fresh engine.
    engine.setParameters (plainSettings (3.0f));
    engine.prepare (48000.0, 64, 2);
    auto burst = noiseBurst (2, 1024, 100, 0.5);
    const auto fresh = render (plainSettings (3.0f), burst, 48000.0, 64);
    const auto used = render (engine, burst, 64);
    // Exact equality on channel 0 shows that the unprepared process calls left nothing behind in
    // the engine.
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ (used.getSample (0, i), fresh.getSample (0, i));
}

TEST (BadInput, UnusableSampleRatesLeaveTheEngineSilent)
{
    // The rates are zero, negative, NaN, infinite and 1e9. Each engine is prepared with one of
    // them and must then output exact zeros.
    for (const double rate : {0.0, -48000.0, notANumber, infinity, 1.0e9})
    {
        DelayEngine engine;
        engine.prepare (rate, 512, 2);
        auto in = noiseBurst (2, 256, 256, 0.9);
        engine.process (in);
        EXPECT_EQ (in.getMagnitude (0, 256), 0.0) << rate;
    }
}

namespace
{
struct RateCase
{
    double sampleRate;
    // The block size passed to prepare, which may be zero or negative.
    int announced;
};

class AnySampleRateAndBlockSize : public ::testing::TestWithParam<RateCase>
{
};
} // namespace

TEST_P (AnySampleRateAndBlockSize, StaysFiniteAndBounded)
{
    const auto [sampleRate, announced] = GetParam();
    DelayEngine engine;
    engine.setParameters (busySettings());
    engine.prepare (sampleRate, announced, 2);

    // Blocks of every awkward size, including empty ones and ones far beyond the announcement.
    const int sizes[] = {0, 1, 7, std::max (announced, 1), 3 * std::max (announced, 1) + 5, 4096};
    for (int round = 0; round < 3; ++round)
        for (int size : sizes)
        {
            // Each block gets a different last argument, and three rounds repeat the size changes
            // on an engine that already holds audio.
            auto block = noiseBurst (2, size, size, 0.9, static_cast<uint32_t> (size + round + 1));
            engine.process (block);
            ASSERT_TRUE (allFiniteWithinFour (block)) << sampleRate << " " << size;
        }

    // Extreme time settings read no further than the line holds.
    auto extreme = busySettings();
    // A large note division at a slow tempo, meant to ask for more delay time than the lines hold.
    extreme.noteDivision = 14;
    extreme.hostBpm = 20.0;
    engine.setParameters (extreme);
    auto block = noiseBurst (2, 4096, 4096, 0.9);
    engine.process (block);
    EXPECT_TRUE (allFiniteWithinFour (block));
}

// Seven rates from 1 kHz to 768 kHz, paired with announced sizes that include 1, 0 and -7.
INSTANTIATE_TEST_SUITE_P (Rates, AnySampleRateAndBlockSize,
                          ::testing::Values (RateCase{1000.0, 64}, RateCase{8000.0, 1}, RateCase{22050.0, 0},
                                             RateCase{44100.0, 512}, RateCase{96000.0, -7}, RateCase{192000.0, 2048},
                                             RateCase{768000.0, 256}));

TEST (BadInput, SettingsFromTheEdgesStayBounded)
{
    DelayEngine engine;
    EngineParameters wild = busySettings();
    wild.mix = std::numeric_limits<float>::infinity();
    wild.outputGainDb = 1.0e30f;
    wild.lowCutHz = -1.0f;
    wild.highCutHz = std::numeric_limits<float>::quiet_NaN();
    wild.delayType = std::numeric_limits<int32_t>::min();
    wild.repeat = std::numeric_limits<int32_t>::max();
    wild.throwActive = true;
    wild.freeze = true;
    // The settings are applied before prepare, so they must stay bounded through prepare as well
    // as through process.
    engine.setParameters (wild);
    engine.prepare (48000.0, 512, 2);
    for (int i = 0; i < 40; ++i)
    {
        auto block = noiseBurst (2, 512, 512, 1.0, static_cast<uint32_t> (i + 1));
        engine.process (block);
        ASSERT_TRUE (allFiniteWithinFour (block)) << i;
    }
}

TEST (RealTime, ProcessNeverAllocates)
{
    DelayEngine engine;
    engine.setParameters (busySettings());
    engine.prepare (48000.0, 512, 2);
    auto block = noiseBurst (2, 512, 512, 0.5);
    AudioBuffer<float> floats (2, 512);
    floats.clear();
    auto changed = busySettings();
    changed.delayMs = 900.0f;
    changed.tempoSync = false;
    changed.stereoMode = 1;

    // The counter is created after setup, so only the loop and reset below are counted. Frees are
    // checked as well as allocations.
    veltrane::testing::AllocationCounter counter;
    for (int i = 0; i < 20; ++i)
    {
        // Alternating the settings means every pair of process calls follows a change of delay
        // time, sync and stereo mode.
        engine.setParameters (i % 2 == 0 ? busySettings() : changed);
        engine.process (block);
        engine.process (floats);
    }
    engine.reset();
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (counter.frees(), 0u);
}
