#pragma once

#include "processor/VeltraneAudioProcessor.h"

#include <functional>
#include <optional>

namespace veltrane::render
{
struct TailRule
{
    std::optional<double> fixedSeconds; // exactly this long after the input
    double maximumSeconds = 8.0;        // otherwise: until one second below the floor, at most this
    float silenceFloor = 3.1622776e-5f; // -90 dBFS
};

// Runs a whole buffer through a processor whose parameters are already set, the way a
// host would: one channel layout matching the input, fixed-size blocks, then the tail.
// `progress` receives the fraction done, 0 to 1.
juce::AudioBuffer<float> renderOffline (VeltraneAudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                        double sampleRate, int blockSize, const TailRule& tail,
                                        const std::function<void (double)>& progress = {});

// The level of the last 10 ms of a render that stopped at `tail.maximumSeconds` without a quiet
// second at its end: the tail was cut while still ringing. Nothing for a fixed tail or a tail that
// ended by itself.
std::optional<float> levelWhereTheTailWasCut (const juce::AudioBuffer<float>& output, int inputLength,
                                              double sampleRate, const TailRule& tail);

// A play head that only reports a tempo.
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (double beatsPerMinute) : bpm (beatsPerMinute) {}
    juce::Optional<PositionInfo> getPosition() const override;

private:
    double bpm;
};
} // namespace veltrane::render
