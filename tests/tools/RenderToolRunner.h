/*
 * Shared helpers for the renderer's tool tests. runRenderer starts the built program as a child
 * process and returns its exit code together with its stdout and stderr. writeWav and readWav move
 * audio between float buffers and WAV files. TemporaryFolderTest gives each test a fresh folder
 * and deletes it, with its contents, afterwards.
 */
#pragma once

// Running the built renderer as a user does, and the WAV files it reads and writes.

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace veltrane::test
{
struct RunResult
{
    // Stays -1 when the program could not be started, so a failed start never passes as a
    // successful run.
    int exitCode = -1;
    juce::String output;
};

inline RunResult runRenderer (const juce::StringArray& arguments)
{
    // The program path comes from the VELTRANE_RENDER_PROGRAM build definition, and each array
    // element after it becomes one separate argument.
    juce::StringArray command{VELTRANE_RENDER_PROGRAM};
    command.addArray (arguments);
    juce::ChildProcess process;
    if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};
    RunResult result;
    // Both streams were requested at start, so stdout and stderr arrive interleaved in this one
    // string.
    result.output = process.readAllProcessOutput();
    // Waits up to 60 seconds before the exit code is read.
    process.waitForProcessToFinish (60000);
    result.exitCode = (int)process.getExitCode();
    return result;
}

// A 32-bit float WAV file.
inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    // The writer takes ownership of the released stream. The 32 bits with quality 0 give a float
    // file, matching what readWav reads back.
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.release(), sampleRate, (unsigned int)audio.getNumChannels(), 32, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

inline juce::AudioBuffer<float> readWav (const juce::File& file, double& sampleRate)
{
    std::unique_ptr<juce::AudioFormatReader> reader (
        juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));
    // Sized from the file's own channel count and length, so mono files come back as one channel.
    juce::AudioBuffer<float> audio ((int)reader->numChannels, (int)reader->lengthInSamples);
    // The two trailing flags request both left and right data.
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    sampleRate = reader->sampleRate;
    return audio;
}

// A test that works in a temporary folder of its own, removed afterwards.
class TemporaryFolderTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File folder;

    void SetUp() override
    {
        // Only the temporary file's unique path is used; a directory is created at that path.
        folder = folderName.getFile();
        folder.createDirectory();
    }

    void TearDown() override { folder.deleteRecursively(); }
};
} // namespace veltrane::test
