// The time block's controls, the feedback-engine switch and the delay-type side effects.
// None of these controls has a parameter attachment for the values it writes: they write
// through setParameterAsGesture and follow the parameters in syncEditorFromParameters.

#include "editor/NoteDivisions.h"
#include "editor/VeltraneAudioProcessorEditor.h"
#include "engine/controls/DelayTime.h"
#include "processor/ParameterIds.h"
#include "processor/VeltraneAudioProcessor.h"

#include <algorithm>

namespace veltrane
{
using param::id;

// Rebuilds the time block from the parameters. It reads the tempo, sync and division, sets the
// switch, selector and boxes without notifications, and shows only the sync controls or only the
// ms controls. It then lays the editor out and repaints.
void VeltraneAudioProcessorEditor::syncEditorFromParameters()
{
    displayBpm = readHostBpm();
    const bool sync = readTempoSync();
    // The division is stored as a float; rounding and then clamping turns any stored value into an
    // index in 0..17.
    const int division = notes::limitDivision (juce::roundToInt (readRaw (id ("noteDivision"))));

    const bool wasUpdating = updatingTempoControls;
    // While the flag is set, applyNoteSelection returns at once, so setting the selector and boxes
    // below writes nothing back. The saved value is restored at the end, keeping a flag that a
    // caller set.
    updatingTempoControls = true;

    timeModeSwitch.setToggleState (sync, juce::dontSendNotification);
    noteSelector.setSelectedId (notes::selectorIdForDivision (division), juce::dontSendNotification);
    // The modifier boxes are ticked only in sync mode.
    noteDotButton.setToggleState (sync && notes::isDotted (division), juce::dontSendNotification);
    noteTripletButton.setToggleState (sync && notes::isTriplet (division), juce::dontSendNotification);
    msModeShown = !sync;

    for (auto* syncControl : std::initializer_list<juce::Component*>{&noteSelector, &noteDotButton, &noteTripletButton})
        syncControl->setVisible (sync);
    noteDotButton.setEnabled (true);
    noteTripletButton.setEnabled (true);
    delayMs.knob.setVisible (!sync);
    delayMs.caption.setVisible (!sync);
    // The note's length in seconds is computed at a tempo clamped to 20..300 bpm. For example, 4
    // beats at 30 bpm last 60 / 30 × 4 = 8 s.
    const bool noteTooLong =
        sync && 60.0 / std::clamp (displayBpm, 20.0, 300.0) * engine::noteDivisionBeats (division) >
                    engine::longestDelaySeconds;
    noteLengthNote.setVisible (noteTooLong);

    lastTempoSync = sync;
    lastNoteDivision = division;

    // resized runs so that the layout follows the controls' new visibility.
    resized();
    repaint();
    updatingTempoControls = wasUpdating;
}

void VeltraneAudioProcessorEditor::placeNoteLengthNote()
{
    // The label is set up and added, hidden, only on the first call; later calls only move it.
    if (noteLengthNote.getParentComponent() == nullptr)
    {
        noteLengthNote.setText ("held at 8 s", juce::dontSendNotification);
        noteLengthNote.setTooltip ("At this tempo the note is longer than 8 s: the echo is held at 8 s.");
        noteLengthNote.setFont (juce::Font (10.0f));
        noteLengthNote.setColour (juce::Label::textColourId, juce::Colour (0xFFFFD2A0));
        noteLengthNote.setJustificationType (juce::Justification::centred);
        noteLengthNote.setInterceptsMouseClicks (false, false);
        noteLengthNote.setMouseClickGrabsKeyboardFocus (false);
        noteLengthNote.setBorderSize ({});
        addChildComponent (noteLengthNote);
    }
    // In the margin between the selector and the tempo below it.
    const auto selector = noteSelector.getBounds();
    // A 10 px strip directly below the selector, as wide as the selector.
    noteLengthNote.setBounds (selector.getX(), selector.getBottom(), selector.getWidth(), 10);
}

void VeltraneAudioProcessorEditor::applyNoteSelection()
{
    if (updatingTempoControls)
        return;
    // An id outside 1..6, such as 0 when nothing is selected, gives -1 and nothing is written.
    const int division = notes::divisionFor (noteSelector.getSelectedId(), noteDotButton.getToggleState(),
                                             noteTripletButton.getToggleState());
    if (division < 0)
        return;
    setParameterAsGesture (id ("noteDivision"), (float)notes::limitDivision (division));
    // The sync afterwards makes the boxes match the stored division. With both boxes ticked,
    // dotted wins, so the triplet box is cleared.
    syncEditorFromParameters();
}

void VeltraneAudioProcessorEditor::switchTimeMode()
{
    const bool on = timeModeSwitch.getToggleState();
    setParameterAsGesture (id ("tempoSync"), on ? 1.0f : 0.0f);

    // The ms value is converted only on a real change from sync to ms, because lastTempoSync still
    // holds the mode from the last sync.
    if (!on && lastTempoSync)
    {
        // Leaving sync keeps the musical time: the note at the current tempo, in milliseconds.
        const int division = notes::limitDivision (juce::roundToInt (readRaw (id ("noteDivision"))));
        // At 120 bpm a one-beat note is 60000 / 120 × 1 = 500 ms. The result is clamped to 1..8000
        // ms.
        const double ms = 60000.0 / readHostBpm() * engine::noteDivisionBeats (division);
        setParameterAsGesture (id ("delayMs"), (float)std::clamp (ms, 1.0, 8000.0));
    }
    syncEditorFromParameters();
}

void VeltraneAudioProcessorEditor::refreshFeedbackEngineControls()
{
    // Any stored value above 0.5 counts as on.
    lastFeedbackEngine = readRaw (id ("feedbackEngine")) > 0.5f ? 1 : 0;
    const juce::String text = lastFeedbackEngine == 1 ? "ON" : "OFF";
    // The switch's text is changed and the switch repainted only when its state has flipped.
    if (feedbackEngineSwitch.getButtonText() != text)
    {
        feedbackEngineSwitch.setButtonText (text);
        feedbackEngineSwitch.repaint();
    }
    resized();
    repaint();
}

void VeltraneAudioProcessorEditor::applyDelayTypeChoice()
{
    struct TypeRouting
    {
        int delayType, stereoMode, feedbackEngine;
    };
    // Each delay type brings its own stereo routing and engine switch.
    static constexpr TypeRouting routings[] = {
        {0, 0, 0}, // Ceruvan Sync: STRAIGHT
        {1, 2, 0}, // Razo Zuvo: PING
        {2, 1, 1}, // Diffusion Cloud: CROSS, engine on
        {3, 1, 1}, // Gravity Bloom: CROSS, engine on
    };
    // While history is being restored, the stored routing is kept and only the switch is
    // refreshed, so undo does not rewrite the stereo mode or the engine.
    if (restoringHistory)
    {
        refreshFeedbackEngineControls();
        return;
    }
    const int type = delayTypeSelector.getSelectedId() - 1;
    // Id 0, meaning nothing is chosen, falls back to the first row, and ids above 4 fall back to
    // the last row.
    const auto& row = routings[std::clamp (type, 0, 3)];
    setParameterAsGesture (id ("delayType"), (float)row.delayType);
    setParameterAsGesture (id ("stereoMode"), (float)row.stereoMode);
    setParameterAsGesture (id ("feedbackEngine"), (float)row.feedbackEngine);
    refreshFeedbackEngineControls();
}
} // namespace veltrane
