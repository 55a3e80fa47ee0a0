// Every loop in the engine dies away once the input stops: a short noise burst through the
// settings that ring longest (every type, both voicing models, epic and tail at the top, every
// feedback-path block fully open, the longest repeat count, the output raised 12 dB) falls
// below -60 dBFS within 40 seconds, leaves no DC behind, and never grows: nothing after the
// first half second is louder than what the burst itself brought out, nor above +3 dBFS.
//
// The output level is a plain gain after everything else (and before the output clamp, which
// at +12 dB would hide a runaway), so each setting is rendered once at 0 dB: its peaks are read
// as they are, its tail and DC as they would be 12 dB up.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using namespace veltrane::engine;

using namespace veltrane::testing;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int seconds = 40;
constexpr int frames = seconds * static_cast<int> (sampleRate);
constexpr int burstFrames = static_cast<int> (0.05 * sampleRate);
constexpr int halfSecond = static_cast<int> (0.5 * sampleRate);
constexpr double raisedOutputDb = 12.0;
const double burstPeak = std::pow (10.0, -1.0 / 20.0);

double dbfs (double level) { return 20.0 * std::log10 (std::max (level, 1e-30)); }

struct LongestRinging
{
    int delayType;
    bool feedbackEngine;
};

std::string caseName (const ::testing::TestParamInfo<LongestRinging>& info)
{
    static const char* const types[] = {"Sync", "Razo", "Cloud", "Gravity"};
    return std::string (types[info.param.delayType]) + (info.param.feedbackEngine ? "FeedbackEngine" : "Classic");
}

EngineParameters ringingSettings (const LongestRinging& c, float drive)
{
    EngineParameters p;
    p.tempoSync = false;
    p.delayMs = 250.0f;
    p.mix = 1.0f;
    p.delayType = c.delayType;
    p.feedbackEngineEnabled = c.feedbackEngine;
    p.epicEngine = 1.0f;
    p.tail = 1.0f;
    p.density = 1.0f;
    p.bloom = 1.0f;
    p.smear = 1.0f;
    p.diffusion = 1.0f;
    p.drive = drive;
    p.repeat = 32;
    return p;
}

// What the decay measurement reads off one render.
struct Decay
{
    double earlyPeak = 0.0;     // largest magnitude in the first half second
    double laterPeak = 0.0;     // largest magnitude after it
    double lastSecondRms = 0.0; // RMS of the last second, the louder channel
    double tailDc = 0.0;        // |mean| of the last ten seconds, the larger channel
};

Decay measure (const AudioBuffer<double>& out)
{
    Decay d;
    const int second = static_cast<int> (sampleRate);
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
    {
        const auto* x = out.getReadPointer (ch);
        for (int i = 0; i < frames; ++i)
        {
            auto& peak = i < halfSecond ? d.earlyPeak : d.laterPeak;
            peak = std::max (peak, std::abs (x[i]));
        }
        double sum = 0.0;
        for (int i = frames - 10 * second; i < frames; ++i)
            sum += x[i];
        d.tailDc = std::max (d.tailDc, std::abs (sum / (10 * second)));
        d.lastSecondRms = std::max (d.lastSecondRms, std::sqrt (energy (out, ch, frames - second, frames) / second));
    }
    return d;
}

class LongestRingingSettings : public ::testing::TestWithParam<LongestRinging>
{
};
} // namespace

TEST_P (LongestRingingSettings, DieAwayWithinFortySecondsBoundedAndFreeOfDc)
{
    for (float drive : {0.0f, 0.5f, 1.0f})
    {
        const auto out = render (ringingSettings (GetParam(), drive), noiseBurst (2, frames, burstFrames, burstPeak),
                                 sampleRate, blockSize);
        const auto d = measure (out);
        const auto tail = dbfs (d.lastSecondRms) + raisedOutputDb, dc = dbfs (d.tailDc) + raisedOutputDb;
        std::printf (
            "drive %.1f: peaks %.1f dBFS, then %.1f dBFS; at +12 dB, last second %.1f dBFS RMS, DC %.1f dBFS\n", drive,
            dbfs (d.earlyPeak), dbfs (d.laterPeak), tail, dc);
        EXPECT_LT (tail, -60.0) << "drive " << drive;
        EXPECT_LT (dc, -60.0) << "drive " << drive;
        EXPECT_LT (d.laterPeak, d.earlyPeak) << "drive " << drive;
        EXPECT_LT (dbfs (d.laterPeak), 3.0) << "drive " << drive;
    }
}

INSTANTIATE_TEST_SUITE_P (Decay, LongestRingingSettings,
                          ::testing::Values (LongestRinging{0, false}, LongestRinging{0, true},
                                             LongestRinging{1, false}, LongestRinging{1, true},
                                             LongestRinging{2, false}, LongestRinging{2, true},
                                             LongestRinging{3, false}, LongestRinging{3, true}),
                          caseName);
