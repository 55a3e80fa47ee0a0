/*
 * Tests how parameter edits made inside the plug-in reach a CLAP host as output events, and how
 * host-set values come back without being echoed. When the plug-in is not processing, edits wait
 * until the host calls the params extension's flush; when it is processing, they leave with the
 * audio block's output events. Each edit is a gesture-begin event, one value event per change,
 * then a gesture-end event. The fixture's flushed() collects a flush into an output list of chosen
 * capacity. describe() turns the event sequence into one string, so a test can check the order of
 * events in a single comparison.
 */
#include "BridgeFixture.h"
#include "processor/PlainFloatParameter.h"

#include <string>

namespace
{
using namespace clap_abi;
using Recorded = clap_test::OutputEvents::Recorded;

class ClapGestures : public clap_test::BridgeFixture
{
protected:
    // The default capacity, 1 << 20 = 1048576 events, is large enough that no test's events are
    // held back; a small capacity lets a test see the host's list fill up.
    std::vector<Recorded> flushed (size_t capacity = 1u << 20)
    {
        clap_test::OutputEvents out (capacity);
        // No input events are passed, so this flush only collects what the plug-in has queued for
        // the host.
        host.params().flush (host.plugin(), nullptr, out.list());
        return out.events;
    }

    // Edits made in the editor: a gesture around one or more values.
    void drag (const char* id, std::initializer_list<float> plainValues)
    {
        auto& p = parameter (id);
        p.beginChangeGesture();
        for (float v : plainValues)
            p.setValueNotifyingHost (p.convertTo0to1 (v));
        p.endChangeGesture();
    }

    static std::string describe (const std::vector<Recorded>& events)
    {
        std::string text;
        // std::to_string gives six decimals and the first five characters are kept, so 0.625
        // becomes "0.625" and -3.0 becomes "-3.00".
        for (const auto& e : events)
            text += e.type == eventParamGestureBegin ? "begin "
                    : e.type == eventParamGestureEnd ? "end "
                                                     : "value:" + std::to_string (e.value).substr (0, 5) + " ";
        return text;
    }
};

TEST_F (ClapGestures, EditorDragsReachTheHostAsBeginValuesEnd)
{
    drag ("mix", {0.5f, 0.625f});
    // Outside processing, the plug-in must call request_flush so that the host drains the queue.
    EXPECT_GT (host.requestFlushCalls, 0) << "the host must be asked to flush while not processing";

    const auto events = flushed();
    EXPECT_EQ (describe (events), "begin value:0.500 value:0.625 end ");
    for (const auto& e : events)
    {
        EXPECT_EQ (e.paramId, host.paramId ("Mix"));
        EXPECT_NE (e.flags & eventIsLive, 0u);
    }
    // A second flush right after the first must be empty, so events are not kept once they have
    // been delivered.
    EXPECT_TRUE (flushed().empty()) << "each edit is told once";
}

TEST_F (ClapGestures, ChangesWithoutAGestureAreWrappedInOne)
{
    // A change that comes with no gesture of its own is still reported to the host as begin,
    // value, end.
    processor->setParameterValue ("duck", 0.25f);
    EXPECT_EQ (describe (flushed()), "begin value:0.250 end ");

    // A preset or the built-in program: every parameter but bypass, each as its own gesture.
    processor->loadFactoryProgram (0);
    const auto events = flushed();
    // 35 parameters, each sent as its own three-event gesture, give 105 events; the loop checks
    // each group of three for order and for a single parameter id.
    ASSERT_EQ (events.size(), 35u * 3);
    for (size_t i = 0; i < events.size(); i += 3)
    {
        EXPECT_EQ (events[i].type, eventParamGestureBegin);
        EXPECT_EQ (events[i + 1].type, eventParamValue);
        EXPECT_EQ (events[i + 2].type, eventParamGestureEnd);
        EXPECT_EQ (events[i].paramId, events[i + 1].paramId);
        EXPECT_EQ (events[i].paramId, events[i + 2].paramId);
        EXPECT_NE (events[i].paramId, host.paramId ("Bypass"));
    }
}

TEST_F (ClapGestures, WhileProcessingEditsTravelWithTheAudioBlocks)
{
    // After activation, the test's process call runs one 128-sample stereo block of silence, and
    // its output list receives the queued edit.
    ASSERT_TRUE (host.activate (48000.0, 128));
    drag ("outputGain", {-3.0f});
    std::vector<std::vector<float>> audio (2, std::vector<float> (128, 0.0f));
    clap_test::OutputEvents out;
    host.process (audio, nullptr, &out);
    EXPECT_EQ (describe (out.events), "begin value:-3.00 end ");
}

TEST_F (ClapGestures, AFullHostListGetsTheRestNextTime)
{
    drag ("mix", {0.1f, 0.2f, 0.3f});
    // With room for two events, the five queued events arrive as 2, 2 and 1: "begin value:0.100",
    // then "value:0.200 value:0.300", then "end". Nothing may be dropped or repeated at the
    // boundaries.
    const auto first = flushed (2);
    const auto rest = flushed (2);
    const auto last = flushed (2);
    EXPECT_EQ (describe (first) + describe (rest) + describe (last), "begin value:0.100 value:0.200 value:0.300 end ");
}

TEST_F (ClapGestures, HostValuesReachTheEditorButNeverEchoBack)
{
    struct Listener : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float v) override { values.push_back (v); }
        void parameterGestureChanged (int, bool) override {}
        std::vector<float> values;
    } listener;
    auto& mix = parameter ("mix");
    mix.addListener (&listener);

    ASSERT_TRUE (host.activate (48000.0, 128));
    clap_test::InputEvents in;
    // The host sets Mix to 0.9 at sample offset 5 of the block.
    in.addParamValue (5, host.paramId ("Mix"), 0.9);
    std::vector<std::vector<float>> audio (2, std::vector<float> (128, 0.0f));
    clap_test::OutputEvents out;
    host.process (audio, &in, &out);
    // The audio-side value store already holds the new value after the block, before any main-loop
    // turn.
    EXPECT_NEAR (veltrane::plainValueSource (processor->parameters, "mix")->load(), 0.9f, 1e-6f);
    EXPECT_TRUE (listener.values.empty()) << "listeners are told on the main thread, not the audio thread";

    host.runMainLoop();
    ASSERT_EQ (listener.values.size(), 1u);
    EXPECT_NEAR (listener.values[0], 0.9f, 1e-6f);
    // After the main loop runs, the saved state tree holds the value too, so a state save taken
    // now keeps the host's value.
    EXPECT_NEAR ((float)processor->parameters.copyState().getChildWithProperty ("id", "mix").getProperty ("value"),
                 0.9f, 1e-6f);

    // A later block with no input must produce no output events and no flush request, so the
    // host's change is never sent back as an edit of the plug-in's own.
    host.process (audio, nullptr, &out);
    EXPECT_TRUE (out.events.empty());
    EXPECT_EQ (host.requestFlushCalls, 0);
    EXPECT_FALSE (processor->undo()) << "host automation is not an undoable edit";
    mix.removeListener (&listener);
}
} // namespace
