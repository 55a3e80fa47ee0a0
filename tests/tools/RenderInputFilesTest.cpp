// Inputs that are damaged or not audio files at all, through the built renderer: each gets a
// message of its own and a failing exit status, and a file cut short renders the audio it holds
// and says how much that was, never silence that passes for its missing part.

#include "tests/tools/RenderToolRunner.h"

#include <gtest/gtest.h>

namespace
{
using veltrane::test::readWav;
using veltrane::test::runRenderer;
using veltrane::test::writeWav;

// Every file written here is 44.1 kHz stereo, and a whole file holds one second of frames.
constexpr double sampleRate = 44100.0;
constexpr int frames = 44100;

juce::AudioBuffer<float> noise (int length)
{
    juce::AudioBuffer<float> audio (2, length);
    // A fixed seed makes each call give the same noise, so the frames a cut file holds can be
    // rebuilt from the whole.
    juce::Random random (5);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            audio.setSample (c, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
    return audio;
}

void writeAudio (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    // Deleted first, so nothing of an earlier file with this name survives in the new one.
    file.deleteFile();
    auto stream = file.createOutputStream();
    // 24-bit stereo: each frame takes 6 bytes of WAV or AIFF sample data.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));
    ASSERT_NE (writer, nullptr) << file.getFileName();
    // The writer owns the stream once created, so it is released only after the writer exists; if
    // creation fails the stream is deleted here and only this helper returns.
    stream.release();
    // The writer finishes the file when it goes out of scope at the end of this function.
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// The first `bytes` bytes of a file, as a file cut short in a copy or a download leaves it.
void cutShort (const juce::File& from, const juce::File& to, juce::int64 bytes)
{
    juce::MemoryBlock data;
    ASSERT_TRUE (from.loadFileAsData (data));
    // Shrinking the block keeps its first bytes and drops the rest.
    data.setSize ((size_t)bytes);
    ASSERT_TRUE (to.replaceWithData (data.getData(), data.getSize()));
}

// N and M from "truncated: N of M frames read".
std::pair<int, int> framesInMessage (const juce::String& output)
{
    // "truncated: 17000 of 44100 frames read" gives {17000, 44100}; without the phrase both
    // numbers read 0.
    const auto counts = output.fromFirstOccurrenceOf ("truncated: ", false, false);
    return {counts.upToFirstOccurrenceOf (" of ", false, false).getIntValue(),
            counts.fromFirstOccurrenceOf (" of ", false, false).getIntValue()};
}

using RenderInputFilesTest = veltrane::test::TemporaryFolderTest;
} // namespace

TEST_F (RenderInputFilesTest, AFileCutShortRendersTheFramesItHoldsAndSaysHowMany)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    const auto whole = noise (frames);
    for (auto* format : std::initializer_list<juce::AudioFormat*>{&wav, &aiff, &flac})
    {
        const auto extension = format->getFileExtensions()[0];
        SCOPED_TRACE (extension.toRawUTF8());
        const auto complete = folder.getChildFile ("complete" + extension);
        writeAudio (*format, complete, whole);

        // Cut at 40 % of its length, the file still declares every frame but holds fewer.
        const auto cut = folder.getChildFile ("cut" + extension);
        // For WAV, 40% of a file holding 264600 bytes of samples keeps roughly 17600 frames,
        // inside the quarter-to-half bounds below.
        cutShort (complete, cut, complete.getSize() * 4 / 10);
        const auto output = folder.getChildFile ("cut-out.wav");
        const auto result =
            runRenderer ({cut.getFullPathName(), output.getFullPathName(), "--bit-depth", "32f", "--tail", "0.5"});
        // A cut file still renders and exits with 0, with a warning naming the file.
        ASSERT_EQ (result.exitCode, 0) << result.output;
        ASSERT_TRUE (result.output.contains ("warning: " + cut.getFileName() + ": truncated: ")) << result.output;
        const auto [read, declared] = framesInMessage (result.output);
        EXPECT_EQ (declared, frames);
        // Bounds instead of an exact count, since the frames that survive depend on each format's
        // header and encoding.
        EXPECT_GT (read, frames / 4);
        EXPECT_LT (read, frames / 2);

        // What was rendered is exactly the render of a whole file of those frames.
        juce::AudioBuffer<float> held (2, read);
        // The first read frames of the original noise, which are the frames the cut file should
        // still hold.
        for (int c = 0; c < 2; ++c)
            held.copyFrom (c, 0, whole, c, 0, read);
        const auto intact = folder.getChildFile ("held" + extension);
        writeAudio (*format, intact, held);
        const auto expectedOutput = folder.getChildFile ("held-out.wav");
        const auto reference = runRenderer (
            {intact.getFullPathName(), expectedOutput.getFullPathName(), "--bit-depth", "32f", "--tail", "0.5"});
        ASSERT_EQ (reference.exitCode, 0) << reference.output;
        EXPECT_FALSE (reference.output.contains ("truncated")) << reference.output;
        double rate = 0.0;
        // Both renders are 32-bit float WAVs and must match sample for sample; rate is overwritten
        // by each read and not checked.
        const auto rendered = readWav (output, rate);
        const auto expected = readWav (expectedOutput, rate);
        ASSERT_EQ (rendered.getNumSamples(), expected.getNumSamples());
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < rendered.getNumSamples(); ++i)
                ASSERT_EQ (rendered.getSample (c, i), expected.getSample (c, i)) << "channel " << c << " frame " << i;

        // Cut before its first frame, it has nothing to render and is refused.
        const auto headerOnly = folder.getChildFile ("header" + extension);
        // The file size minus 44100 frames of 6 bytes is the header's size; keeping 3 more bytes
        // leaves half a frame, so no whole frame remains.
        const auto bytesBeforeAudio = complete.getSize() - (juce::int64)frames * 6; // 24-bit stereo frames
        // FLAC samples are compressed, so the count from frame sizes does not apply and the file
        // is cut at a fixed byte count instead.
        cutShort (complete, headerOnly, format == &flac ? 100 : bytesBeforeAudio + 3);
        const auto refused = runRenderer ({headerOnly.getFullPathName(), output.getFullPathName()});
        EXPECT_NE (refused.exitCode, 0);
        // Even when refused, the message reports the counts: 0 of the declared 44100.
        EXPECT_TRUE (refused.output.contains ("truncated: 0 of " + juce::String (frames) + " frames read"))
            << refused.output;
    }
}

TEST_F (RenderInputFilesTest, WrongInputsEachGetTheirOwnMessageAndAFailingExit)
{
    const auto output = folder.getChildFile ("out.wav");
    const auto empty = folder.getChildFile ("empty.wav");
    empty.create();
    // A folder with an audio file's extension, so the renderer must see that it is a folder rather
    // than go by the name.
    const auto subfolder = folder.getChildFile ("takes.wav");
    subfolder.createDirectory();
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    const auto noFramesWav = folder.getChildFile ("none.wav");
    const auto noFramesAiff = folder.getChildFile ("none.aiff");
    // Headers that declare zero frames, in both WAV and AIFF.
    writeAudio (wav, noFramesWav, noise (0));
    writeAudio (aiff, noFramesAiff, noise (0));
    const auto good = folder.getChildFile ("good.wav");
    // A valid 1000-frame input, so the unknown-option cases fail on the option alone, wherever it
    // stands in the arguments.
    writeWav (good, noise (1000), sampleRate);

    const struct
    {
        juce::StringArray arguments;
        const char* message;
    } cases[] = {
        {{subfolder.getFullPathName(), output.getFullPathName()}, "input is a folder, not an audio file"},
        {{empty.getFullPathName(), output.getFullPathName()}, "input file is empty (0 bytes)"},
        {{noFramesWav.getFullPathName(), output.getFullPathName()}, "input file holds no audio (0 frames)"},
        {{noFramesAiff.getFullPathName(), output.getFullPathName()}, "input file holds no audio (0 frames)"},
        {{"--frobnicate", good.getFullPathName(), output.getFullPathName()}, "unknown option --frobnicate"},
        {{good.getFullPathName(), "--frobnicate", output.getFullPathName()}, "unknown option --frobnicate"},
        {{good.getFullPathName(), output.getFullPathName(), "--frobnicate"}, "unknown option --frobnicate"},
    };
    for (const auto& c : cases)
    {
        const auto result = runRenderer (c.arguments);
        EXPECT_NE (result.exitCode, 0) << c.arguments.joinIntoString (" ");
        EXPECT_TRUE (result.output.contains (c.message)) << c.arguments.joinIntoString (" ") << ": " << result.output;
        // No failing case may leave an output file behind.
        EXPECT_FALSE (output.exists()) << c.arguments.joinIntoString (" ");
    }
}
