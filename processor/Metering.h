#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace veltrane
{
struct MeterLevels
{
    float inputLeft = 0.0f;
    float inputRight = 0.0f;
    float outputLeft = 0.0f;
    float outputRight = 0.0f;
};

// Largest magnitude, compared as 32-bit floats, of samples[from..count) and `peak`; a NaN
// never wins the comparison.
template <typename Sample> float largestMagnitudeFrom (const Sample* samples, int from, int count, float peak) noexcept
{
    for (int i = from; i < count; ++i)
    {
        const float magnitude = std::abs (static_cast<float> (samples[i]));
        if (magnitude > peak)
            peak = magnitude;
    }
    return peak;
}

// Largest magnitude among `count` floats; a NaN never wins the comparison.
inline float largestMagnitude (const float* samples, int count) noexcept
{
#if defined(__SSE2__) || defined(_M_X64)
    // Four lanes at a time. max (magnitude, peak) returns peak when the magnitude is NaN,
    // just as the plain comparison keeps it.
    const __m128 signBit = _mm_set1_ps (-0.0f);
    __m128 peaks = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= count; i += 4)
        peaks = _mm_max_ps (_mm_andnot_ps (signBit, _mm_loadu_ps (samples + i)), peaks);
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, peaks);
    const float peak = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
    return largestMagnitudeFrom (samples, i, count, peak);
#else
    return largestMagnitudeFrom (samples, 0, count, 0.0f);
#endif
}

inline float largestMagnitude (const double* samples, int count) noexcept
{
    return largestMagnitudeFrom (samples, 0, count, 0.0f);
}

// Largest absolute sample of one channel, compared as 32-bit floats. NaN never wins a
// comparison; a non-finite result (an infinite sample) reads as 0.
template <typename Sample> float measurePeak (const juce::AudioBuffer<Sample>& buffer, int channel) noexcept
{
    if (channel < 0 || channel >= buffer.getNumChannels() || buffer.getNumSamples() <= 0)
        return 0.0f;
    const float peak = largestMagnitude (buffer.getReadPointer (channel), buffer.getNumSamples());
    return std::isfinite (peak) ? peak : 0.0f;
}

// One block's step of a meter: instant attack, 0.88/0.12 release per block.
inline float foldMeterLevel (float stored, float value) noexcept
{
    if (!std::isfinite (value) || value < 0.0f)
        value = 0.0f;
    else if (value > 4.0f)
        value = 4.0f;
    return value >= stored ? value : stored * 0.88f + value * 0.12f;
}
} // namespace veltrane
