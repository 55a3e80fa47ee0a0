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

// A --set as written: the value is resolved through the parameter once the parameters exist.
struct ParameterSetting
{
    juce::String id;
    juce::String text;
};

struct RenderOptions
{
    std::vector<juce::File> inputs;         // files, or folders of audio files with -o
    std::optional<juce::File> output;       // the one output of INPUT OUTPUT
    std::optional<juce::File> outputFolder; // -o: one output per input, named like it
    std::optional<juce::File> preset;       // a preset file, or a bank with presetName
    juce::String presetName;
    std::optional<juce::File> listPresets;  // only print the names in this preset or bank
    std::vector<ParameterSetting> settings; // applied after the preset, in order
    std::optional<double> bpm;
    std::optional<double> tailSeconds; // fixed tail; otherwise until nothing more would be heard, at most 8 s
    int blockSize = 512;
    int channels = 0; // 2: a mono input is fed to both channels; 0: as the input
    bool showVersion = false;
    BitDepth bitDepth = BitDepth::int24;
    int jobs = 0; // files rendered at once; 0 for one per core
    bool failOnClip = false;
    bool noClobber = false;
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
