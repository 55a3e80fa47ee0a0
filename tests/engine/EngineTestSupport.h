#pragma once

#include "engine/builds/DelayEngine.h"
#include "engine/controls/EngineParameters.h"

#include "TestAudioBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace veltrane::engine;

namespace veltrane::testing
{
// Settings whose echoes are easy to follow: free time, no diffusion, the plain delay type,
// full wet, width 1.
inline EngineParameters plainSettings (float delayMs = 100.0f)
{
    EngineParameters p;
    p.tempoSync = false;
    p.delayMs = delayMs;
    p.diffusion = 0.0f;
    p.width = 1.0f;
    p.mix = 1.0f;
    return p;
}

// Every setting that makes the loop do the most.
inline EngineParameters busySettings()
{
    EngineParameters p;
    p.delayType = 3;
    p.feedbackEngineEnabled = true;
    p.bloom = 1.0f;
    p.density = 1.0f;
    p.smear = 1.0f;
    p.drive = 1.0f;
    p.epicEngine = 1.0f;
    p.duck = 0.5f;
    p.stereoMode = 2;
    p.repeat = 32;
    return p;
}

inline AudioBuffer<double> impulse (int channels, int samples, int at = 0, double level = 1.0)
{
    AudioBuffer<double> buffer (channels, samples);
    buffer.clear();
    for (int c = 0; c < channels; ++c)
        buffer.setSample (c, at, level);
    return buffer;
}

// A reproducible noise burst (xorshift, no library generator whose sequence could change).
inline AudioBuffer<double> noiseBurst (int channels, int samples, int burstLength, double level,
                                       uint32_t seed = 0x1234567u)
{
    AudioBuffer<double> buffer (channels, samples);
    buffer.clear();
    uint32_t state = seed;
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < std::min (burstLength, samples); ++i)
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            buffer.setSample (c, i, level * (static_cast<double> (state) / 4294967295.0 * 2.0 - 1.0));
        }
    return buffer;
}

// Runs `input` through an engine in blocks of `blockSize` and returns the output.
inline AudioBuffer<double> render (DelayEngine& engine, const AudioBuffer<double>& input, int blockSize)
{
    AudioBuffer<double> output (input);
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, output.getNumSamples() - start);
        AudioBuffer<double> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        engine.process (block);
    }
    return output;
}

inline AudioBuffer<double> render (const EngineParameters& settings, const AudioBuffer<double>& input,
                                   double sampleRate = 48000.0, int blockSize = 256)
{
    DelayEngine engine;
    engine.setParameters (settings);
    engine.prepare (sampleRate, blockSize, input.getNumChannels());
    return render (engine, input, blockSize);
}

// Index of the largest magnitude in [from, to) of one channel.
inline int peakIndex (const AudioBuffer<double>& buffer, int channel, int from, int to)
{
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
            best = i;
    return best;
}

inline double peakLevel (const AudioBuffer<double>& buffer, int channel, int from, int to)
{
    return std::abs (buffer.getSample (channel, peakIndex (buffer, channel, from, to)));
}

inline double energy (const AudioBuffer<double>& buffer, int channel, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += buffer.getSample (channel, i) * buffer.getSample (channel, i);
    return sum;
}
} // namespace veltrane::testing
