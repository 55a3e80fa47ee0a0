#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

struct MeterLevels
{
    float inputLeft = 0.0f;
    float inputRight = 0.0f;
    float outputLeft = 0.0f;
    float outputRight = 0.0f;
};

namespace veltrane
{
// Largest absolute sample of one channel, compared as 32-bit floats. NaN never wins a
// comparison; a non-finite result (an infinite sample) reads as 0.
template <typename Sample>
float measurePeak (const juce::AudioBuffer<Sample>& buffer, int channel) noexcept
{
    if (channel < 0 || channel >= buffer.getNumChannels() || buffer.getNumSamples() <= 0)
        return 0.0f;
    const Sample* samples = buffer.getReadPointer (channel);
    float peak = 0.0f;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float magnitude = std::abs (static_cast<float> (samples[i]));
        if (magnitude > peak)
            peak = magnitude;
    }
    return std::isfinite (peak) ? peak : 0.0f;
}

// One block's step of a meter: instant attack, 0.88/0.12 release per block.
inline float foldMeterLevel (float stored, float value) noexcept
{
    if (! std::isfinite (value) || value < 0.0f)
        value = 0.0f;
    else if (value > 4.0f)
        value = 4.0f;
    return value >= stored ? value : stored * 0.88f + value * 0.12f;
}
} // namespace veltrane
