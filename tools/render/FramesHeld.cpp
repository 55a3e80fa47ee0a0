/*
 * Counts the frames a file really holds, so that a reader can stop where a file cut short ends.
 * For FLAC it runs libFLAC's stream decoder over the whole file, using callbacks that read from a
 * JUCE stream and add up the block size of each decoded frame. Other formats get a JUCE
 * memory-mapped reader and take the end of its mapped section. When no mapped reader exists, the
 * header's count is returned. The result never exceeds `declared`.
 */
#include "FramesHeld.h"

#include <FLAC/stream_decoder.h>

namespace veltrane::render
{
namespace
{
struct FlacCount
{
    juce::FileInputStream& in;
    juce::int64 frames = 0;
};

FLAC__StreamDecoderReadStatus readFlac (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
{
    auto& count = *static_cast<FlacCount*> (data);
    // At most 1 MiB is read per call. A read of zero or less reports the end of the stream, so
    // decoding stops.
    const auto read = count.in.read (buffer, (int)std::min<size_t> (*bytes, 1 << 20));
    *bytes = (size_t)std::max (read, 0);
    return read > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
}

FLAC__StreamDecoderWriteStatus countFlacFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                               const FLAC__int32* const[], void* data)
{
    // blocksize is the frames per channel in one FLAC frame, so summing it gives the file's frame
    // count.
    static_cast<FlacCount*> (data)->frames += frame->header.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// Frames that fail to decode never reach countFlacFrame, so a cut final frame is simply not
// counted.
void ignoreFlacError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

juce::int64 decodableFlacFrames (const juce::File& file)
{
    juce::FileInputStream in (file);
    // A file that cannot be opened, or a decoder that cannot be created, counts as holding
    // nothing.
    if (in.failedToOpen())
        return 0;
    FlacCount count{in};
    auto* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        return 0;
    // The samples themselves are not needed: only whole frames that decode are counted.
    if (FLAC__stream_decoder_init_stream (decoder, readFlac, nullptr, nullptr, nullptr, nullptr, countFlacFrame,
                                          nullptr, ignoreFlacError, &count) == FLAC__STREAM_DECODER_INIT_STATUS_OK)
        FLAC__stream_decoder_process_until_end_of_stream (decoder);
    FLAC__stream_decoder_delete (decoder);
    return count.frames;
}
} // namespace

juce::int64 framesHeld (juce::AudioFormat& format, const juce::File& file, juce::int64 declared)
{
    if (dynamic_cast<juce::FlacAudioFormat*> (&format) != nullptr)
        return std::min (declared, decodableFlacFrames (file));
    // The mapping of the data chunk is clipped to the file's end.
    std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (file));
    if (mapped == nullptr)
        return declared;
    // A file that cannot be mapped counts as holding no frames.
    if (!mapped->mapEntireFile())
        return 0;
    return std::min (declared, mapped->getMappedSection().getEnd());
}
} // namespace veltrane::render
