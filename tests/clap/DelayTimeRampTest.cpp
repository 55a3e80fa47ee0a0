#include "ToneMeasures.h"
#include "host/PluginLibrary.h"
#include "host/TestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Delay Time automated and modulated through the dlopen host, as hosts send it: a ramp from
// 250 to 400 ms over 2 s, one event every 256, 64 or 8 frames, on a 443 Hz sine at mix 1. The
// echoes follow without crackle.
namespace
{
using clap_test::Audio;

constexpr double sampleRate = 48000.0;
constexpr uint32_t hostBlock = 256;
constexpr uint32_t rampStart = 48000, rampLength = 96000, frames = rampStart + rampLength + 24000;

// Renders the sine with Delay Time at 250 ms, ramped to 400 ms when `eventSpacing` is above 0
// (as values, or as modulation on top of 250 ms).
Audio renderRamp (uint32_t eventSpacing, bool asModulation)
{
    clap_test::TestHost host (clap_test::veltraneLibrary().factory());
    EXPECT_NE (host.create(), nullptr);
    EXPECT_TRUE (host.activate (sampleRate, hostBlock));
    const auto delayTime = host.paramId ("Delay Time");
    const auto input = clap_test::sine (frames, 443.0, 0.5);
    Audio output;
    for (uint32_t start = 0; start < frames; start += hostBlock)
    {
        clap_test::InputEvents events;
        if (start == 0)
            for (const auto& [name, value] : {std::pair{"Tempo Sync", 0.0}, {"Delay Time", 250.0}, {"Mix", 1.0}})
                events.addParamValue (0, host.paramId (name), value);
        for (uint32_t at = 0; eventSpacing > 0 && at < hostBlock; at += eventSpacing)
        {
            const auto frame = start + at;
            if (frame < rampStart || frame > rampStart + rampLength)
                continue;
            const double ms = 250.0 + 150.0 * (frame - rampStart) / rampLength;
            if (asModulation)
                events.addParamMod (at, delayTime, ms - 250.0);
            else
                events.addParamValue (at, delayTime, ms);
        }
        auto part = clap_test::slice (input, start, std::min (start + hostBlock, frames));
        host.process (part, &events);
        clap_test::append (output, part);
    }
    return output;
}
} // namespace

TEST (DelayTimeRamp, NoCrackleRisesWhileTheTimeMoves)
{
    const auto steady = renderRamp (0, false);
    // The steady level: the echoes at 250 ms, settled.
    const auto steadyLevels = clap_test::windowLevels (steady[0], 24000, rampStart, 480);
    double steadyLevel = 0.0;
    for (const auto level : steadyLevels)
        steadyLevel += level / (double)steadyLevels.size();
    ASSERT_GT (steadyLevel, 0.05);

    const struct
    {
        uint32_t spacing;
        bool modulation;
    } cases[] = {{256, false}, {64, false}, {8, false}, {8, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.spacing) + (c.modulation ? " frames, modulation" : " frames, values"));
        const auto ramped = renderRamp (c.spacing, c.modulation);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            // From the ramp's start until the last crossfade has ended.
            const auto levels = clap_test::windowLevels (ramped[ch], rampStart, frames, 480);
            const auto [low, high] = std::minmax_element (levels.begin(), levels.end());
            const auto above = clap_test::decibels (*high / steadyLevel);
            const auto below = clap_test::decibels (*low / steadyLevel);
            double largestStep = 0.0;
            for (size_t w = 1; w < levels.size(); ++w)
                largestStep = std::max (largestStep, std::abs (clap_test::decibels (levels[w] / levels[w - 1])));
            const auto crackle = clap_test::energyAboveInDecibels (ramped[ch], rampStart, frames, 3000.0);
            RecordProperty ("levelRangeDb" + std::to_string (c.spacing) + (c.modulation ? "mod" : ""),
                            std::to_string (below) + " to " + std::to_string (above));
            RecordProperty ("above3kHzDb" + std::to_string (c.spacing) + (c.modulation ? "mod" : ""),
                            std::to_string (crackle));
            // The level is reported, not held: with the loop gain fixed at 0.6 the repeats of a
            // steady tone add up differently at every delay time, so the wet level of a moving
            // time sweeps over the comb of the loop, even with no crossfade at all.
            std::printf ("%u %d ch%zu: level %.2f to %.2f dB (largest step between windows %.2f dB), above 3 kHz "
                         "%.1f dB\n",
                         c.spacing, c.modulation, ch, below, above, largestStep, crackle);
            EXPECT_LE (crackle, -60.0) << "channel " << ch;
        }
    }
}
