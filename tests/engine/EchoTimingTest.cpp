/*
 * Renders an impulse through the whole DelayEngine for each timing case, in 512-sample blocks. The
 * loudest sample of channel 0 after sample 0 must fall exactly on the expected echo and exceed
 * 0.3.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace veltrane::engine;

using namespace veltrane::testing;

namespace
{
struct TimingCase
{
    const char* name;
    bool tempoSync;
    int noteDivision;
    double bpm;
    float delayMs;
    double sampleRate;
    int expectedSamples;
};

class EchoTiming : public ::testing::TestWithParam<TimingCase>
{
};
} // namespace

TEST_P (EchoTiming, FirstEchoArrivesWhereTheSettingsPutIt)
{
    const auto& c = GetParam();
    auto p = plainSettings (c.delayMs);
    p.tempoSync = c.tempoSync;
    p.noteDivision = c.noteDivision;
    p.hostBpm = c.bpm;

    // One and a half echo times plus 64 keeps the first echo in range and the second, at twice the
    // time, out: 24000 gives 36064.
    const int length = c.expectedSamples + c.expectedSamples / 2 + 64;
    const auto out = render (p, impulse (2, length), c.sampleRate, 512);
    EXPECT_EQ (peakIndex (out, 0, 1, length), c.expectedSamples);
    EXPECT_GT (peakLevel (out, 0, 1, length), 0.3);
}

// Expected samples are the time times the rate: a quarter at 120 bpm is 0.5 s, so 24000 at 48 kHz.
// A dotted whole at 30 bpm would be 12 s, but 384000 is 8 s.
INSTANTIATE_TEST_SUITE_P (
    Settings, EchoTiming,
    ::testing::Values (TimingCase{"quarterAt120", true, 4, 120.0, 0.0f, 48000.0, 24000},
                       TimingCase{"dottedEighthAt120", true, 8, 120.0, 0.0f, 48000.0, 18000},
                       TimingCase{"thirtySecondTripletAt300", true, 17, 300.0, 0.0f, 48000.0, 800},
                       TimingCase{"sixteenthAt90", true, 10, 90.0, 0.0f, 44100.0, 7350},
                       TimingCase{"free250ms", false, 0, 120.0, 250.0f, 48000.0, 12000},
                       TimingCase{"freeBelowOneMsIsOneMs", false, 0, 120.0, 0.5f, 48000.0, 48},
                       TimingCase{"free10msAt96k", false, 0, 120.0, 10.0f, 96000.0, 960},
                       TimingCase{"dottedWholeAt30HoldsAtEightSeconds", true, 14, 30.0, 0.0f, 48000.0, 384000}),
    [] (const auto& info) { return std::string (info.param.name); });
