// Opens the editor as a top-level window on the X display given by DISPLAY and drives it
// through the real message loop: the 66 ms timer, attachments updated from another thread,
// meters fed by an audio thread, undo steps, clicks on value boxes and a resize; and which
// parts of the window moving meters have painted again.

#include "editor/VeltraneAudioProcessorEditor.h"
#include "processor/VeltraneAudioProcessor.h"
#include "support/MessageLoopScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace
{
using veltrane::test::Script;

// A plain left click in the middle of a component on the desktop.
void clickOn (juce::Component& target)
{
    const auto centre = target.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), centre,
                                  juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target,
                                  &target, now, centre, now, 1, false);
    target.mouseDown (event);
    target.mouseUp (event);
}

juce::Label* valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

class FixedTempo : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (96.0);
        return info;
    }
};

// A transparent child that counts how often the area under it is painted.
class PaintCounter : public juce::Component
{
public:
    int paints = 0;
    PaintCounter() { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics&) override { ++paints; }
};

// An editor that notes, for each paint, whether the region being painted reached beyond
// the meter groups.
class RegionRecordingEditor : public veltrane::VeltraneAudioProcessorEditor
{
public:
    using veltrane::VeltraneAudioProcessorEditor::VeltraneAudioProcessorEditor;
    int paints = 0, paintsBeyondMeters = 0;

    void paint (juce::Graphics& g) override
    {
        ++paints;
        juce::RectangleList<int> rest (getLocalBounds());
        for (const auto& area : getMeterRepaintAreas())
            rest.subtract (area);
        if (std::any_of (rest.begin(), rest.end(), [&g] (const auto& r) { return g.clipRegionIntersects (r); }))
            ++paintsBeyondMeters;
        veltrane::VeltraneAudioProcessorEditor::paint (g);
    }
};

TEST (EditorWindow, MovingMetersRepaintNothingElse)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";

    juce::ScopedJuceInitialiser_GUI gui;
    veltrane::VeltraneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    auto editor = std::make_unique<RegionRecordingEditor> (processor);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);

    // Loud and soft stretches shorter than a meter tick, so the meters never settle.
    std::atomic<bool> playing{false}, finished{false};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            for (int block = 0; !finished; ++block)
            {
                const float peak = playing ? ((block / 8) % 2 == 0 ? 0.8f : 0.1f) : 0.0f;
                for (int i = 0; i < 256; ++i)
                    for (int c = 0; c < 2; ++c)
                        buffer.setSample (c, i, peak * std::sin ((float)i * 0.2f));
                processor.processBlock (buffer, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        });

    int paintsSeen = 0, paintsAtStart = 0, beyondAtStart = 0;
    juce::uint32 steadySince = juce::Time::getMillisecondCounter();
    // True once no paint has happened for half a second.
    const auto paintsStopped = [&]
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (editor->paints != paintsSeen)
        {
            paintsSeen = editor->paints;
            steadySince = now;
        }
        return now - steadySince > 500;
    };
    Script script;
    script.steps = {
        {"window shown and painted", [&] { return editor->isShowing() && editor->paints > 0; }, [] {}},
        {"first pictures done", paintsStopped,
         [&]
         {
             paintsAtStart = editor->paints;
             beyondAtStart = editor->paintsBeyondMeters;
             playing = true;
         }},
        {"twenty meter repaints", [&] { return editor->paints >= paintsAtStart + 20; }, [] {}},
    };
    script.run (20000);

    finished = true;
    audio.join();
    const int paints = editor->paints - paintsAtStart;
    const int beyond = editor->paintsBeyondMeters - beyondAtStart;
    editor.reset();
    processor.releaseResources();

    ASSERT_EQ (script.stuckAt, nullptr) << "never got past: " << script.stuckAt;
    // JUCE's X11 window asks once for the whole window some time after it was mapped (seen
    // under a bare Xvfb), whether or not anything moves; every other paint stays in the meters.
    EXPECT_LE (beyond, 1) << "of " << paints << " paints while only the meters moved";
}

TEST (EditorWindow, LivesInARealWindowAndFollowsTheHost)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";

    juce::ScopedJuceInitialiser_GUI gui;
    FixedTempo tempo;
    veltrane::VeltraneAudioProcessor processor;
    processor.setPlayHead (&tempo);
    processor.prepareToPlay (48000.0, 256);
    auto editor = std::make_unique<veltrane::VeltraneAudioProcessorEditor> (processor);
    auto& tree = processor.parameters;
    const auto raw = [&tree] (const char* id) { return tree.getRawParameterValue (id)->load(); };
    const auto stored = [&tree] (const char* id)
    { return (float)tree.state.getChildWithProperty ("id", id).getProperty ("value"); };

    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
    editor->setVisible (true);

    PaintCounter meterPaints;
    editor->addAndMakeVisible (meterPaints);

    std::atomic<bool> audioRunning{true}, silent{false};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (audioRunning)
            {
                for (int i = 0; i < 256; ++i)
                    for (int c = 0; c < 2; ++c)
                        buffer.setSample (c, i, silent ? 0.0f : 0.5f * std::sin ((float)i * 0.2f));
                processor.processBlock (buffer, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        });

    juce::Rectangle<int> peerBounds;
    bool windowHandle = false, repeatBoxOpens = false, mixBoxOpens = false, faderReadoutIsItsBox = false,
         faderBoxOpens = false;
    float outputGainBefore = 1.0f, outputGainAfterClick = 0.0f;
    float mixAfterUndo = 0, duckAfterUndo = 0, repeatAfterTyping = 0, inputDecibels = -80;
    double displayBpm = 0;
    juce::Rectangle<int> menuAfterResize;
    std::thread host;
    int paintsSeen = 0;
    juce::uint32 paintsSteadySince = 0;
    // True once no paint has reached the meters for 600 ms.
    const auto meterPaintsStopped = [&]
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (meterPaints.paints != paintsSeen)
        {
            paintsSeen = meterPaints.paints;
            paintsSteadySince = now;
        }
        return now - paintsSteadySince > 600;
    };

    Script script;
    script.steps = {
        {"window shown", [&] { return editor->getPeer() != nullptr && editor->isShowing(); },
         [&]
         {
             peerBounds = editor->getPeer()->getBounds();
             windowHandle = editor->getPeer()->getNativeHandle() != nullptr;
             // Host automation arrives on a thread of the host's.
             host = std::thread ([&] { processor.setParameterValue ("tempoSync", 0.0f); });
         }},
        // The timer's slow refresh notices the host's change.
        {"host's tempo-sync change shown", [&] { return editor->isMsModeShown() && editor->delayMs.knob.isVisible(); },
         [&] { editor->mix.knob.setValue (0.9, juce::sendNotificationSync); }},
        // The first edit is in the undo history and the editor's timer has begun a new step.
        {"first edit recorded",
         [&] { return stored ("mix") > 0.89f && processor.undoManager.getNumActionsInCurrentTransaction() == 0; },
         [&] { editor->duck.knob.setValue (0.5, juce::sendNotificationSync); }},
        {"second edit recorded", [&] { return stored ("duck") > 0.49f; },
         [&]
         {
             editor->undoButton.onClick();
             mixAfterUndo = raw ("mix");
             duckAfterUndo = raw ("duck");

             // A click opens REPEAT's value box for typing, not MIX's.
             if (auto* box = valueBoxOf (editor->repeat.knob))
             {
                 clickOn (*box);
                 if (auto* typing = box->getCurrentTextEditor())
                 {
                     repeatBoxOpens = true;
                     typing->setText ("12");
                     box->hideEditor (false);
                 }
             }
             repeatAfterTyping = raw ("repeat");
             if (auto* box = valueBoxOf (editor->mix.knob))
             {
                 clickOn (*box);
                 mixBoxOpens = box->getCurrentTextEditor() != nullptr;
                 box->hideEditor (true);
             }
             // A click on the fader's readout lands on its value box, which opens for typing;
             // the fader does not move.
             if (auto* box = valueBoxOf (editor->outputGainFader))
             {
                 outputGainBefore = raw ("outputGain");
                 const auto centre = editor->getLocalPoint (box, box->getLocalBounds().getCentre());
                 auto* hit = editor->getComponentAt (centre);
                 faderReadoutIsItsBox = hit == box;
                 if (hit != nullptr)
                     clickOn (*hit);
                 faderBoxOpens = box->getCurrentTextEditor() != nullptr;
                 box->hideEditor (true);
                 outputGainAfterClick = raw ("outputGain");
             }
         }},
        {"meters showing the input", [&] { return editor->getMeterDisplay().meterDecibels[0] > -20.0f; },
         [&]
         {
             inputDecibels = editor->getMeterDisplay().meterDecibels[0];
             displayBpm = editor->getDisplayBpm();
             editor->setSize (1200, 700);
             menuAfterResize = editor->menuButton.getBounds();
             meterPaints.setBounds (editor->getWidth() - 228, editor->getHeight() - 186, 192, 176);
             paintsSeen = meterPaints.paints;
             paintsSteadySince = juce::Time::getMillisecondCounter();
             // Silence at the input, and KILL clears the repeats so the output falls silent too.
             silent = true;
             editor->killButton.onClick();
         }},
        // The meters are painted while they fall...
        {"meters repainted while falling", [&] { return meterPaints.paints > paintsSeen + 2; }, [&] {}},
        // ... and once they have settled at silence nothing asks for a repaint any more...
        {"repaints stop once the meters are steady", meterPaintsStopped,
         [&]
         {
             paintsSeen = meterPaints.paints;
             silent = false;
         }},
        // A signal brings the repaints back.
        {"repaints resume with a signal", [&] { return meterPaints.paints > paintsSeen + 2; }, [&] {}},
    };
    script.run (20000);

    audioRunning = false;
    audio.join();
    if (host.joinable())
        host.join();
    editor.reset();
    processor.releaseResources();

    ASSERT_EQ (script.stuckAt, nullptr) << "never got past: " << script.stuckAt;
    EXPECT_TRUE (windowHandle);
    EXPECT_EQ (peerBounds.getWidth(), 980);
    EXPECT_EQ (peerBounds.getHeight(), 640);
    EXPECT_NEAR (mixAfterUndo, 0.9f, 1e-6f);
    EXPECT_NEAR (duckAfterUndo, 0.0f, 1e-6f);
    EXPECT_TRUE (repeatBoxOpens);
    EXPECT_EQ (repeatAfterTyping, 12.0f);
    EXPECT_TRUE (mixBoxOpens); // every knob's value box takes a typed value
    EXPECT_TRUE (faderReadoutIsItsBox);
    EXPECT_TRUE (faderBoxOpens);
    EXPECT_EQ (outputGainAfterClick, outputGainBefore);
    EXPECT_NEAR (inputDecibels, -6.0f, 0.5f);
    EXPECT_DOUBLE_EQ (displayBpm, 96.0);
    EXPECT_EQ (menuAfterResize, juce::Rectangle<int> (1200 - 22 - 58, 22, 58, 28));
}
} // namespace
