// The renderer's default tail, against a much longer fixed tail of the same render: nothing
// that would be heard within the 8-second cap is left out, the tail ends once nothing more
// would be heard, and a tail cut while echoes were still to come is reported.

#include "tests/tools/RenderToolRunner.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace veltrane::test;

constexpr double sampleRate = 48000.0;
constexpr double capSeconds = 8.0;
constexpr float floorLevel = 3.1622776e-5f; // -90 dBFS, the renderer's silence floor

// A snare-like one-shot: 150 ms of decaying noise peaking near -1 dBFS, the same in both channels.
juce::AudioBuffer<float> oneShot()
{
    juce::AudioBuffer<float> audio (2, (int)(0.15 * sampleRate));
    juce::Random random (11);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const auto sample =
            0.89f * std::exp (-(float)i / (0.03f * (float)sampleRate)) * (random.nextFloat() * 2.0f - 1.0f);
        audio.setSample (0, i, sample);
        audio.setSample (1, i, sample);
    }
    return audio;
}

// One past the last frame whose magnitude reaches `level` in any channel, from `from` on; `from` if none.
int endOfSoundAbove (const juce::AudioBuffer<float>& audio, float level, int from = 0, int to = -1)
{
    const int end = to < 0 ? audio.getNumSamples() : std::min (to, audio.getNumSamples());
    int last = from;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = from; i < end; ++i)
            if (std::abs (audio.getSample (c, i)) >= level)
                last = std::max (last, i + 1);
    return last;
}

struct TailCase
{
    const char* name;
    juce::StringArray settings;
    double delaySeconds;
};

std::vector<TailCase> tailCases()
{
    std::vector<TailCase> cases;
    for (const int ms :
         {100, 150, 250, 375, 500, 750, 1000, 1200, 1500, 2000, 2500, 3000, 4000, 5000, 6000, 7000, 7500, 8000})
        cases.push_back ({"free", {"--set", "tempoSync=off", "--set", "delayMs=" + juce::String (ms)}, ms / 1000.0});
    const struct
    {
        const char* division;
        double bpm, beats;
    } synced[] = {{"1/1", 30, 4},  {"1/1T", 30, 4 * 2.0 / 3.0}, {"1/2D", 40, 3}, {"1/2", 90, 2},
                  {"1/4", 120, 1}, {"1/16", 300, 0.25}};
    for (const auto& s : synced)
        cases.push_back ({"synced",
                          {"--set", "tempoSync=on", "--set", juce::String ("noteDivision=") + s.division, "--bpm",
                           juce::String (s.bpm)},
                          s.beats * 60.0 / s.bpm});
    // Each type spreads its echoes its own way; a long delay with the loop held open.
    for (const auto* type : {"Ceruvan Sync", "Razo Zuvo", "Diffusion Cloud", "Gravity Bloom"})
        cases.push_back (
            {type,
             {"--set", juce::String ("delayType=") + type, "--set", "tempoSync=off", "--set", "delayMs=2500"},
             2.5});
    return cases;
}

class RenderTailTest : public veltrane::test::TemporaryFolderTest
{
protected:
    juce::File input;

    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        input = folder.getChildFile ("shot.wav");
        writeWav (input, oneShot(), sampleRate);
    }

    juce::AudioBuffer<float> render (const juce::StringArray& settings, const juce::StringArray& tail,
                                     juce::String& messages)
    {
        const auto output = folder.getChildFile ("out.wav");
        juce::StringArray arguments{input.getFullPathName(), output.getFullPathName(), "--bit-depth", "32f"};
        arguments.addArray (settings);
        arguments.addArray (tail);
        const auto result = runRenderer (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        messages = result.output;
        double rate = 0.0;
        return readWav (output, rate);
    }
};
} // namespace

TEST_F (RenderTailTest, TheDefaultTailHoldsEveryEchoWithinTheCapAndEndsWhenNothingMoreWouldBeHeard)
{
    const int inputLength = oneShot().getNumSamples();
    const int cap = inputLength + (int)std::ceil (capSeconds * sampleRate);
    for (const auto& c : tailCases())
    {
        SCOPED_TRACE (juce::String (c.name) + " " + c.settings.joinIntoString (" "));
        juce::String messages, unused;
        const auto rendered = render (c.settings, {}, messages);
        const auto longer = render (c.settings, {"--tail", "16"}, unused);

        // The default render is the start of the longer one, sample for sample, and stops at the cap.
        ASSERT_LE (rendered.getNumSamples(), cap);
        ASSERT_LE (rendered.getNumSamples(), longer.getNumSamples());
        for (int ch = 0; ch < rendered.getNumChannels(); ++ch)
            for (int i = 0; i < rendered.getNumSamples(); ++i)
                ASSERT_EQ (rendered.getSample (ch, i), longer.getSample (ch, i)) << "channel " << ch << " frame " << i;

        // Every echo that would be heard within the cap is in the file: everything above -60 dBFS
        // by the measure, and everything above the -90 dBFS floor by the renderer's own.
        const int heardWithinCap = endOfSoundAbove (longer, floorLevel, 0, cap);
        EXPECT_GE (rendered.getNumSamples(), endOfSoundAbove (longer, 1.0e-3f, 0, cap));
        EXPECT_GE (rendered.getNumSamples(), heardWithinCap);

        // A tail that dies away within the cap ends then: no later than one delay after its
        // output sank below -130 dBFS for good (what the lines held then has come out by then).
        const int deadAfter = endOfSoundAbove (longer, 3.1622776e-7f);
        const int enough = deadAfter + (int)std::ceil ((c.delaySeconds + 0.05) * sampleRate) + 512;
        if (enough < cap)
        {
            EXPECT_LE (rendered.getNumSamples(), enough);
        }

        // A cut is reported when echoes above the floor were still to come (within as long again),
        // and only then.
        const bool cut = messages.contains ("tail cut at 8 s");
        EXPECT_EQ (cut, endOfSoundAbove (longer, floorLevel, cap) > cap) << messages;
        if (rendered.getNumSamples() < cap)
        {
            EXPECT_FALSE (cut) << messages;
        }
    }
}
