#pragma once

#include "AudioHelpers.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

// Measures of a tone as a listener hears it: its level in short windows, its energy above a
// frequency, the steepest bend of its waveform.
namespace clap_test
{
inline Audio sine (uint32_t frames, double hz, double level, double sampleRate = 48000.0)
{
    Audio audio (2, std::vector<float> (frames));
    for (uint32_t i = 0; i < frames; ++i)
        audio[0][i] = audio[1][i] = (float)(level * std::sin (2.0 * std::numbers::pi * hz * i / sampleRate));
    return audio;
}

// RMS of each whole window of `window` frames of [from, to).
inline std::vector<double> windowLevels (const std::vector<float>& signal, size_t from, size_t to, size_t window)
{
    std::vector<double> levels;
    for (size_t start = from; start + window <= to; start += window)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + window; ++i)
            sum += (double)signal[i] * signal[i];
        levels.push_back (std::sqrt (sum / (double)window));
    }
    return levels;
}

inline double decibels (double ratio) { return 20.0 * std::log10 (ratio); }

// In place, radix 2; the size is a power of two.
inline void fourierTransform (std::vector<std::complex<double>>& x)
{
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[i], x[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const auto turn = std::polar (1.0, -2.0 * std::numbers::pi / (double)length);
        for (size_t start = 0; start < n; start += length)
        {
            std::complex<double> w (1.0);
            for (size_t k = 0; k < length / 2; ++k, w *= turn)
            {
                const auto a = x[start + k], b = x[start + k + length / 2] * w;
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
            }
        }
    }
}

// The energy above `hz` relative to the whole, in dB, over [from, to): Hann-windowed frames of
// 4096 samples, half overlapping, their powers summed.
inline double energyAboveInDecibels (const std::vector<float>& signal, size_t from, size_t to, double hz,
                                     double sampleRate = 48000.0)
{
    constexpr size_t frame = 4096;
    double above = 0.0, whole = 0.0;
    std::vector<std::complex<double>> bins (frame);
    for (size_t start = from; start + frame <= to; start += frame / 2)
    {
        for (size_t i = 0; i < frame; ++i)
            bins[i] = signal[start + i] * (0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * (double)i / frame));
        fourierTransform (bins);
        for (size_t k = 0; k <= frame / 2; ++k)
        {
            const auto power = std::norm (bins[k]);
            whole += power;
            if ((double)k * sampleRate / frame > hz)
                above += power;
        }
    }
    return 10.0 * std::log10 (std::max (above, 1.0e-300) / whole);
}

// The largest |x[i] - 2 x[i+1] + x[i+2]| of any channel over [from, to).
inline double largestSecondDifference (const Audio& audio, size_t from, size_t to)
{
    double largest = 0.0;
    for (const auto& channel : audio)
        for (size_t i = from; i + 2 < std::min (to, channel.size()); ++i)
            largest = std::max (largest, std::abs ((double)channel[i] - 2.0 * channel[i + 1] + channel[i + 2]));
    return largest;
}
} // namespace clap_test
