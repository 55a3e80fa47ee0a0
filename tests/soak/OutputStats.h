#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace veltrane::soak
{
// What came out of the plug-in: written by the audio thread, read once it has stopped.
struct OutputStats
{
    uint64_t blocks = 0;
    uint64_t frames = 0;
    float largest = 0.0f;
    uint64_t nonFinite = 0;
    uint64_t subnormal = 0;
    std::array<uint64_t, 5> statuses{}; // by CLAP process status: error, continue, if-not-quiet, tail, sleep

    void add (const std::vector<std::vector<float>>& audio, int32_t status)
    {
        ++blocks;
        frames += audio.empty() ? 0 : audio[0].size();
        ++statuses[status >= 0 && status < (int32_t)statuses.size() ? (size_t)status : 0];
        for (const auto& channel : audio)
            for (float sample : channel)
            {
                if (!std::isfinite (sample))
                    ++nonFinite;
                else if (std::fpclassify (sample) == FP_SUBNORMAL)
                    ++subnormal;
                else
                    largest = std::max (largest, std::abs (sample));
            }
    }

    void add (const OutputStats& other)
    {
        blocks += other.blocks;
        frames += other.frames;
        largest = std::max (largest, other.largest);
        nonFinite += other.nonFinite;
        subnormal += other.subnormal;
        for (size_t i = 0; i < statuses.size(); ++i)
            statuses[i] += other.statuses[i];
    }
};
} // namespace veltrane::soak
