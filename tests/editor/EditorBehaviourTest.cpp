/*
 * Drives the editor through the fixture's helpers (set, plain, click, choose, runSlowRefresh,
 * reportTempo) and checks that controls and parameters stay in step in both directions. It covers
 * linked knobs, toggle buttons, undo and redo resync, the timer's slow refresh and tempo readout,
 * and the effect of KILL and PANIC on processed audio. It also covers value-box formatting,
 * parsing and range limits, double-click defaults, palette settings, editor creation and the
 * missing-audio-device notice. Several case lists run in sequence on one editor, so later cases
 * rely on the values earlier ones left behind.
 */
#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{
using veltrane::test::EditorTest;

// Both knobs write and show the one "lowCut" parameter. sendNotificationSync makes the slider's
// listeners run inside setValue, so the parameter and the other knob have already moved before the
// next check.
TEST_F (EditorTest, LowCutAndLowGuardMoveTogether)
{
    editor->lowCut.knob.setValue (400.0, juce::sendNotificationSync);
    EXPECT_NEAR (plain ("lowCut"), 400.0f, 0.01f);
    EXPECT_NEAR (editor->lowGuard.knob.getValue(), 400.0, 0.01);

    editor->lowGuard.knob.setValue (90.0, juce::sendNotificationSync);
    EXPECT_NEAR (plain ("lowCut"), 90.0f, 0.01f);
    EXPECT_NEAR (editor->lowCut.knob.getValue(), 90.0, 0.01);
}

TEST_F (EditorTest, ControlsFollowParametersChangedElsewhere)
{
    // Parameters are set from outside the editor, and the checks follow at once with no timer tick
    // in between.
    set ("mix", 0.75f);
    set ("freeze", 1.0f);
    set ("stereoMode", 2.0f);
    set ("outputGain", -6.0f);
    EXPECT_NEAR (editor->mix.knob.getValue(), 0.75, 1e-6);
    EXPECT_TRUE (editor->freezeButton.getToggleState());
    // The selector is expected to show stereoMode choice 2 as item id 3.
    EXPECT_EQ (editor->stereoModeSelector.getSelectedId(), 3);
    EXPECT_NEAR (editor->outputGainFader.getValue(), -6.0, 1e-6);

    // Knobs show exactly the value the parameter holds, on skewed ranges too.
    EXPECT_EQ (editor->delayMs.knob.getValue(), 375.0);
    // Exact EXPECT_EQ on both the plain value and the knob means neither the parameter's
    // normalisation nor the slider's skew may round the value. 375 is the delay default that the
    // double-click test also checks.
    for (const auto& [id, knob, value] :
         {std::tuple{"delayMs", &editor->delayMs.knob, 250.0f}, std::tuple{"highCut", &editor->highCut.knob, 7200.0f},
          std::tuple{"lowCut", &editor->lowCut.knob, 180.0f}})
    {
        set (id, value);
        EXPECT_EQ (plain (id), value) << id;
        EXPECT_EQ (knob->getValue(), (double)value) << id;
    }
}

TEST_F (EditorTest, ButtonsWriteTheirParameters)
{
    // Each button must start at 0 for the first click to give 1. The second click proves that the
    // button toggles back rather than only setting.
    for (auto [button, id] : {std::pair{&editor->bypassButton, "bypass"},
                              {&editor->freezeButton, "freeze"},
                              {&editor->throwButton, "throw"}})
    {
        click (*button);
        EXPECT_EQ (plain (id), 1.0f) << id;
        click (*button);
        EXPECT_EQ (plain (id), 0.0f) << id;
    }
}

TEST_F (EditorTest, UndoAndRedoResyncTheTimeControls)
{
    // Writing the "value" property of the tempoSync node through the undo manager changes the
    // parameter behind the editor's back and gives undo and redo something to act on.
    // beginNewTransaction keeps this change apart from earlier ones.
    auto syncNode = processor.parameters.state.getChildWithProperty ("id", "tempoSync");
    ASSERT_TRUE (syncNode.isValid());
    processor.undoManager.beginNewTransaction();
    syncNode.setProperty ("value", 0.0f, &processor.undoManager);
    ASSERT_EQ (plain ("tempoSync"), 0.0f);
    EXPECT_FALSE (editor->isMsModeShown()); // not yet noticed: the slow refresh has not run

    // Undo restores tempoSync to 1, which matches what the editor already shows, so the note
    // controls stay visible.
    click (editor->undoButton);
    EXPECT_EQ (plain ("tempoSync"), 1.0f);
    EXPECT_FALSE (editor->isMsModeShown());
    EXPECT_TRUE (editor->noteSelector.isVisible());

    // Redo brings back 0, and the button click alone is enough for the editor to switch to the ms
    // knob without waiting for the slow refresh.
    click (editor->redoButton);
    EXPECT_EQ (plain ("tempoSync"), 0.0f);
    EXPECT_TRUE (editor->isMsModeShown());
    EXPECT_TRUE (editor->delayMs.knob.isVisible());

    // Nothing left to redo: no parameter changes, the controls are synced all the same.
    set ("noteDivision", 3.0f);
    // The XML snapshot of the whole state shows that a redo with an empty history leaves every
    // parameter alone.
    const auto before = processor.parameters.copyState().toXmlString();
    click (editor->redoButton);
    EXPECT_EQ (processor.parameters.copyState().toXmlString(), before);
    // tempoSync goes back to 1 with noteDivision at 3 while the editor still shows ms mode. The
    // empty redo must still switch back and show note item 2 with the triplet button on.
    set ("tempoSync", 1.0f);
    click (editor->redoButton);
    EXPECT_EQ (editor->noteSelector.getSelectedId(), 2);
    EXPECT_TRUE (editor->noteTripletButton.getToggleState());
}

TEST_F (EditorTest, TimerFollowsHostChangesWithinFifteenTicks)
{
    // Fifteen timer ticks make one slow refresh, which at the 66 ms interval checked in
    // EditorCreation comes to about one second. After fourteen ticks the change must still be
    // unnoticed, and the fifteenth must pick it up.
    set ("tempoSync", 0.0f);
    for (int tick = 0; tick < 14; ++tick)
        editor->timerCallback();
    EXPECT_FALSE (editor->isMsModeShown());
    editor->timerCallback();
    EXPECT_TRUE (editor->isMsModeShown());
    EXPECT_TRUE (editor->delayMs.knob.isVisible());

    set ("tempoSync", 1.0f);
    // Note division index 12 is expected to show as note item 5 with the triplet button lit.
    set ("noteDivision", 12.0f);
    runSlowRefresh();
    EXPECT_EQ (editor->noteSelector.getSelectedId(), 5);
    EXPECT_TRUE (editor->noteTripletButton.getToggleState());

    reportTempo (133.0);
    runSlowRefresh();
    EXPECT_DOUBLE_EQ (editor->getDisplayBpm(), 133.0);

    // A drift of 0.05 BPM or less is not worth a refresh; more is.
    reportTempo (133.04);
    runSlowRefresh();
    EXPECT_DOUBLE_EQ (editor->getDisplayBpm(), 133.0);
    reportTempo (133.2);
    runSlowRefresh();
    EXPECT_DOUBLE_EQ (editor->getDisplayBpm(), 133.2);
}

TEST_F (EditorTest, KillAndPanicBothSilenceTheRepeatsAtTheNextBlock)
{
    // An impulse, then silence: without a panic the repeats keep coming.
    auto tailEnergyAfter = [this] (juce::Button* panicButton)
    {
        // Each run prepares the processor at 48 kHz with 512-sample blocks and sets a free 20 ms
        // delay at full mix. That gives a repeat spacing of 960 samples, under two blocks.
        processor.prepareToPlay (48000.0, 512);
        set ("tempoSync", 0.0f);
        set ("delayMs", 20.0f);
        set ("mix", 1.0f);
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        // A single unit sample on both channels at the start of the first block is the only input;
        // every later block is cleared to silence.
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, 1.0f);
        processor.processBlock (buffer, midi);
        // Four silent blocks (2048 samples) let the repeats build up before the optional button
        // click.
        for (int i = 0; i < 4; ++i)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
        if (panicButton != nullptr)
            click (*panicButton);
        // Energy is the sum of squared samples over both channels in the next eight blocks (4096
        // samples per channel), so any repeat left after the click shows up.
        double energy = 0.0;
        for (int block = 0; block < 8; ++block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    energy += (double)buffer.getSample (c, i) * buffer.getSample (c, i);
        }
        processor.releaseResources();
        return energy;
    };
    // Without a click the tail must carry real energy, which is what makes the near-zero results
    // after KILL and PANIC meaningful.
    ASSERT_GT (tailEnergyAfter (nullptr), 1e-6);
    EXPECT_LT (tailEnergyAfter (&editor->killButton), 1e-12);
    EXPECT_LT (tailEnergyAfter (&editor->panicButton), 1e-12);
}

TEST_F (EditorTest, KnobsShowTheEditorsOwnValueTexts)
{
    struct Case
    {
        const char* id;
        juce::Slider* slider;
        float value;
        const char* text;
    };
    // Texts follow the display scale rather than the raw value: width 1.5 shows as "100.0",
    // epicEngine 0.5 as "50.0", and drive 0.125 as "12%".
    for (const auto& c :
         {Case{"mix", &editor->mix.knob, 0.333f, "33"}, Case{"drive", &editor->drive.knob, 0.125f, "12%"},
          Case{"epicEngine", &editor->epic.knob, 0.5f, "50.0"}, Case{"repeat", &editor->repeat.knob, 8.0f, "8x"},
          Case{"width", &editor->width.knob, 1.5f, "100.0"}, Case{"delayMs", &editor->delayMs.knob, 250.0f, "250 ms"},
          Case{"lowCut", &editor->lowGuard.knob, 180.0f, "180 Hz"},
          Case{"damping", &editor->damping.knob, 7200.0f, "7200 Hz"},
          Case{"outputGain", &editor->outputGainFader, -3.0f, "-3.0 dB"},
          Case{"tail", &editor->tail.knob, 0.25f, "25.0"}})
    {
        set (c.id, c.value);
        // Slider::getTextFromValue gives the text that the knob's value box shows for its current
        // value.
        EXPECT_EQ (c.slider->getTextFromValue (c.slider->getValue()), c.text) << c.id;
    }
}

TEST_F (EditorTest, EveryKnobAcceptsTypedValues)
{
    // Every listed knob must let its value box be edited, and the caption text names any knob that
    // fails.
    for (auto* knob :
         {&editor->drive, &editor->lowCut, &editor->highCut, &editor->bloom, &editor->density, &editor->smear,
          &editor->delayMs, &editor->epic, &editor->repeat, &editor->width, &editor->diffusion, &editor->lowGuard,
          &editor->damping, &editor->mix, &editor->tail, &editor->duck})
        EXPECT_TRUE (knob->knob.isTextBoxEditable()) << knob->caption.getText();
    EXPECT_EQ (editor->epic.knob.getTextBoxWidth(), 78);
    EXPECT_EQ (editor->repeat.knob.getTextBoxWidth(), 58);
    EXPECT_EQ (editor->mix.knob.getTextBoxWidth(), 72);
}

// The slider's value box: the one Label among its children.
juce::Label* valueBoxOf (juce::Slider& slider)
{
    // Returns the first Label child, or nullptr when the slider has no value box; callers assert
    // that it is non-null before using it.
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

TEST_F (EditorTest, TypingIntoAValueBoxSetsTheParameter)
{
    struct Case
    {
        juce::Slider* slider;
        const char* id;
        const char* typed;
        float expected;
    };
    // Texts as the value boxes show them, read by each parameter's own parser; a text without a
    // number leaves the value as it was.
    for (const auto& c : {Case{&editor->repeat.knob, "repeat", "12", 12.0f},
                          Case{&editor->epic.knob, "epicEngine", "25", 0.25f},
                          Case{&editor->delayMs.knob, "delayMs", "250 ms", 250.0f},
                          Case{&editor->mix.knob, "mix", "40%", 0.4f},
                          Case{&editor->drive.knob, "drive", "12%", 0.12f},
                          Case{&editor->lowCut.knob, "lowCut", "180 Hz", 180.0f},
                          Case{&editor->damping.knob, "damping", "7200 Hz", 7200.0f},
                          Case{&editor->mix.knob, "mix", "loud", 0.4f},
                          Case{&editor->delayMs.knob, "delayMs", "", 250.0f},
                          Case{&editor->delayMs.knob, "delayMs", "1.5 s", 1500.0f},
                          Case{&editor->delayMs.knob, "delayMs", "80ms", 80.0f},
                          Case{&editor->delayMs.knob, "delayMs", "2 kHz", 80.0f}, // no time: left as it was
                          Case{&editor->highCut.knob, "highCut", "2 kHz", 2000.0f},
                          Case{&editor->highCut.knob, "highCut", "9.5k", 9500.0f},
                          Case{&editor->lowCut.knob, "lowCut", "800 Hz", 800.0f},
                          Case{&editor->mix.knob, "mix", "35", 0.35f},
                          Case{&editor->width.knob, "width", "100%", 1.5f},
                          Case{&editor->repeat.knob, "repeat", "6x", 6.0f},
                          Case{&editor->repeat.knob, "repeat", "many", 6.0f},
                          Case{&editor->outputGainFader, "outputGain", "-3 dB", -3.0f},
                          Case{&editor->outputGainFader, "outputGain", "+6dB", 6.0f}})
    {
        // Cases run in order on the same editor, so a case whose text is refused expects the value
        // the previous case left. "loud" keeps 0.4 from "40%", "" keeps 250, "2 kHz" on delayMs
        // keeps 80 from "80ms", and "many" keeps 6 from "6x". Reordering the list breaks these
        // expectations.
        auto* box = valueBoxOf (*c.slider);
        ASSERT_NE (box, nullptr) << c.id;
        EXPECT_TRUE (box->isEditableOnSingleClick()) << c.id;
        // showEditor opens the text editor, and hideEditor (false) closes it without discarding
        // the typed text, which hands that text to the slider.
        box->showEditor(); // what a click on an editable box does
        auto* typing = box->getCurrentTextEditor();
        ASSERT_NE (typing, nullptr) << c.id;
        typing->setText (c.typed);
        box->hideEditor (false);
        // Typed texts are read on the display scale and in their units: "25" on EPIC gives 0.25,
        // "100%" on WIDTH gives 1.5, "1.5 s" gives 1500 ms and "9.5k" gives 9500 Hz.
        EXPECT_NEAR (plain (c.id), c.expected, 1e-5f) << c.id << " typed " << c.typed;
    }
}

// A value past the range is held to it, and the box then shows what was applied.
TEST_F (EditorTest, ATypedValueOutOfRangeIsLimitedAndTheBoxShowsIt)
{
    struct Case
    {
        juce::Slider* slider;
        const char* id;
        const char* typed;
        float applied;
        const char* shown;
    };
    for (const auto& c : {Case{&editor->delayMs.knob, "delayMs", "9000", 8000.0f, "8000 ms"},
                          Case{&editor->delayMs.knob, "delayMs", "10 s", 8000.0f, "8000 ms"},
                          Case{&editor->mix.knob, "mix", "140%", 1.0f, "100"},
                          Case{&editor->highCut.knob, "highCut", "50k", 20000.0f, "20000 Hz"},
                          Case{&editor->repeat.knob, "repeat", "40x", 32.0f, "32x"},
                          Case{&editor->outputGainFader, "outputGain", "-60 dB", -24.0f, "-24.0 dB"}})
    {
        // Limits traced: "9000" and "10 s" (10000 ms) both land on the 8000 ms top, "50k" (50000
        // Hz) meets a 20000 Hz top, and "-60 dB" stops at -24. The box must then show the limited
        // value, not the typed one.
        auto* box = valueBoxOf (*c.slider);
        ASSERT_NE (box, nullptr) << c.id;
        box->showEditor();
        ASSERT_NE (box->getCurrentTextEditor(), nullptr) << c.id;
        box->getCurrentTextEditor()->setText (c.typed);
        box->hideEditor (false);
        EXPECT_FLOAT_EQ (plain (c.id), c.applied) << c.id << " typed " << c.typed;
        // Reading the box text after hideEditor checks that the box was refreshed from the applied
        // value.
        EXPECT_EQ (box->getText(), c.shown) << c.id << " typed " << c.typed;
    }
}

TEST_F (EditorTest, DoubleClickReturnsKnobsToTheirDefaults)
{
    struct Case
    {
        juce::Slider* slider;
        double defaultValue;
    };
    // The mix default is written as (double)0.4f because the float default widened to double is
    // not exactly 0.4, and the comparison below is exact.
    for (const auto& c :
         {Case{&editor->mix.knob, (double)0.4f}, Case{&editor->delayMs.knob, 375.0}, Case{&editor->lowCut.knob, 20.0},
          Case{&editor->repeat.knob, 8.0}, Case{&editor->outputGainFader, 0.0}})
    {
        EXPECT_TRUE (c.slider->isDoubleClickReturnEnabled());
        EXPECT_EQ (c.slider->getDoubleClickReturnValue(), c.defaultValue);
    }
}

TEST_F (EditorTest, ControlsUseThePaletteColours)
{
    // Colour comparison is exact, alpha included.
    EXPECT_EQ (editor->killButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF1A0409));
    EXPECT_EQ (editor->killButton.findColour (juce::TextButton::textColourOffId), juce::Colour (0xFFFFD2DA));
    EXPECT_EQ (editor->throwButton.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0x574AA4FF));
    EXPECT_EQ (editor->noteSelector.findColour (juce::ComboBox::textColourId), juce::Colour (0xFF97D6FF));
    EXPECT_EQ (editor->stereoModeSelector.getJustificationType().getFlags(), juce::Justification::centred);
    // getItemText takes a zero-based index, not an item id.
    EXPECT_EQ (editor->delayTypeSelector.getItemText (3), "Gravity Bloom");
    EXPECT_EQ (editor->mix.caption.getText(), "MIX");
    EXPECT_EQ (editor->lowGuard.caption.getText(), "LOW GUARD");
    EXPECT_TRUE (editor->bypassButton.getClickingTogglesState());
    // KILL is momentary: unlike BYPASS, clicking it does not latch it.
    EXPECT_FALSE (editor->killButton.getClickingTogglesState());
}
} // namespace

namespace
{
// Builds its own processor instead of using the fixture, so the editor's whole lifetime is under
// the test's control. The GUI initialiser must exist before any component is made.
TEST (EditorCreation, TheProcessorCreatesTheEditorEachTimeTheHostOpensIt)
{
    juce::ScopedJuceInitialiser_GUI gui;
    veltrane::VeltraneAudioProcessor processor;
    ASSERT_TRUE (processor.hasEditor());
    // Two openings check that the processor builds a fresh editor after the previous one was
    // deleted, and that getActiveEditor is cleared when that happens.
    for (int opening = 0; opening < 2; ++opening)
    {
        // The unique_ptr takes ownership of the editor that createEditorIfNeeded returns, so reset
        // () deletes it.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (dynamic_cast<veltrane::VeltraneAudioProcessorEditor*> (editor.get()), nullptr);
        EXPECT_EQ (processor.getActiveEditor(), editor.get());
        EXPECT_EQ (editor->getWidth(), 980);
        EXPECT_EQ (editor->getHeight(), 640);
        EXPECT_TRUE (editor->isOpaque());
        EXPECT_TRUE (static_cast<veltrane::VeltraneAudioProcessorEditor&> (*editor).isTimerRunning());
        // The timer must already be running, at 66 ms, as soon as the editor exists.
        EXPECT_EQ (static_cast<veltrane::VeltraneAudioProcessorEditor&> (*editor).getTimerInterval(), 66);
        editor.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
    }
}
} // namespace

TEST_F (EditorTest, StandaloneWithoutAnAudioDeviceSaysSoAndWhereToChooseOne)
{
    // Inside a host (as here) there is no device of the plug-in's own to miss.
    runSlowRefresh();
    EXPECT_FALSE (editor->audioDeviceNotice.isVisible());

    bool missing = true;
    // The hook captures missing by reference, so changing the local changes what the next slow
    // refresh reads.
    editor->audioDeviceMissing = [&missing] { return missing; };
    runSlowRefresh();
    ASSERT_TRUE (editor->audioDeviceNotice.isVisible());
    EXPECT_TRUE (editor->audioDeviceNotice.getText().contains ("No audio device"));
    EXPECT_TRUE (editor->audioDeviceNotice.getText().contains ("Options > Audio/MIDI Settings"));
    // The notice must fit without covering the menu button or the engine switch.
    EXPECT_FALSE (editor->audioDeviceNotice.getBounds().intersects (editor->menuButton.getBounds()));
    EXPECT_FALSE (editor->audioDeviceNotice.getBounds().intersects (editor->feedbackEngineSwitch.getBounds()));

    missing = false; // the user chose a device
    runSlowRefresh();
    EXPECT_FALSE (editor->audioDeviceNotice.isVisible());
}

// The editor's UNDO and REDO buttons name the preset whose values they bring back.
TEST_F (EditorTest, UndoAndRedoButtonsNameThePresetThatPlays)
{
    // Sets up two user presets with distinct mix and delay type. refreshBankSelector is needed so
    // that the bank selector offers the user bank before it is chosen.
    auto& store = *editor->presetStore;
    store.userPresets = {veltrane::PresetRecord{"Dub", 1, {}}, veltrane::PresetRecord{"Bounce", 2, {}}};
    store.userPresets[0].params.mix = 0.3f;
    store.userPresets[0].params.delayType = 1;
    store.userPresets[1].params.mix = 0.6f;
    store.userPresets[1].params.delayType = 2;
    store.refreshBankSelector();
    choose (editor->bankSelector, veltrane::PresetStore::userBankId);
    for (const int id : {1, 2})
    {
        editor->timerCallback(); // each user action is its own undo step
        choose (editor->presetSelector, id);
    }
    EXPECT_EQ (editor->presetSelector.getText(), "Bounce");
    // This tick ends the second choice's step, so the undo goes back exactly one preset.
    editor->timerCallback();
    click (editor->undoButton);
    EXPECT_EQ (plain ("mix"), 0.3f);
    // Undo brings back Dub's mix of 0.3 and the selector name follows; redo then brings back
    // Bounce's 0.6.
    EXPECT_EQ (editor->presetSelector.getText(), "Dub");
    click (editor->redoButton);
    EXPECT_EQ (plain ("mix"), 0.6f);
    EXPECT_EQ (editor->presetSelector.getText(), "Bounce");
}
