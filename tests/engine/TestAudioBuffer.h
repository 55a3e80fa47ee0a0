#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace veltrane::testing
{
// A multichannel sample buffer for the engine tests, either owning its samples or viewing
// a stretch of another buffer's channels. Copies always own their samples.
template <typename Sample> class AudioBuffer
{
public:
    AudioBuffer (int channels, int frames)
        : storage ((size_t)std::max (channels, 0), std::vector<Sample> ((size_t)std::max (frames, 0))),
          frames (std::max (frames, 0))
    {
        for (auto& channel : storage)
            pointers.push_back (channel.data());
    }

    // A view of `frames` samples from `start` on, of channels owned elsewhere.
    AudioBuffer (Sample* const* channels, int numChannels, int start, int numFrames) : frames (numFrames)
    {
        for (int c = 0; c < numChannels; ++c)
            pointers.push_back (channels[c] + start);
    }

    AudioBuffer (const AudioBuffer& other) : AudioBuffer (other.getNumChannels(), other.getNumSamples())
    {
        for (int c = 0; c < getNumChannels(); ++c)
            std::copy (other.getReadPointer (c), other.getReadPointer (c) + frames, pointers[(size_t)c]);
    }

    AudioBuffer& operator= (const AudioBuffer& other)
    {
        if (this != &other)
        {
            AudioBuffer copy (other);
            storage = std::move (copy.storage);
            pointers = std::move (copy.pointers);
            frames = copy.frames;
        }
        return *this;
    }

    int getNumChannels() const noexcept { return (int)pointers.size(); }
    int getNumSamples() const noexcept { return frames; }
    Sample* const* getArrayOfWritePointers() noexcept { return pointers.data(); }
    const Sample* getReadPointer (int channel) const noexcept { return pointers[(size_t)channel]; }
    Sample* getWritePointer (int channel) noexcept { return pointers[(size_t)channel]; }
    Sample getSample (int channel, int index) const noexcept { return pointers[(size_t)channel][index]; }
    void setSample (int channel, int index, Sample value) noexcept { pointers[(size_t)channel][index] = value; }

    void clear() noexcept
    {
        for (auto* channel : pointers)
            std::fill (channel, channel + frames, Sample{});
    }

    void copyFrom (int channel, int start, const AudioBuffer& source, int sourceChannel, int sourceStart, int count)
    {
        const auto* from = source.getReadPointer (sourceChannel) + sourceStart;
        std::copy (from, from + count, pointers[(size_t)channel] + start);
    }

    // The largest magnitude over all channels, or over one channel.
    Sample getMagnitude (int start, int count) const noexcept
    {
        Sample peak{};
        for (int c = 0; c < getNumChannels(); ++c)
            peak = std::max (peak, getMagnitude (c, start, count));
        return peak;
    }

    Sample getMagnitude (int channel, int start, int count) const noexcept
    {
        Sample peak{};
        for (int i = start; i < start + count; ++i)
            peak = std::max (peak, std::abs (pointers[(size_t)channel][i]));
        return peak;
    }

private:
    std::vector<std::vector<Sample>> storage;
    std::vector<Sample*> pointers;
    int frames = 0;
};
} // namespace veltrane::testing
