// Drives processBlock through every delay type, both voicing models, freeze, throw and the
// epic engine, with automation between blocks, tempo changes, panics, bypass, new sample
// rates between activations and block sizes from 1 to 16384, and fails if the audio
// thread allocates, frees, locks, waits or sleeps inside a callback.
#include "RealtimeGuard.h"

#include "processor/VeltraneAudioProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
using veltrane::testing::describe;
using veltrane::testing::lastViolations;
using veltrane::testing::RealtimeGuard;
using veltrane::testing::total;

// Capacity of the buffer and the size given to prepareToPlay; no entry of blockSizes exceeds it.
constexpr int maximumBlockSize = 16384;
// Eleven sizes, large next to small, so each block differs in length from the one before; the
// count also sets phase, which runs 0, 1/11 up to 10/11 and never reaches 1.
constexpr std::array blockSizes{1, 16384, 7, 64, 2, 1000, 4096, 333, 256, 3, 8192};

// A play head that always reports playing at whatever tempo automate last set, so each block sees
// a new tempo.
class ChangingTempo : public juce::AudioPlayHead
{
public:
    double bpm = 120.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (true);
        return info;
    }
};

// One of the 16 combinations the run loops over: four delay types, two feedback engines, epic off
// or full.
struct Voicing
{
    int delayType;
    bool feedbackEngine;
    float epicEngine;
};

// Settings a host would automate; step k of a run gives each one a new value.
void automate (veltrane::VeltraneAudioProcessor& processor, ChangingTempo& tempo, const Voicing& voicing, int step)
{
    const float phase = (float)step / (float)blockSizes.size();
    processor.setParameterValue ("delayType", (float)voicing.delayType);
    processor.setParameterValue ("feedbackEngine", voicing.feedbackEngine ? 1.0f : 0.0f);
    processor.setParameterValue ("epicEngine", voicing.epicEngine);
    processor.setParameterValue ("freeze", step % 4 == 1 ? 1.0f : 0.0f);
    processor.setParameterValue ("throw", step % 4 == 2 ? 1.0f : 0.0f);
    processor.setParameterValue ("tempoSync", step % 3 == 0 ? 1.0f : 0.0f);
    processor.setParameterValue ("noteDivision", (float)((step * 5) % 18));
    // Quadratic sweep: 1 ms at step 0, about 6612 ms at step 10 (1 + 7999 × 100/121).
    processor.setParameterValue ("delayMs", 1.0f + 7999.0f * phase * phase);
    processor.setParameterValue ("stereoMode", (float)(step % 3));
    processor.setParameterValue ("mix", phase);
    // Each id is offset by its first character's code mod 7 times 0.13, wrapped into 0 to 1; at
    // step 0 bloom ('b', 98 % 7 = 0) gets 0 and density ('d', 2) gets 0.26. Ids sharing a first
    // letter move together.
    for (const char* id : {"bloom", "density", "smear", "diffusion", "tail", "drive", "duck"})
        processor.setParameterValue (id, std::fmod (phase + (float)(id[0] % 7) * 0.13f, 1.0f));
    processor.setParameterValue ("lowCut", 20.0f + 980.0f * phase);
    // lowCut rises to about 911 Hz and highCut falls to about 2727 Hz by step 10, so the two never
    // cross.
    processor.setParameterValue ("highCut", 20000.0f - 19000.0f * phase);
    // With 11 steps this gives 1 to 11.
    processor.setParameterValue ("repeat", (float)(1 + step % 32));
    processor.setParameterValue ("outputGain", -24.0f + 36.0f * phase);
    processor.setParameterValue ("bypass", step == 5 ? 1.0f : 0.0f);
    // Tempo runs from 40 to 240 bpm; panics fall on steps 3 and 9.
    tempo.bpm = 40.0 + 20.0 * step;
    if (step % 6 == 3)
        processor.requestPanic();
}

template <typename Sample> void fill (juce::AudioBuffer<Sample>& buffer, int numSamples, int step)
{
    // Resizes the preallocated buffer to this block without reallocating, outside any guard, so
    // only processBlock is measured.
    buffer.setSize (2, numSamples, false, false, true);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, (Sample)(0.7 * std::sin (0.01 * (i + 131 * step) + c)));
}

// Runs every voicing through every block size at one sample rate, stopping at the first violation.
template <typename Sample> void runEveryVoicing (double sampleRate)
{
    veltrane::VeltraneAudioProcessor processor;
    ChangingTempo tempo;
    processor.setPlayHead (&tempo);
    juce::AudioBuffer<Sample> buffer (2, maximumBlockSize);
    juce::MidiBuffer midi;
    // Prepared once at the largest block, before any guard, so setup allocations are not counted.
    processor.prepareToPlay (sampleRate, maximumBlockSize);

    for (int type = 0; type < 4; ++type)
        for (bool feedbackEngine : {false, true})
            for (float epic : {0.0f, 1.0f})
            {
                const Voicing voicing{type, feedbackEngine, epic};
                for (int step = 0; step < (int)blockSizes.size(); ++step)
                {
                    automate (processor, tempo, voicing, step);
                    fill (buffer, blockSizes[(size_t)step], step);
                    {
                        // Armed only around processBlock; the parameter changes and panic request
                        // come before it, so only what processBlock does with them is counted.
                        RealtimeGuard guard;
                        processor.processBlock (buffer, midi);
                    }
                    // Read after the guard's scope closes, as lastViolations requires.
                    const auto seen = lastViolations();
                    ASSERT_EQ (total (seen), 0u)
                        << describe (seen) << " at " << sampleRate << " Hz, delay type " << type << ", feedback engine "
                        << feedbackEngine << ", epic " << epic << ", block of " << blockSizes[(size_t)step];
                }
            }
    // tempo is declared after processor and so destroyed first; the play head is detached before
    // that happens.
    processor.releaseResources();
    processor.setPlayHead (nullptr);
}

class ProcessorRealtime : public ::testing::TestWithParam<double>
{
};
} // namespace

TEST_P (ProcessorRealtime, FloatCallbackNeverAllocatesOrLocks) { runEveryVoicing<float> (GetParam()); }
TEST_P (ProcessorRealtime, DoubleCallbackNeverAllocatesOrLocks) { runEveryVoicing<double> (GetParam()); }

// Test names come out as 22050Hz, 44100Hz and so on.
INSTANTIATE_TEST_SUITE_P (SampleRates, ProcessorRealtime,
                          ::testing::Values (22050.0, 44100.0, 48000.0, 96000.0, 192000.0),
                          [] (const auto& info) { return std::to_string ((int)info.param) + "Hz"; });

// Each activation changes rate and maximum block, down to 8000 Hz and one sample, with
// releaseResources between; epic engine and delay type 3 are set after each prepare, then eight
// full blocks run.
TEST (ProcessorRealtimeAcrossActivations, NewSampleRateAndBlockSizeBetweenActivations)
{
    veltrane::VeltraneAudioProcessor processor;
    // Sized once for the largest block, so every activation's maximumBlock fits without
    // reallocating.
    juce::AudioBuffer<float> buffer (2, maximumBlockSize);
    juce::MidiBuffer midi;
    const struct
    {
        double sampleRate;
        int maximumBlock;
    } activations[] = {{48000.0, 512}, {192000.0, 16384}, {44100.0, 1}, {96000.0, 4096}, {8000.0, 64}};
    for (const auto& activation : activations)
    {
        processor.prepareToPlay (activation.sampleRate, activation.maximumBlock);
        processor.setParameterValue ("epicEngine", 1.0f);
        processor.setParameterValue ("delayType", 3.0f);
        for (int block = 0; block < 8; ++block)
        {
            fill (buffer, activation.maximumBlock, block);
            {
                RealtimeGuard guard;
                processor.processBlock (buffer, midi);
            }
            ASSERT_EQ (total (lastViolations()), 0u) << describe (lastViolations()) << " at " << activation.sampleRate
                                                     << " Hz, blocks of " << activation.maximumBlock;
        }
        processor.releaseResources();
    }
}
