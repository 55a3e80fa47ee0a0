#pragma once

// The corpus of files saved by earlier versions (tests/data/saved) and what those versions
// read back from each, shared by the processor and the CLAP tests.

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace veltrane::saved_files
{
static_assert (std::endian::native == std::endian::little, "render files hold little-endian floats");

inline constexpr double renderRate = 48000.0;
inline constexpr int renderBlock = 256;
inline constexpr int renderFrames = 4096;

inline std::filesystem::path savedPath (const std::string& name)
{
    return std::filesystem::path (VELTRANE_TEST_DATA_DIR) / "saved" / name;
}

// One "id<TAB>display name<TAB>plain value" line per parameter.
struct ExpectedParameter
{
    std::string name;
    float value = 0.0f;
};
using ExpectedParameters = std::map<std::string, ExpectedParameter>;

inline ExpectedParameters readParameterFile (const std::filesystem::path& path)
{
    ExpectedParameters parameters;
    std::ifstream file (path);
    std::string line;
    while (std::getline (file, line))
    {
        const auto first = line.find ('\t');
        const auto last = line.rfind ('\t');
        parameters[line.substr (0, first)] = {line.substr (first + 1, last - first - 1),
                                              std::stof (line.substr (last + 1))};
    }
    return parameters;
}

// The render input, channel 0 then channel 1: a noise burst, then silence for the echoes;
// the same on every machine.
inline std::vector<float> renderInput()
{
    std::vector<float> input (2 * renderFrames, 0.0f);
    uint32_t state = 0x2468aceu;
    for (int i = 0; i < 480; ++i)
        for (int ch = 0; ch < 2; ++ch)
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            input[(size_t)(ch * renderFrames + i)] = 0.7f * (float)((double)state / 4294967295.0 * 2.0 - 1.0);
        }
    return input;
}

inline std::vector<float> readRender (const std::filesystem::path& path)
{
    std::ifstream file (path, std::ios::binary);
    std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    std::vector<float> samples (bytes.size() / sizeof (float));
    std::memcpy (samples.data(), bytes.data(), samples.size() * sizeof (float));
    return samples;
}

// Samples further than a float's rounding from the expected render.
inline size_t movedSamples (const std::vector<float>& rendered, const std::vector<float>& expected)
{
    size_t moved = rendered.size() == expected.size() ? 0 : rendered.size() + expected.size();
    for (size_t i = 0; i < std::min (rendered.size(), expected.size()); ++i)
        moved += std::abs (rendered[i] - expected[i]) > 1.0e-6f ? 1 : 0;
    return moved;
}
} // namespace veltrane::saved_files
