#include "RenderOptions.h"

#include <cmath>
#include <cstdlib>

namespace veltrane::render
{
namespace
{
// A whole argument that is a finite decimal number, and nothing else.
std::optional<double> parseStrictNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::string s = trimmed.toStdString();
    char* end = nullptr;
    const double value = std::strtod (s.c_str(), &end);
    if (end != s.c_str() + s.size() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

UsageError invalidValue (const juce::String& option, const juce::String& value, const juce::String& expected)
{
    return { "invalid value '" + value + "' for " + option + ": expected " + expected };
}
} // namespace

std::variant<RenderOptions, UsageError> parseRenderOptions (const juce::StringArray& arguments,
                                                            const juce::StringArray& knownIds)
{
    RenderOptions options;
    juce::StringArray positional;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        if (argument == "--help" || argument == "-h")
        {
            options.showHelp = true;
            return options;
        }
        if (! argument.startsWith ("--") || argument == "--")
        {
            positional.add (argument);
            continue;
        }

        auto option = argument;
        juce::String value;
        if (argument.contains ("="))
        {
            option = argument.upToFirstOccurrenceOf ("=", false, false);
            value = argument.fromFirstOccurrenceOf ("=", false, false);
        }
        else
        {
            if (i + 1 >= arguments.size())
                return UsageError { "missing value for " + option };
            value = arguments[++i];
        }

        if (option == "--preset")
            options.preset = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (option == "--set")
        {
            const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto number = value.fromFirstOccurrenceOf ("=", false, false);
            if (! value.contains ("=") || id.isEmpty())
                return UsageError { "invalid --set '" + value + "': expected ID=VALUE" };
            if (! knownIds.contains (id))
                return UsageError { "unknown parameter '" + id + "' in --set " + value };
            const auto parsed = parseStrictNumber (number);
            if (! parsed)
                return UsageError { "invalid value '" + number + "' for parameter '" + id + "' in --set " + value };
            options.settings.push_back ({ id, (float) *parsed });
        }
        else if (option == "--bpm")
        {
            const auto parsed = parseStrictNumber (value);
            if (! parsed || *parsed < 20.0 || *parsed > 300.0)
                return invalidValue (option, value, "a tempo from 20 to 300");
            options.bpm = *parsed;
        }
        else if (option == "--tail")
        {
            const auto parsed = parseStrictNumber (value);
            if (! parsed || *parsed < 0.0 || *parsed > 3600.0)
                return invalidValue (option, value, "seconds from 0 to 3600");
            options.tailSeconds = *parsed;
        }
        else if (option == "--block")
        {
            const auto parsed = parseStrictNumber (value);
            if (! parsed || *parsed != std::floor (*parsed) || *parsed < 1.0 || *parsed > 65536.0)
                return invalidValue (option, value, "a whole number of samples from 1 to 65536");
            options.blockSize = (int) *parsed;
        }
        else if (option == "--bit-depth")
        {
            if (value == "16")
                options.bitDepth = BitDepth::int16;
            else if (value == "24")
                options.bitDepth = BitDepth::int24;
            else if (value == "32f")
                options.bitDepth = BitDepth::float32;
            else
                return invalidValue (option, value, "16, 24 or 32f");
        }
        else
            return UsageError { "unknown option " + option };
    }

    if (positional.size() != 2)
        return UsageError { "expected INPUT and OUTPUT files (see --help)" };
    options.input = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    options.output = juce::File::getCurrentWorkingDirectory().getChildFile (positional[1]);
    return options;
}

juce::String helpText()
{
    return R"(Usage: veltrane-render INPUT OUTPUT [options]

Runs an audio file through the Veltrane delay and writes the result.

INPUT    a WAV, AIFF or FLAC file, mono or stereo. Mono files are processed as a mono track.
OUTPUT   the file to write; its extension picks the format: .wav, .aif/.aiff or .flac.
         It is written to a temporary file first and renamed when complete.

Options:
  --preset FILE.vltp   apply a Veltrane preset file first
  --set ID=VALUE       set a parameter to a plain value after the preset (repeatable),
                       e.g. --set mix=0.5 --set delayType=3 --set delayMs=250 --set tempoSync=0.
                       Values are in the parameter's units (ms, Hz, dB, 0..1 amounts,
                       choice indices, 0 or 1 for switches) and are limited to its range.
  --bpm BPM            host tempo for tempo-synchronised delay times (default 120)
  --tail SECONDS       render exactly this long after the input ends. By default the render
                       goes on until the output stays below -90 dBFS for one second,
                       for at most 8 seconds.
  --block N            processing block size in samples (default 512)
  --bit-depth D        16, 24 (default) or 32f (WAV only)
  --help               show this text

A progress bar is shown on a terminal for renders longer than a second; a summary line
(length, peak level, time taken, real-time factor) ends every render.
)";
}
} // namespace veltrane::render
