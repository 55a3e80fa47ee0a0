/*
 * These tests exercise the processor as a host sees it: what it reports, which bus layouts it
 * accepts, metering, bypass, panic, the factory program, parameter setting, capture of engine
 * parameters with the host tempo, allocation-free processing and undo. The fixture builds a new
 * processor for every test and prepares it at 48 kHz with 512-sample blocks. Its helpers set and
 * read parameters in plain units, make seeded stereo noise, and measure a block's energy after
 * processing.
 */
#include "processor/PlainFloatParameter.h"
#include "processor/VeltraneAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/RecordingPlayHead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
class ProcessorTest : public ::testing::Test
{
protected:
    veltrane::VeltraneAudioProcessor processor;
    juce::MidiBuffer midi;

    // Every test starts with a prepared processor, so blocks of up to 512 samples can be processed
    // without further setup.
    void SetUp() override { processor.prepareToPlay (48000.0, 512); }

    void set (const char* id, float plain) { processor.setParameterValue (id, plain); }
    float plain (const char* id) { return veltrane::plainValueSource (processor.parameters, id)->load(); }

    // Samples are uniform in ±level. The same seed gives the same buffer.
    static juce::AudioBuffer<float> noise (int channels, int samples, float level, int seed)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        juce::Random random (seed);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, level * (random.nextFloat() * 2.0f - 1.0f));
        return buffer;
    }

    // Squares are summed in double across all channels. The result is 0 only when every processed
    // sample squares to zero.
    float processAndMeasureEnergy (juce::AudioBuffer<float>& buffer)
    {
        processor.processBlock (buffer, midi);
        double energy = 0.0;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                energy += (double)buffer.getSample (c, i) * buffer.getSample (c, i);
        return (float)energy;
    }
};
} // namespace

TEST_F (ProcessorTest, AnswersTheHostsQuestions)
{
    EXPECT_EQ (processor.getName(), "Veltrane");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 8.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getLatencySamples(), 0);
    ASSERT_NE (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.getBypassParameter(), processor.parameters.getParameter ("bypass"));
    // There is a single program, and any index, even one out of range such as 7, reports the same
    // name.
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Factory Init");
    EXPECT_EQ (processor.getProgramName (7), "Factory Init");
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
}

// Only layouts whose input and output are the same and are mono or stereo are accepted.
// Mismatched, disabled and surround layouts are refused.
TEST_F (ProcessorTest, SupportsOnlyMatchingMonoOrStereoLayouts)
{
    using Set = juce::AudioChannelSet;
    const struct
    {
        Set in, out;
        bool supported;
    } cases[] = {
        {Set::stereo(), Set::stereo(), true},    {Set::mono(), Set::mono(), true},
        {Set::mono(), Set::stereo(), false},     {Set::stereo(), Set::mono(), false},
        {Set::disabled(), Set::stereo(), false}, {Set::create5point1(), Set::create5point1(), false},
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

// With bypass on, output equals input, so input and output meters see the same peaks. A peak of 10
// is capped at 4, and an infinite peak reads 0.
TEST_F (ProcessorTest, MetersSanitiseAttackInstantlyAndReleasePerBlock)
{
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    set ("bypass", 1.0f);
    buffer.setSample (0, 3, 10.0f);                                  // capped at 4
    buffer.setSample (1, 5, std::numeric_limits<float>::infinity()); // unreadable peak reads 0
    processor.processBlock (buffer, midi);
    auto levels = processor.getMeterLevels();
    EXPECT_FLOAT_EQ (levels.inputLeft, 4.0f);
    EXPECT_FLOAT_EQ (levels.inputRight, 0.0f);
    EXPECT_FLOAT_EQ (levels.outputLeft, 4.0f);

    buffer.clear();
    buffer.setSample (0, 0, std::numeric_limits<float>::quiet_NaN()); // NaN never wins
    buffer.setSample (0, 1, 0.5f);
    processor.processBlock (buffer, midi);
    levels = processor.getMeterLevels();
    // The new peak of 0.5 is below the held 4, so the meter releases: 4 × 0.88 + 0.5 × 0.12 =
    // 3.58. The NaN beside it is ignored.
    EXPECT_FLOAT_EQ (levels.inputLeft, 4.0f * 0.88f + 0.5f * 0.12f);

    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi); // a zero-sample block still decays the meters
    // An empty block has a peak of 0, so the level falls to 3.58 × 0.88 ≈ 3.15.
    EXPECT_FLOAT_EQ (processor.getMeterLevels().inputLeft, levels.inputLeft * 0.88f);

    // Releasing resources sets all four meters to zero.
    processor.releaseResources();
    levels = processor.getMeterLevels();
    EXPECT_EQ (levels.inputLeft + levels.inputRight + levels.outputLeft + levels.outputRight, 0.0f);
}

// A one-channel block feeds channel 0 to both left and right meters.
TEST_F (ProcessorTest, MonoBlocksShowChannelZeroOnBothMeters)
{
    juce::AudioBuffer<float> buffer (1, 32);
    buffer.clear();
    buffer.setSample (0, 7, -0.75f);
    set ("bypass", 1.0f);
    processor.processBlock (buffer, midi);
    const auto levels = processor.getMeterLevels();
    EXPECT_FLOAT_EQ (levels.inputLeft, 0.75f);
    EXPECT_FLOAT_EQ (levels.inputRight, 0.75f);
    EXPECT_FLOAT_EQ (levels.outputRight, 0.75f);
}

// Bypass leaves the samples untouched even though mix is at full wet.
TEST_F (ProcessorTest, BypassPassesAudioThroughBitExactly)
{
    set ("bypass", 1.0f);
    set ("mix", 1.0f);
    auto input = noise (2, 480, 0.8f, 1);
    auto buffer = input;
    processor.processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i));
    EXPECT_GT (processor.getMeterLevels().outputLeft, 0.5f);
}

// A 10 ms delay at 48 kHz is 480 samples, so the 480-sample burst fills one full delay length.
TEST_F (ProcessorTest, PanicRequestedWhileBypassedClearsTheRepeats)
{
    set ("tempoSync", 0.0f);
    set ("delayMs", 10.0f);
    set ("mix", 1.0f);
    auto burst = noise (2, 480, 0.5f, 2);
    processor.processBlock (burst, midi); // fills the delay lines

    set ("bypass", 1.0f);
    processor.requestPanic();
    processor.requestPanic();
    juce::AudioBuffer<float> silence (2, 480);
    silence.clear();
    processor.processBlock (silence, midi); // consumes the panic while bypassed

    // The panic was used up during the bypassed block. The first processed block after bypass must
    // therefore be exact silence, with no repeats left.
    set ("bypass", 0.0f);
    silence.clear();
    EXPECT_EQ (processAndMeasureEnergy (silence), 0.0f);
}

// Any program index selects program 0. Every parameter returns to its default except bypass, which
// keeps the value set before.
TEST_F (ProcessorTest, FactoryProgramRestoresEveryDefaultButBypass)
{
    set ("feedback", 0.1f);
    set ("mix", 0.9f);
    set ("noteDivision", 3.0f);
    set ("eqMidQ", 5.0f);
    set ("bypass", 1.0f);
    processor.setCurrentProgram (5);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_FLOAT_EQ (plain ("feedback"), 0.6f);
    EXPECT_FLOAT_EQ (plain ("mix"), 0.4f);
    EXPECT_FLOAT_EQ (plain ("noteDivision"), 8.0f);
    EXPECT_NEAR (plain ("eqMidQ"), 0.8f, 1e-6f);
    EXPECT_FLOAT_EQ (plain ("bypass"), 1.0f);
    // Even a negative index gives a factory program, with a host tempo of 120.
    EXPECT_EQ (veltrane::VeltraneAudioProcessor::getFactoryProgram (-4).values.hostBpm, 120.0);
}

// Repeat snaps to whole steps (7.6 becomes 8), and delay time is clamped to its 8000 ms maximum.
TEST_F (ProcessorTest, SetParameterValueSnapsClampsAndSkipsUnknownIds)
{
    set ("repeat", 7.6f);
    EXPECT_FLOAT_EQ (plain ("repeat"), 8.0f);
    set ("delayMs", 90000.0f);
    EXPECT_FLOAT_EQ (plain ("delayMs"), 8000.0f);
    processor.setParameterValue ("noSuchParameter", 1.0f); // must not crash or touch anything
    EXPECT_FLOAT_EQ (plain ("mix"), 0.4f);
}

// Capture ignores the feedback and pre-delay parameters, reporting 0.6 and 0 whatever they hold.
// The other fields mirror the parameters.
TEST_F (ProcessorTest, CaptureReadsParametersAndFixesFeedbackAndPreDelay)
{
    set ("feedback", 0.2f);
    set ("preDelayMs", 120.0f);
    set ("noteDivision", 14.0f);
    set ("freeze", 1.0f);
    set ("throw", 1.0f);
    set ("feedbackEngine", 1.0f);
    set ("outputGain", -6.0f);
    const auto p = processor.captureEngineParameters();
    EXPECT_FLOAT_EQ (p.feedback, 0.6f);
    EXPECT_FLOAT_EQ (p.preDelayMs, 0.0f);
    EXPECT_EQ (p.noteDivision, 14);
    EXPECT_TRUE (p.freeze);
    EXPECT_TRUE (p.throwActive);
    EXPECT_TRUE (p.feedbackEngineEnabled);
    EXPECT_FLOAT_EQ (p.outputGainDb, -6.0f);
    EXPECT_DOUBLE_EQ (p.hostBpm, 120.0); // no play head
}

// The captured tempo is the one the last processed block read, not what the play head reports now.
// A tempo of 0 or no play head falls back to 120.
TEST_F (ProcessorTest, CaptureTakesTheTempoTheLastBlockReadFromThePlayHead)
{
    veltrane::test::RecordingPlayHead playHead;
    processor.setPlayHead (&playHead);
    auto buffer = noise (2, 64, 0.1f, 5);
    const auto tempoAfter = [&] (double reported)
    {
        playHead.bpm = reported;
        processor.processBlock (buffer, midi);
        playHead.bpm = 200.0; // what the play head says now is not what the block read
        return processor.captureEngineParameters().hostBpm;
    };
    EXPECT_DOUBLE_EQ (processor.captureEngineParameters().hostBpm, 120.0); // before any block
    EXPECT_TRUE (playHead.readingThreads().empty()) << "capturing alone reads no play head";
    EXPECT_DOUBLE_EQ (tempoAfter (93.5), 93.5);
    EXPECT_DOUBLE_EQ (processor.getHostTempo(), 93.5);
    EXPECT_DOUBLE_EQ (tempoAfter (0.0), 120.0); // a position without tempo
    EXPECT_DOUBLE_EQ (tempoAfter (61.0), 61.0);
    processor.setPlayHead (nullptr);
    EXPECT_DOUBLE_EQ (tempoAfter (93.5), 120.0); // no play head
}

// The warm-up block runs before counting starts. Counting then covers 20 float blocks and 20
// double blocks, with a panic at block 10, and none of them may allocate or free memory.
TEST_F (ProcessorTest, AudioCallbackNeverAllocates)
{
    set ("mix", 0.7f);
    auto buffer = noise (2, 512, 0.5f, 3);
    juce::AudioBuffer<double> doubles (2, 512);
    doubles.makeCopyOf (buffer);
    processor.processBlock (buffer, midi); // warm-up outside the counted scope

    veltrane::testing::AllocationCounter counter;
    for (int block = 0; block < 20; ++block)
    {
        if (block == 10)
            processor.requestPanic();
        processor.processBlock (buffer, midi);
        processor.processBlock (doubles, midi);
    }
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (counter.frees(), 0u);
}

// Setting the parameter's tree node through the undo manager records an undoable change. undo and
// redo report true while there is history and false once it is cleared.
TEST_F (ProcessorTest, UndoRevertsEditsMadeThroughTheParameterTree)
{
    auto mixNode = processor.parameters.state.getChildWithProperty ("id", "mix");
    ASSERT_TRUE (mixNode.isValid());
    processor.undoManager.beginNewTransaction();
    mixNode.setProperty ("value", 0.9f, &processor.undoManager);
    EXPECT_NEAR (plain ("mix"), 0.9f, 1e-6f);
    EXPECT_TRUE (processor.undo());
    EXPECT_NEAR (plain ("mix"), 0.4f, 1e-6f);
    EXPECT_TRUE (processor.redo());
    EXPECT_NEAR (plain ("mix"), 0.9f, 1e-6f);
    processor.undoManager.clearUndoHistory();
    EXPECT_FALSE (processor.undo());
}
