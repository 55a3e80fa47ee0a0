// The Essentials collection as it ships: every preset of the generated bank, rendered on the same
// bursts of a plucked tone and noise at -6 dBFS, stays finite, below full scale, and (unless its
// row says it sustains) dies away below -60 dBFS within 8 seconds of the input's end.
#include "OfflineRender.h"
#include "PresetTable.h"

#include "presets/BankDocument.h"
#include "presets/DocumentFiles.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;

// A plucked string: a few harmonics with a fast attack and an exponential decay.
void addPluck (juce::AudioBuffer<float>& audio, double startSeconds, double frequency)
{
    const int start = (int)(startSeconds * sampleRate);
    const int length = (int)(0.45 * sampleRate);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / sampleRate;
        double sample = 0.0;
        for (int harmonic = 1; harmonic <= 6; ++harmonic)
            sample += std::sin (juce::MathConstants<double>::twoPi * frequency * harmonic * t) / harmonic *
                      std::exp (-t * (6.0 + 3.0 * harmonic));
        for (int c = 0; c < audio.getNumChannels(); ++c)
            audio.addSample (c, start + i, (float)(sample * std::min (1.0, t / 0.002)));
    }
}

void addNoise (juce::AudioBuffer<float>& audio, double startSeconds, double seconds)
{
    juce::Random random (16);
    const int start = (int)(startSeconds * sampleRate);
    for (int i = 0; i < (int)(seconds * sampleRate); ++i)
        for (int c = 0; c < audio.getNumChannels(); ++c)
            audio.addSample (c, start + i, 0.8f * (random.nextFloat() * 2.0f - 1.0f));
}

// 1.5 seconds of stereo: a pluck, a noise burst and a higher pluck, peaking at -6 dBFS.
juce::AudioBuffer<float> testSignal()
{
    juce::AudioBuffer<float> audio (2, (int)(1.5 * sampleRate));
    audio.clear();
    addPluck (audio, 0.0, 220.0);
    addNoise (audio, 0.5, 0.15);
    addPluck (audio, 0.8, 330.0);
    audio.applyGain (juce::Decibels::decibelsToGain (-6.0f) / audio.getMagnitude (0, audio.getNumSamples()));
    return audio;
}

float peakBetween (const juce::AudioBuffer<float>& audio, int from, int to)
{
    float peak = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        peak = std::max (peak, audio.getMagnitude (c, from, std::max (0, to - from)));
    return peak;
}

bool allFinite (const juce::AudioBuffer<float>& audio)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (!std::isfinite (audio.getSample (c, i)))
                return false;
    return true;
}

// Seconds after the input's end until the output stays below the level.
double secondsUntilBelow (const juce::AudioBuffer<float>& audio, int inputLength, float level)
{
    int last = inputLength;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = inputLength; i < audio.getNumSamples(); ++i)
            if (std::abs (audio.getSample (c, i)) >= level)
                last = std::max (last, i);
    return (last - inputLength) / sampleRate;
}
} // namespace

TEST (EssentialsCollection, HoldsTheTablesPresetsInOrder)
{
    const auto table = veltrane::bank::readPresetTable (juce::File (VELTRANE_ESSENTIALS_TABLE).loadFileAsString());
    ASSERT_TRUE (std::holds_alternative<veltrane::bank::PresetTable> (table)) << std::get<juce::String> (table);
    veltrane::BankContent bank;
    ASSERT_TRUE (veltrane::readBankTree (veltrane::loadTreeFromFile (juce::File (VELTRANE_ESSENTIALS_BANK)), bank));
    const auto& rows = std::get<veltrane::bank::PresetTable> (table).presets;
    EXPECT_EQ (bank.name, "Essentials");
    ASSERT_EQ (bank.presets.size(), rows.size());
    EXPECT_GE (rows.size(), 20u);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ (bank.presets[i].name, rows[i].name);
}

TEST (EssentialsCollection, EveryPresetStaysBoundedAndDiesAwayUnlessItSustains)
{
    const auto table = std::get<veltrane::bank::PresetTable> (
        veltrane::bank::readPresetTable (juce::File (VELTRANE_ESSENTIALS_TABLE).loadFileAsString()));
    veltrane::BankContent bank;
    ASSERT_TRUE (veltrane::readBankTree (veltrane::loadTreeFromFile (juce::File (VELTRANE_ESSENTIALS_BANK)), bank));
    ASSERT_EQ (bank.presets.size(), table.presets.size());

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const auto input = testSignal();
    const int inputLength = input.getNumSamples();
    const float minus60 = juce::Decibels::decibelsToGain (-60.0f);
    veltrane::render::FixedTempoPlayHead playHead (120.0);
    veltrane::render::TailRule tail;
    tail.fixedSeconds = 9.0;

    for (size_t i = 0; i < bank.presets.size(); ++i)
    {
        const auto& preset = bank.presets[i];
        SCOPED_TRACE (preset.name);
        VeltraneAudioProcessor processor;
        processor.setPlayHead (&playHead);
        processor.applyEngineParameters (preset.params);
        const auto output = veltrane::render::renderOffline (processor, input, sampleRate, 512, tail);
        processor.setPlayHead (nullptr);

        ASSERT_TRUE (allFinite (output));
        const float peak = peakBetween (output, 0, output.getNumSamples());
        EXPECT_LT (peak, 1.0f);
        const float late = peakBetween (output, inputLength + (int)(8.0 * sampleRate), output.getNumSamples());
        if (!table.presets[i].sustains)
        {
            EXPECT_LT (late, minus60) << "still " << juce::Decibels::gainToDecibels (late) << " dBFS after 8 s";
        }
        std::cout << preset.name << ": peak " << juce::Decibels::gainToDecibels (peak) << " dBFS, below -60 dBFS after "
                  << secondsUntilBelow (output, inputLength, minus60) << " s\n";
    }
}
