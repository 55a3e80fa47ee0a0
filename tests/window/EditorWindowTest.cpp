// Opens the editor as a top-level window on the X display given by DISPLAY and drives it
// through the real message loop: the 66 ms timer, attachments updated from another thread,
// meters fed by an audio thread, undo steps and a resize.

#include "editor/VeltraneAudioProcessorEditor.h"
#include "processor/VeltraneAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// A plain left click in the middle of a component on the desktop.
void clickOn (juce::Component& target)
{
    const auto centre = target.getLocalBounds ().getCentre ().toFloat ();
    const auto now = juce::Time::getCurrentTime ();
    const juce::MouseEvent event (juce::Desktop::getInstance ().getMainMouseSource (), centre,
                                  juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target,
                                  &target, now, centre, now, 1, false);
    target.mouseDown (event);
    target.mouseUp (event);
}

juce::Label* valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren ())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

class FixedTempo : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition () const override
    {
        PositionInfo info;
        info.setBpm (96.0);
        return info;
    }
};

struct Observations
{
    bool hasPeer = false, showing = false, windowHandle = false;
    juce::Rectangle<int> peerBounds;
    bool msModeShownAfterHostChange = false, msKnobVisible = false;
    float inputDecibels = -80.0f;
    double displayBpm = 0.0;
    juce::Rectangle<int> menuAfterResize;
    float mixAfterUndo = 0.0f, duckAfterUndo = 0.0f;
    bool repeatBoxOpens = false, mixBoxOpens = true;
    float repeatAfterTyping = 0.0f;
};

TEST (EditorWindow, LivesInARealWindowAndFollowsTheHost)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty ())
        GTEST_SKIP () << "needs an X display";

    juce::ScopedJuceInitialiser_GUI gui;
    FixedTempo tempo;
    VeltraneAudioProcessor processor;
    processor.setPlayHead (&tempo);
    processor.prepareToPlay (48000.0, 256);
    auto editor = std::make_unique<VeltraneAudioProcessorEditor> (processor);

    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
    editor->setVisible (true);

    std::atomic<bool> audioRunning{true};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (audioRunning)
            {
                for (int i = 0; i < 256; ++i)
                    for (int c = 0; c < 2; ++c)
                        buffer.setSample (c, i, 0.5f * std::sin ((float)i * 0.2f));
                processor.processBlock (buffer, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        });

    Observations seen;
    std::thread host;
    juce::Timer::callAfterDelay (300,
                                 [&]
                                 {
                                     if (auto* peer = editor->getPeer ())
                                     {
                                         seen.hasPeer = true;
                                         seen.peerBounds = peer->getBounds ();
                                         seen.windowHandle = peer->getNativeHandle () != nullptr;
                                     }
                                     seen.showing = editor->isShowing ();
                                     // Host automation arrives on a thread of the host's.
                                     host = std::thread ([&] { processor.setParameterValue ("tempoSync", 0.0f); });
                                     editor->mix.knob.setValue (0.9, juce::sendNotificationSync);
                                 });
    // Two edits far enough apart to be two undo steps; UNDO takes back only the second.
    juce::Timer::callAfterDelay (700, [&] { editor->duck.knob.setValue (0.5, juce::sendNotificationSync); });
    juce::Timer::callAfterDelay (1100,
                                 [&]
                                 {
                                     editor->undoButton.onClick ();
                                     seen.mixAfterUndo = editor->mix.knob.getValue ();
                                     seen.duckAfterUndo = editor->duck.knob.getValue ();

                                     // A click opens REPEAT's value box for typing, not MIX's.
                                     if (auto* box = valueBoxOf (editor->repeat.knob))
                                     {
                                         clickOn (*box);
                                         if (auto* typing = box->getCurrentTextEditor ())
                                         {
                                             seen.repeatBoxOpens = true;
                                             typing->setText ("12");
                                             box->hideEditor (false);
                                         }
                                     }
                                     seen.repeatAfterTyping =
                                         processor.parameters.getRawParameterValue ("repeat")->load ();
                                     if (auto* box = valueBoxOf (editor->mix.knob))
                                     {
                                         clickOn (*box);
                                         seen.mixBoxOpens = box->getCurrentTextEditor () != nullptr;
                                     }
                                 });
    juce::Timer::callAfterDelay (1700,
                                 [&]
                                 {
                                     seen.msModeShownAfterHostChange = editor->isMsModeShown ();
                                     seen.msKnobVisible = editor->delayMs.knob.isVisible ();
                                     seen.inputDecibels = editor->getMeterDisplay ().meterDecibels[0];
                                     seen.displayBpm = editor->getDisplayBpm ();
                                     editor->setSize (1200, 700);
                                 });
    juce::Timer::callAfterDelay (2000,
                                 [&]
                                 {
                                     seen.menuAfterResize = editor->menuButton.getBounds ();
                                     juce::MessageManager::getInstance ()->stopDispatchLoop ();
                                 });
    juce::MessageManager::getInstance ()->runDispatchLoop ();

    audioRunning = false;
    audio.join ();
    if (host.joinable ())
        host.join ();
    editor.reset ();
    processor.releaseResources ();

    EXPECT_TRUE (seen.hasPeer);
    EXPECT_TRUE (seen.showing);
    EXPECT_TRUE (seen.windowHandle);
    EXPECT_EQ (seen.peerBounds.getWidth (), 980);
    EXPECT_EQ (seen.peerBounds.getHeight (), 640);
    EXPECT_TRUE (seen.msModeShownAfterHostChange);
    EXPECT_TRUE (seen.msKnobVisible);
    EXPECT_NEAR (seen.inputDecibels, -6.0f, 0.5f);
    EXPECT_DOUBLE_EQ (seen.displayBpm, 96.0);
    EXPECT_NEAR (seen.mixAfterUndo, 0.9f, 1e-6f);
    EXPECT_NEAR (seen.duckAfterUndo, 0.0f, 1e-6f);
    EXPECT_TRUE (seen.repeatBoxOpens);
    EXPECT_EQ (seen.repeatAfterTyping, 12.0f);
    EXPECT_FALSE (seen.mixBoxOpens);
    EXPECT_EQ (seen.menuAfterResize, juce::Rectangle<int> (1200 - 22 - 58, 22, 58, 28));
}
} // namespace
