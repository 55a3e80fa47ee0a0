/*
 * Reads WAV, AIFF and FLAC input into a float buffer and writes rendered audio back out, refusing
 * bad inputs and outputs with a message each. readAudioFile checks the file, opens a reader chosen
 * by extension, and reads only the frames framesHeld finds inside the file. checkOutputTarget and
 * writeAudioFile both resolve symbolic links through fileWrittenFor, so the comparison with the
 * input and the written file both refer to the link's target. writeAudioFile writes into a hidden
 * temporary file beside the target and moves it over the target only after a non-empty write.
 * 32-bit float WAV is written by hand here; every other case goes through a JUCE writer.
 */
#include "AudioFiles.h"

#include "FramesHeld.h"

namespace veltrane::render
{
namespace
{
// The format is chosen from the extension alone, compared in lower case. Any other extension
// yields null, which reading and writing each report as an unsupported format.
std::unique_ptr<juce::AudioFormat> formatForExtension (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    if (extension == ".wav")
        return std::make_unique<juce::WavAudioFormat>();
    if (extension == ".aif" || extension == ".aiff")
        return std::make_unique<juce::AiffAudioFormat>();
    if (extension == ".flac")
        return std::make_unique<juce::FlacAudioFormat>();
    return nullptr;
}

// float32 asks the format for 32 bits. The final return is reached only by a value outside the
// three listed cases.
int bitsFor (BitDepth depth)
{
    switch (depth)
    {
    case BitDepth::int16:
        return 16;
    case BitDepth::int24:
        return 24;
    case BitDepth::float32:
        return 32;
    }
    return 24;
}

// A WAVE_FORMAT_IEEE_FLOAT file: RIFF header, an 18-byte "fmt " chunk (cbSize 0), a "fact"
// chunk with the frame count, and the interleaved little-endian samples.
bool writeFloatWav (juce::OutputStream& out, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const auto channels = (juce::uint32)audio.getNumChannels();
    const auto frames = (juce::uint32)audio.getNumSamples();
    // Four bytes per float sample: 48000 frames of stereo gives 384000 data bytes.
    const juce::uint32 dataBytes = frames * channels * 4;
    const auto rate = (juce::uint32)juce::roundToInt (sampleRate);
    // The RIFF size counts everything after its own 8-byte header: "WAVE" (4), the fmt chunk with
    // its header (8 + 18 = 26), the fact chunk (8 + 4 = 12), the data chunk header (8) and the
    // samples.
    bool ok = out.write ("RIFF", 4) && out.writeInt ((int)(4 + 26 + 12 + 8 + dataBytes)) && out.write ("WAVE", 4);
    // Format tag 3 marks IEEE float. The byte rate is rate × channels × 4 and the block align is
    // channels × 4, so 48000 Hz stereo gives 384000 and 8. The final 0 is cbSize.
    ok = ok && out.write ("fmt ", 4) && out.writeInt (18) && out.writeShort (3) && out.writeShort ((short)channels) &&
         out.writeInt ((int)rate) && out.writeInt ((int)(rate * channels * 4)) &&
         out.writeShort ((short)(channels * 4)) && out.writeShort (32) && out.writeShort (0);
    ok = ok && out.write ("fact", 4) && out.writeInt (4) && out.writeInt ((int)frames);
    ok = ok && out.write ("data", 4) && out.writeInt ((int)dataBytes);
    // Samples are interleaved frame by frame, then channel by channel. Both loops stop at the
    // first failed write, so `ok` reports it.
    for (juce::uint32 i = 0; ok && i < frames; ++i)
        for (juce::uint32 c = 0; ok && c < channels; ++c)
            ok = out.writeFloat (audio.getSample ((int)c, (int)i));
    return ok;
}
} // namespace

std::variant<LoadedAudio, FileError> readAudioFile (const juce::File& file)
{
    // The cheap checks come before any stream is opened, in this order: folder, missing file,
    // unknown extension, zero bytes.
    if (file.isDirectory())
        return FileError{"input is a folder, not an audio file: " + file.getFullPathName() +
                         " (render a folder's files with -o OUT_DIR)"};
    if (!file.existsAsFile())
        return FileError{"input file not found: " + file.getFullPathName()};
    auto format = formatForExtension (file);
    if (format == nullptr)
        return FileError{"unsupported input format: " + file.getFileName() + " (use .wav, .aif, .aiff or .flac)"};
    if (file.getSize() == 0)
        return FileError{"input file is empty (0 bytes): " + file.getFullPathName()};

    auto stream = file.createInputStream();
    if (stream == nullptr)
        return FileError{"cannot read input file: " + file.getFullPathName()};
    // The released stream passes to the reader; the `true` asks the format to delete it if no
    // reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return FileError{"not a readable " + format->getFormatName() + ": " + file.getFullPathName()};
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return FileError{"unsupported channel count " + juce::String (reader->numChannels) +
                         " (mono or stereo only): " + file.getFullPathName()};
    // The test is written as a negated range so that a NaN rate, which fails both comparisons, is
    // refused as well.
    if (!(reader->sampleRate >= 1000.0 && reader->sampleRate <= 768000.0))
        return FileError{"unsupported sample rate " + juce::String (reader->sampleRate) + ": " +
                         file.getFullPathName()};
    if (reader->lengthInSamples <= 0)
        return FileError{"input file holds no audio (0 frames): " + file.getFullPathName()};
    // Frame counts are cast to int for the buffer size and the read, so longer files are refused
    // here rather than wrapped.
    if (reader->lengthInSamples > (juce::int64)std::numeric_limits<int>::max() / 2)
        return FileError{"input file is too long: " + file.getFullPathName()};

    // Past the end of a file cut short, the reader would give silence as if it were audio.
    const auto held = framesHeld (*format, file, reader->lengthInSamples);
    if (held <= 0)
        return FileError{"input file is truncated: 0 of " + juce::String (reader->lengthInSamples) +
                         " frames read, nothing to render: " + file.getFullPathName()};

    // framesDeclared keeps the header's count so that a caller can compare it with the buffer's
    // length to detect a truncated file.
    LoadedAudio loaded;
    loaded.sampleRate = reader->sampleRate;
    loaded.framesDeclared = reader->lengthInSamples;
    loaded.audio.setSize ((int)reader->numChannels, (int)held);
    // Only the held frames are read, starting at frame 0, into a buffer sized to exactly that many
    // frames.
    if (!reader->read (&loaded.audio, 0, (int)held, 0, true, true))
        return FileError{"cannot read input file: " + file.getFullPathName()};
    return loaded;
}

juce::File fileWrittenFor (const juce::File& output)
{
    auto file = output;
    // The number of links followed is capped at 40, so a loop of links ends at whichever file the
    // 40th hop reached.
    for (int hops = 0; hops < 40 && file.isSymbolicLink(); ++hops)
        file = file.getLinkedTarget();
    return file;
}

std::optional<FileError> checkOutputTarget (const juce::File& input, const juce::File& requested, BitDepth depth)
{
    const auto output = fileWrittenFor (requested);
    // Comparing resolved files also catches an output that is a link to the input, or an input
    // that is a link to the output.
    if (output == fileWrittenFor (input))
        return FileError{"output file is the input file: " + output.getFullPathName()};
    auto format = formatForExtension (output);
    if (format == nullptr)
        return FileError{"unsupported output format: " + output.getFileName() + " (use .wav, .aif, .aiff or .flac)"};
    // A depth that the chosen format's writer does not list is refused here, before any rendering
    // starts.
    if (!format->getPossibleBitDepths().contains (bitsFor (depth)))
        return FileError{"bit depth " +
                         juce::String (depth == BitDepth::float32 ? "32f" : juce::String (bitsFor (depth))) +
                         " is not available for " + format->getFormatName()};
    if (!output.getParentDirectory().isDirectory())
        return FileError{"output folder does not exist: " + output.getParentDirectory().getFullPathName()};
    if (output.isDirectory())
        return FileError{"output is a folder: " + output.getFullPathName()};
    return std::nullopt;
}

juce::int64 samplesBeyondFullScale (const juce::AudioBuffer<float>& audio)
{
    juce::int64 count = 0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const float* samples = audio.getReadPointer (c);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            count += (std::abs (samples[i]) <= 1.0f) ? 0 : 1;
    }
    return count;
}

std::optional<FileError> writeAudioFile (const juce::File& requested, const juce::AudioBuffer<float>& audio,
                                         double sampleRate, BitDepth depth)
{
    const auto output = fileWrittenFor (requested);
    // The format comes from the requested name's extension, while the data lands at the resolved
    // target.
    auto format = formatForExtension (requested);
    if (format == nullptr)
        return FileError{"unsupported output format: " + requested.getFileName()};

    juce::TemporaryFile temporary (output, juce::TemporaryFile::useHiddenFile);
    {
        // This inner block closes before the size check, so the stream, or the writer that took it
        // over, is destroyed and flushed first.
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
            return FileError{"cannot write to folder: " + output.getParentDirectory().getFullPathName()};
        // The hand-written float layout is used only for WAV. A float32 request for any other
        // format goes through that format's writer.
        if (depth == BitDepth::float32 && dynamic_cast<juce::WavAudioFormat*> (format.get()) != nullptr)
        {
            const bool written = writeFloatWav (*stream, audio, sampleRate);
            // The stream is flushed before its status is read, so errors from buffered writes show
            // up.
            stream->flush();
            if (!written || stream->getStatus().failed())
                return FileError{"write failed (disk full?): " + output.getFullPathName()};
        }
        else
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
                stream.get(), sampleRate, (unsigned int)audio.getNumChannels(), bitsFor (depth), {}, 0));
            if (writer == nullptr)
                return FileError{"cannot write " + format->getFormatName() +
                                 " with these settings: " + output.getFileName()};
            // The stream is released only once the writer exists; if creation fails, the
            // unique_ptr still owns the stream and deletes it.
            stream.release(); // the writer owns the stream now
            if (!writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
                return FileError{"write failed (disk full?): " + output.getFullPathName()};
        }
    }
    // An empty temporary is refused, so an existing target is never replaced by nothing. On
    // refusal or a failed move, the target keeps its old contents.
    if (temporary.getFile().getSize() <= 0 || !temporary.overwriteTargetFileWithTemporary())
        return FileError{"cannot replace output file: " + output.getFullPathName()};
    return std::nullopt;
}
} // namespace veltrane::render
