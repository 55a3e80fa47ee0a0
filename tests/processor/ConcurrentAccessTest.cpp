// The audio thread keeps processing while the message thread saves and loads state, applies
// parameters and programs, runs the editor's timer and asks for a panic. These tests are
// what the ThreadSanitizer stage runs; in the plain build they check that processing
// stays finite and that the message thread's last word is what the parameters hold.
#include "presets/DocumentFiles.h"
#include "presets/PresetDocument.h"
#include "processor/PlainFloatParameter.h"
#include "processor/VeltraneAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

using namespace veltrane;

namespace
{
// A small block makes the audio thread call processBlock many times for each message-thread round,
// so the two threads' calls interleave finely.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;

// Processes noise in small blocks on its own thread until destroyed.
class AudioThread
{
public:
    // The processor is prepared before the thread starts, so processBlock never runs unprepared.
    // The constructor then spins until four blocks have finished, so a test's message-thread work
    // starts only once audio is already flowing.
    explicit AudioThread (VeltraneAudioProcessor& p) : processor (p)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
        while (blocks.load() < 4)
            std::this_thread::yield();
    }

    // The run loop checks stop once per block, so joining waits for at most the block in progress.
    // Each test declares its processor before this object, so the processor is destroyed after the
    // thread has stopped.
    ~AudioThread()
    {
        stop.store (true);
        thread.join();
    }

    int blocksProcessed() const { return blocks.load(); }
    int nonFiniteSamples() const { return nonFinite.load(); }

private:
    void run()
    {
        // The buffer and MIDI buffer are made once on the audio thread and reused for every block.
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // The fixed seed repeats the same input sequence on every run, though its timing against
        // the message thread still varies.
        juce::Random random (7);
        while (!stop.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
            processor.processBlock (buffer, midi);
            // Every non-finite sample in either channel counts after processing. The counters are
            // atomic because the test thread reads them while this loop runs.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (!std::isfinite (buffer.getSample (c, i)))
                        nonFinite.fetch_add (1);
            // The counter rises only after the check, so blocksProcessed counts finished blocks
            // only.
            blocks.fetch_add (1);
        }
    }

    VeltraneAudioProcessor& processor;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<int> nonFinite{0};
    std::thread thread;
};

juce::MemoryBlock saveState (VeltraneAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Reads the parameter's plain value through its atomic source rather than its normalised value.
float plain (VeltraneAudioProcessor& processor, const char* id)
{
    return veltrane::plainValueSource (processor.parameters, id)->load();
}
} // namespace

TEST (ConcurrentAccess, StateSaveAndLoadWhileTheAudioThreadRuns)
{
    VeltraneAudioProcessor processor;
    // Two different states are captured before audio starts. Loading factory program 0 between
    // them resets delayType, which the final expectation of 0 relies on.
    processor.setParameterValue ("delayType", 3.0f);
    processor.setParameterValue ("freeze", 1.0f);
    const auto frozenBloom = saveState (processor);
    processor.loadFactoryProgram (0);
    processor.setParameterValue ("epicEngine", 1.0f);
    processor.setParameterValue ("feedbackEngine", 1.0f);
    const auto epic = saveState (processor);

    AudioThread audio (processor);
    for (int round = 0; round < 60; ++round)
    {
        // Even rounds load frozenBloom and odd rounds load epic.
        const auto& state = round % 2 == 0 ? frozenBloom : epic;
        processor.setStateInformation (state.getData(), (int)state.getSize());
        // Saving straight after a load must give back the same bytes while audio runs. The edits
        // that follow change the state again, so the next round's load must overwrite them.
        EXPECT_EQ (saveState (processor), state) << "round " << round;
        // Delay time rises from 1 ms in round 0 to 5901 ms in round 59.
        processor.setParameterValue ("delayMs", 1.0f + (float)round * 100.0f);
        processor.setParameterValue ("tempoSync", (float)(round % 2));
        processor.requestPanic();
        (void)processor.getMeterLevels();
    }
    // The last load is epic, so epicEngine must end at 1 and delayType at 0.
    processor.setStateInformation (epic.getData(), (int)epic.getSize());

    // The constructor already waited for 4 blocks, so this requires at least one more block to
    // have run during the rounds.
    EXPECT_GT (audio.blocksProcessed(), 4);
    EXPECT_EQ (audio.nonFiniteSamples(), 0);
    EXPECT_FLOAT_EQ (plain (processor, "epicEngine"), 1.0f);
    EXPECT_FLOAT_EQ (plain (processor, "delayType"), 0.0f);
}

TEST (ConcurrentAccess, ProgramsAndAppliedParametersWhileTheAudioThreadRuns)
{
    VeltraneAudioProcessor processor;
    AudioThread audio (processor);
    veltrane::engine::EngineParameters values;
    for (int round = 0; round < 60; ++round)
    {
        // The fields cycle with periods of 4, 3, 5, 7, 2 and 3, so the combination changes from
        // round to round. epicEngine cycles through 0, 0.5 and 1.
        values.delayType = round % 4;
        values.stereoMode = round % 3;
        values.freeze = round % 5 == 0;
        values.throwActive = round % 7 == 0;
        values.feedbackEngineEnabled = round % 2 == 1;
        values.epicEngine = (float)(round % 3) * 0.5f;
        processor.applyEngineParameters (values);
        // On rounds 0, 10, 20 and so on, the factory program replaces the values that were just
        // applied.
        if (round % 10 == 0)
            processor.loadFactoryProgram (0);
        (void)processor.captureEngineParameters();
        processor.undo();
        processor.redo();
    }
    // Applying the round-59 values again after the last undo and redo fixes what the parameters
    // must hold: delayType 59 % 4 = 3 and stereoMode 59 % 3 = 2.
    processor.applyEngineParameters (values);

    EXPECT_EQ (audio.nonFiniteSamples(), 0);
    EXPECT_FLOAT_EQ (plain (processor, "delayType"), (float)values.delayType);
    EXPECT_FLOAT_EQ (plain (processor, "stereoMode"), (float)values.stereoMode);
}

TEST (ConcurrentAccess, EditorTimerWhileTheAudioThreadRuns)
{
    // Creating the editor needs JUCE's GUI side initialised. The initialiser outlives every editor
    // made below.
    juce::ScopedJuceInitialiser_GUI gui;
    VeltraneAudioProcessor processor;
    AudioThread audio (processor);
    for (int opening = 0; opening < 3; ++opening)
    {
        // Each editor is destroyed when its iteration ends, so creating and destroying the editor
        // also overlap the running audio.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // The refresh timer runs on the message thread; here that is this thread.
        auto* timer = dynamic_cast<juce::Timer*> (editor.get());
        for (int tick = 0; tick < 40; ++tick)
        {
            // If the editor is no Timer, the parameter edits and panics still run.
            if (timer != nullptr)
                timer->timerCallback();
            // Mix ramps from 0 to 0.975 over the 40 ticks, and a panic is requested on ticks 0, 8,
            // 16, 24 and 32.
            processor.setParameterValue ("mix", (float)tick / 40.0f);
            if (tick % 8 == 0)
                processor.requestPanic();
        }
    }
    EXPECT_EQ (audio.nonFiniteSamples(), 0);
}

TEST (ConcurrentAccess, PresetFilesLoadedWhileTheAudioThreadRuns)
{
    // One temporary file is overwritten in every round.
    const juce::TemporaryFile file (".vltp");
    VeltraneAudioProcessor processor;
    AudioThread audio (processor);
    // The record is declared outside the loop, so the last round's values remain for the final
    // expectations.
    PresetRecord written;
    for (int round = 0; round < 30; ++round)
    {
        written.name = "Round " + juce::String (round);
        written.delayType = written.params.delayType = round % 4;
        written.params.epicEngine = (float)(round % 2);
        written.params.freeze = round % 3 == 0;
        written.params.delayMs = 10.0f + (float)round * 200.0f;
        ASSERT_TRUE (veltrane::writeTreeToFile (veltrane::buildPresetTree (written, "User"), file.getFile()));
        PresetRecord read;
        // A fresh record is read back from disk, so only what survived writing and reading reaches
        // the processor.
        ASSERT_TRUE (veltrane::readPresetTree (veltrane::loadTreeFromFile (file.getFile()), read));
        processor.applyEngineParameters (read.params);
    }

    EXPECT_EQ (audio.nonFiniteSamples(), 0);
    EXPECT_FLOAT_EQ (plain (processor, "delayType"), (float)written.delayType);
    // Delay time is compared within 0.01 ms rather than exactly, which allows for small changes
    // through the file and the parameter's normalised form.
    EXPECT_NEAR (plain (processor, "delayMs"), written.params.delayMs, 0.01f);
}
