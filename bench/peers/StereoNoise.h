#pragma once

#include <cstdint>

namespace veltrane::bench
{
// The input every program in the peer comparison plays: stereo white noise, uniform in
// [-0.5, 0.5), from a fixed seed, so each plug-in is fed the very same samples.
class StereoNoise
{
public:
    void fill (float* left, float* right, int frames) noexcept
    {
        for (int i = 0; i < frames; ++i)
        {
            left[i] = next();
            right[i] = next();
        }
    }

private:
    std::uint64_t state = 0x9E3779B97F4A7C15ull;

    float next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return (float)(state >> 40) * 0x1.0p-24f - 0.5f;
    }
};
} // namespace veltrane::bench
