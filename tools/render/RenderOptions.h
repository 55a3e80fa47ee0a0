#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <variant>
#include <vector>

namespace veltrane::render
{
enum class BitDepth
{
    int16,
    int24,
    float32
};

struct ParameterSetting
{
    juce::String id;
    float value = 0.0f;
};

struct RenderOptions
{
    juce::File input;
    juce::File output;
    std::optional<juce::File> preset;
    std::vector<ParameterSetting> settings; // applied after the preset, in order
    std::optional<double> bpm;
    std::optional<double> tailSeconds;      // fixed tail; otherwise until silence, at most 8 s
    int blockSize = 512;
    BitDepth bitDepth = BitDepth::int24;
    bool showHelp = false;
};

struct UsageError
{
    juce::String message;
};

// Reads the command line (without the program name). Parameter ids are checked
// against `knownIds`; files are only named here, not opened.
std::variant<RenderOptions, UsageError> parseRenderOptions (const juce::StringArray& arguments,
                                                            const juce::StringArray& knownIds);

juce::String helpText();
} // namespace veltrane::render
