#pragma once

#include "processor/VeltraneAudioProcessor.h"

#include <functional>
#include <optional>

namespace veltrane::render
{
struct TailRule
{
    std::optional<double> fixedSeconds; // exactly this long after the input
    double maximumSeconds = 8.0;        // otherwise: until nothing more would be heard, at most this
    float silenceFloor = 3.1622776e-5f; // -90 dBFS: quieter sound counts as nothing
};

struct OfflineRender
{
    juce::AudioBuffer<float> audio;
    // The tail stopped at `maximumSeconds` while the engine still held sound that would have
    // come out above the floor within as long again: later echoes are missing.
    bool tailCut = false;
};

// Runs a whole buffer through a processor whose parameters are already set, the way a
// host would: one channel layout matching the input, fixed-size blocks, then the tail.
// Without a fixed tail, the render ends once the output has gone quiet and the engine holds
// nothing that could still come out above the floor, however long the delay in effect.
// `progress` receives the fraction done, 0 to 1.
OfflineRender renderOffline (VeltraneAudioProcessor& processor, const juce::AudioBuffer<float>& input,
                             double sampleRate, int blockSize, const TailRule& tail,
                             const std::function<void (double)>& progress = {});

// The peak of the last second of a render, 0 when it is shorter.
float peakOfLastSecond (const juce::AudioBuffer<float>& output, double sampleRate);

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
