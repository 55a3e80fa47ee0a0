#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace veltrane::render
{
// How many whole frames of audio a file really holds, which is fewer than its header declares
// when the file was cut short: for WAV and AIFF the frames of the data chunk that lie inside
// the file, for FLAC the frames that decode. `declared` is the header's count.
juce::int64 framesHeld (juce::AudioFormat& format, const juce::File& file, juce::int64 declared);
} // namespace veltrane::render
