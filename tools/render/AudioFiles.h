#pragma once

#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <variant>

namespace veltrane::render
{
struct LoadedAudio
{
    juce::AudioBuffer<float> audio; // the frames the file holds
    double sampleRate = 0.0;
    juce::int64 framesDeclared = 0; // what its header promised: more when the file was cut short
};

struct FileError
{
    juce::String message;
};

// A folder, an empty file, a file without frames and a file cut short before its first frame
// are refused, each with its own message. A file cut short later gives the frames it holds.
std::variant<LoadedAudio, FileError> readAudioFile (const juce::File& file);

// Checks that the output can be written in the requested format before any work is done.
std::optional<FileError> checkOutputTarget (const juce::File& input, const juce::File& output, BitDepth depth);

// Samples that a 16- or 24-bit file cannot hold: beyond full scale, or not numbers at all.
juce::int64 samplesBeyondFullScale (const juce::AudioBuffer<float>& audio);

// Where writing `output` lands: a symbolic link is followed to its target (through chains of links).
juce::File fileWrittenFor (const juce::File& output);

// Writes to a temporary file beside the target and renames it over the target when
// complete, so a failed render never leaves a half-written or destroyed file behind.
// An output that is a symbolic link is written through to its target; the link stays.
// 32-bit float WAV files carry the 18-byte format chunk and the fact chunk that
// non-PCM WAV data needs.
std::optional<FileError> writeAudioFile (const juce::File& output, const juce::AudioBuffer<float>& audio,
                                         double sampleRate, BitDepth depth);
} // namespace veltrane::render
