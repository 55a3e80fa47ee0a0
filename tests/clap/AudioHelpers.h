/*
 * Helpers for the CLAP tests, holding audio as one float vector per channel. They produce seeded
 * noise, cut a frame range out of every channel, and append a part channel by channel.
 */
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace clap_test
{
using Audio = std::vector<std::vector<float>>;

inline Audio noise (int channels, uint32_t frames, uint32_t seed, float level = 0.5f)
{
    // The same seed always gives the same noise, so separate renders get identical input.
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> sample (-level, level);
    Audio audio ((size_t)channels, std::vector<float> (frames));
    for (auto& channel : audio)
        for (auto& s : channel)
            s = sample (random);
    return audio;
}

inline Audio slice (const Audio& audio, uint32_t start, uint32_t end)
{
    Audio part;
    for (const auto& channel : audio)
        part.emplace_back (channel.begin() + start, channel.begin() + end);
    return part;
}

inline void append (Audio& destination, const Audio& part)
{
    // Resizing to the part's channel count lets the first append into an empty Audio create the
    // channels.
    destination.resize (part.size());
    for (size_t c = 0; c < part.size(); ++c)
        destination[c].insert (destination[c].end(), part[c].begin(), part[c].end());
}
} // namespace clap_test
