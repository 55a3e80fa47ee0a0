/*
 * Checks how the editor's time and delay type controls read and write parameters. Note division is
 * picked with a base selector plus dot and triplet buttons, and switching between tempo sync and
 * milliseconds converts the musical time at the host tempo. Choosing a delay type also sets stereo
 * mode and feedback engine, while opening the editor and undo keep values already restored. Tempo
 * is taken from what the last processed block published and shown limited and rounded. Most tests
 * first set parameters and then call syncEditorFromParameters, since the controls only show
 * parameter changes after that call.
 */
#include "editor/NoteDivisions.h"
#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using veltrane::test::EditorTest;

TEST_F (EditorTest, NoteSelectorWithModifiersWritesTheDivision)
{
    set ("noteDivision", 7.0f); // "1/8"
    editor->syncEditorFromParameters();
    // Selector IDs count base notes from 1; the 1/8 note has ID 4.
    ASSERT_EQ (editor->noteSelector.getSelectedId(), 4);
    ASSERT_FALSE (editor->noteDotButton.getToggleState());

    click (editor->noteDotButton);
    // Divisions store each base note with its plain, dotted and triplet forms: 1/8 is 7, 1/8D is 8
    // and 1/8T is 9.
    EXPECT_EQ (plain ("noteDivision"), 8.0f); // 1/8D

    click (editor->noteTripletButton);
    // Dot and triplet exclude each other; choosing one clears the other.
    EXPECT_FALSE (editor->noteDotButton.getToggleState());
    EXPECT_TRUE (editor->noteTripletButton.getToggleState());
    EXPECT_EQ (plain ("noteDivision"), 9.0f); // 1/8T

    click (editor->noteTripletButton);
    EXPECT_EQ (plain ("noteDivision"), 7.0f); // 1/8

    struct Case
    {
        int selectorId;
        bool dot, triplet;
        float division;
    };
    // Selector ID 1 (1/1) gives 0, 14 and 15, and ID 6 (1/32) gives 16 dotted and 17 triplet. The
    // dotted and triplet forms of the longest and shortest notes are not adjacent to the plain
    // ones.
    for (const auto& c :
         {Case{1, false, false, 0}, Case{1, true, false, 14}, Case{1, false, true, 15}, Case{2, true, false, 2},
          Case{3, false, true, 6}, Case{5, false, false, 10}, Case{6, true, false, 16}, Case{6, false, true, 17}})
    {
        editor->noteSelector.setSelectedId (c.selectorId, juce::dontSendNotification);
        editor->noteDotButton.setToggleState (c.dot, juce::dontSendNotification);
        editor->noteTripletButton.setToggleState (c.triplet, juce::dontSendNotification);
        // Applied directly because the controls were set without notifications.
        editor->applyNoteSelection();
        EXPECT_EQ (plain ("noteDivision"), c.division) << c.selectorId << " " << c.dot << c.triplet;
    }
}

TEST_F (EditorTest, SelectorShowsEveryDivisionWithItsModifier)
{
    for (int division = 0; division < 18; ++division)
    {
        set ("noteDivision", (float)division);
        editor->syncEditorFromParameters();
        const int id = editor->noteSelector.getSelectedId();
        ASSERT_GE (id, 1);
        // The selector ID indexes the base division table from 1. Whichever modifier is lit must
        // pick the division that was set.
        const auto& row = veltrane::notes::baseDivisions[(size_t)id - 1];
        const bool dot = editor->noteDotButton.getToggleState();
        const bool tri = editor->noteTripletButton.getToggleState();
        EXPECT_EQ (dot ? row.dotted : (tri ? row.triplet : row.plain), division);
        EXPECT_FALSE (dot && tri);
    }
    set ("noteDivision", 14.0f);
    editor->syncEditorFromParameters();
    EXPECT_EQ (editor->noteSelector.getText(), "1/1");
    EXPECT_TRUE (editor->noteDotButton.getToggleState());
    set ("noteDivision", 17.0f);
    editor->syncEditorFromParameters();
    EXPECT_EQ (editor->noteSelector.getText(), "1/32");
    EXPECT_TRUE (editor->noteTripletButton.getToggleState());
}

TEST_F (EditorTest, LeavingSyncKeepsTheMusicalTime)
{
    struct Case
    {
        double bpm;
        float division, expectedMs;
    };
    // Milliseconds are the note length at the host tempo, clamped to 8000. 1/8D at 120 BPM is 0.75
    // × 500 = 375 ms. At 300 BPM a 1/32T is 200 / 8 × 2/3 ≈ 16.67 ms, and 1000 BPM is read as 300,
    // so a quarter is 200 ms.
    for (const auto& c :
         {Case{120.0, 8, 375.0f},                                                         // 1/8D
          Case{20.0, 14, 8000.0f},                                                        // 1/1D would be 18000 ms
          Case{90.0, 4, 666.6667f}, Case{300.0, 17, 16.66667f}, Case{1000.0, 4, 200.0f}}) // tempo limited to 300 BPM
    {
        // A block is processed first so the editor has a tempo to convert with.
        reportTempo (c.bpm);
        set ("tempoSync", 1.0f);
        set ("noteDivision", c.division);
        editor->syncEditorFromParameters();
        ASSERT_TRUE (editor->timeModeSwitch.getToggleState());

        click (editor->timeModeSwitch);
        EXPECT_EQ (plain ("tempoSync"), 0.0f);
        EXPECT_NEAR (plain ("delayMs"), c.expectedMs, 0.01f) << c.bpm << " BPM, division " << c.division;
        EXPECT_TRUE (editor->isMsModeShown());
    }
}

TEST_F (EditorTest, NoteLongerThanTheLinesIsNotedBesideTheSelector)
{
    struct Case
    {
        double bpm;
        float division;
        bool sync, noted;
    };
    // The note appears only for lengths strictly over 8 s: 1/1 at 30 BPM is exactly 8 s and is not
    // noted. Free time never shows it.
    for (const auto& c : {Case{30.0, 14, true, true},    // 1/1D: 12 s
                          Case{30.0, 0, true, false},    // 1/1: exactly 8 s
                          Case{20.0, 2, true, true},     // 1/2D: 9 s
                          Case{120.0, 14, true, false},  // 3 s
                          Case{30.0, 14, false, false}}) // free time
    {
        reportTempo (c.bpm);
        set ("tempoSync", c.sync ? 1.0f : 0.0f);
        set ("noteDivision", c.division);
        editor->syncEditorFromParameters();
        EXPECT_EQ (editor->noteLengthNote.isVisible(), c.noted) << c.bpm << " BPM, division " << c.division;
        // The note is a direct child of the editor, placed just below the selector and overlapping
        // it horizontally.
        EXPECT_EQ (editor->noteLengthNote.getParentComponent(), editor.get());
        const auto note = editor->noteLengthNote.getBounds();
        const auto selector = editor->noteSelector.getBounds();
        EXPECT_EQ (note.getY(), selector.getBottom()) << "right below the selector";
        EXPECT_TRUE (note.getHorizontalRange().intersects (selector.getHorizontalRange()));
    }
}

TEST_F (EditorTest, ReturningToSyncLeavesDivisionAndTimeAlone)
{
    set ("tempoSync", 0.0f);
    set ("noteDivision", 11.0f);
    set ("delayMs", 1234.0f);
    editor->syncEditorFromParameters();

    // Entering sync writes only the mode. The stored division and milliseconds stay for later.
    click (editor->timeModeSwitch);
    EXPECT_EQ (plain ("tempoSync"), 1.0f);
    EXPECT_EQ (plain ("noteDivision"), 11.0f);
    EXPECT_NEAR (plain ("delayMs"), 1234.0f, 0.01f);
}

TEST_F (EditorTest, TimeModeDecidesWhichTimeControlsAreVisible)
{
    for (const bool sync : {false, true})
    {
        set ("tempoSync", sync ? 1.0f : 0.0f);
        editor->syncEditorFromParameters();
        EXPECT_EQ (editor->noteSelector.isVisible(), sync);
        EXPECT_EQ (editor->noteDotButton.isVisible(), sync);
        EXPECT_EQ (editor->noteTripletButton.isVisible(), sync);
        EXPECT_EQ (editor->delayMs.knob.isVisible(), !sync);
        EXPECT_EQ (editor->delayMs.caption.isVisible(), !sync);
        EXPECT_EQ (editor->timeModeSwitch.getToggleState(), sync);
        // The dot button stays enabled in both modes, even while hidden.
        EXPECT_TRUE (editor->noteDotButton.isEnabled());
    }
}

TEST_F (EditorTest, DelayTypeBringsItsStereoModeAndEngineSwitch)
{
    struct Case
    {
        int itemId;
        float delayType, stereoMode, feedbackEngine;
        const char* switchText;
    };
    // Selector item IDs are delay type plus 1, and stereo mode selector IDs are mode plus 1. Each
    // type brings its own stereo mode and engine setting.
    for (const auto& c : {Case{2, 1, 2, 0, "OFF"}, // Razo Zuvo: PING
                          Case{3, 2, 1, 1, "ON"},  // Diffusion Cloud: CROSS
                          Case{4, 3, 1, 1, "ON"},  // Gravity Bloom: CROSS
                          Case{1, 0, 0, 0, "OFF"}})
    {
        choose (editor->delayTypeSelector, c.itemId);
        EXPECT_EQ (plain ("delayType"), c.delayType) << c.itemId;
        EXPECT_EQ (plain ("stereoMode"), c.stereoMode) << c.itemId;
        EXPECT_EQ (plain ("feedbackEngine"), c.feedbackEngine) << c.itemId;
        EXPECT_EQ (editor->stereoModeSelector.getSelectedId(), (int)c.stereoMode + 1);
        EXPECT_EQ (editor->feedbackEngineSwitch.getButtonText(), c.switchText);
    }
}

TEST_F (EditorTest, OpeningTheEditorKeepsTheRestoredStereoModeAndEngine)
{
    editor.reset();
    // The three values are written with no editor open, as a restored state would be. Delay type 2
    // would otherwise bring stereo mode 1 and engine 1.
    set ("delayType", 2.0f);
    set ("stereoMode", 0.0f);
    set ("feedbackEngine", 0.0f);
    openEditor();
    EXPECT_EQ (editor->delayTypeSelector.getSelectedId(), 3);
    EXPECT_EQ (plain ("stereoMode"), 0.0f);
    EXPECT_EQ (plain ("feedbackEngine"), 0.0f);
}

TEST_F (EditorTest, EngineSwitchTogglesOnlyTheEngine)
{
    choose (editor->delayTypeSelector, 2);
    click (editor->feedbackEngineSwitch);
    EXPECT_EQ (plain ("feedbackEngine"), 1.0f);
    EXPECT_EQ (plain ("delayType"), 1.0f);
    // The switch text is refreshed by the timer, so it is checked only after a tick.
    editor->timerCallback();
    EXPECT_EQ (editor->feedbackEngineSwitch.getButtonText(), "ON");
    click (editor->feedbackEngineSwitch);
    editor->timerCallback();
    EXPECT_EQ (plain ("feedbackEngine"), 0.0f);
    EXPECT_EQ (editor->feedbackEngineSwitch.getButtonText(), "OFF");
    // The knobs of both engine panels stay usable either way.
    EXPECT_TRUE (editor->bloom.knob.isVisible() && editor->bloom.knob.isEnabled());
    EXPECT_TRUE (editor->killButton.isVisible() && editor->killButton.isEnabled());
}

TEST_F (EditorTest, ParameterWritesAreSnappedGesturesAndUnknownIdsDoNothing)
{
    // Writes are snapped to the parameter's range and steps: 4.4 becomes 4, 20000 ms becomes 8000,
    // and 12.6 repeats become 13.
    editor->setParameterAsGesture ("noteDivision", 4.4f);
    EXPECT_EQ (plain ("noteDivision"), 4.0f);
    editor->setParameterAsGesture ("delayMs", 20000.0f);
    EXPECT_EQ (plain ("delayMs"), 8000.0f);
    editor->setParameterAsGesture ("repeat", 12.6f);
    EXPECT_EQ (plain ("repeat"), 13.0f);

    // Comparing the whole state as XML shows that an unknown ID and a NaN value change nothing at
    // all.
    const auto before = processor.parameters.copyState().toXmlString();
    editor->setParameterAsGesture ("noSuchParameter", 1.0f);
    editor->setParameterAsGesture ("mix", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (processor.parameters.copyState().toXmlString(), before);
}

TEST_F (EditorTest, HostTempoIsLimitedAndNonFiniteReadsAs120)
{
    struct Case
    {
        std::optional<double> reported;
        double shown;
    };
    // Tempo is held between 20 and 300 BPM. No tempo, NaN and infinity read as 120.
    for (const auto& c :
         {Case{std::nullopt, 120.0}, Case{std::numeric_limits<double>::quiet_NaN(), 120.0},
          Case{std::numeric_limits<double>::infinity(), 120.0}, Case{5.0, 20.0}, Case{999.0, 300.0}, Case{97.5, 97.5}})
    {
        reportTempo (c.reported);
        EXPECT_DOUBLE_EQ (editor->readHostBpm(), c.shown);
    }
}

TEST_F (EditorTest, TheEditorShowsTheTempoOfTheLastProcessedBlock)
{
    EXPECT_DOUBLE_EQ (editor->readHostBpm(), 120.0); // nothing processed yet
    reportTempo (97.5);
    // Changing the play head alone changes nothing the editor reads.
    playHead.bpm = 150.0; // not read until the next block
    EXPECT_DOUBLE_EQ (editor->readHostBpm(), 97.5);
    reportTempo (150.0);
    EXPECT_DOUBLE_EQ (editor->readHostBpm(), 150.0);
}

TEST_F (EditorTest, TempoTextRoundsHalvesToEven)
{
    struct Case
    {
        double bpm;
        float sync;
        const char* text;
    };
    // Halves round to the nearest even number: 120.5 shows 120 and 121.5 shows 122. The suffix
    // says GRID in sync and MS in free time.
    for (const auto& c : {Case{120.5, 1, "120 BPM GRID"}, Case{120.5, 0, "120 BPM MS"}, Case{121.5, 1, "122 BPM GRID"},
                          Case{99.4, 0, "99 BPM MS"}})
    {
        reportTempo (c.bpm);
        set ("tempoSync", c.sync);
        editor->syncEditorFromParameters();
        EXPECT_EQ (editor->getTempoText(), c.text);
    }
}
} // namespace

namespace
{
using veltrane::test::EditorTest;

TEST_F (EditorTest, UndoOfADelayTypeChangeRestoresTheUsersStereoMode)
{
    auto node = [this] (const char* id) { return processor.parameters.state.getChildWithProperty ("id", id); };
    // Written on the tree with no undo manager, so this value is not an undoable step of its own.
    node ("stereoMode").setProperty ("value", 2.0f, nullptr); // Ceruvan Sync with PING, set by hand
    ASSERT_EQ (plain ("stereoMode"), 2.0f);

    // The selector's change as the parameter tree records it: one step with all three values.
    processor.undoManager.beginNewTransaction();
    // The selector's writes are not recorded by the undo manager here. The loop below records the
    // three values into the same transaction, so a single undo reverts them together.
    choose (editor->delayTypeSelector, 3);
    for (const char* id : {"delayType", "stereoMode", "feedbackEngine"})
        node (id).setProperty ("value", plain (id), &processor.undoManager);
    ASSERT_EQ (plain ("stereoMode"), 1.0f);

    // Undo must bring back the hand-set PING stereo mode, not the delay type's default.
    click (editor->undoButton);
    EXPECT_EQ (plain ("delayType"), 0.0f);
    EXPECT_EQ (plain ("stereoMode"), 2.0f);
    EXPECT_EQ (plain ("feedbackEngine"), 0.0f);
    EXPECT_EQ (editor->delayTypeSelector.getSelectedId(), 1);

    click (editor->redoButton);
    EXPECT_EQ (plain ("delayType"), 2.0f);
    EXPECT_EQ (plain ("stereoMode"), 1.0f);
    EXPECT_EQ (plain ("feedbackEngine"), 1.0f);
    // A tick is needed before the engine switch shows the redone value.
    editor->timerCallback();
    EXPECT_EQ (editor->feedbackEngineSwitch.getButtonText(), "ON");
}
} // namespace
