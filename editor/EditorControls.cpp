// Texts, colours, ids and callbacks of the editor's children.

#include "editor/ComponentIds.h"
#include "editor/ControlStyling.h"
#include "editor/NoteDivisions.h"
#include "editor/Palette.h"
#include "editor/VeltraneAudioProcessorEditor.h"
#include "processor/VeltraneAudioProcessor.h"

namespace veltrane
{
using namespace styling;

namespace
{
// arrowColours dims the off-state text to slate and brightens it to ice when on; plainColours
// keeps ice text in both states, so only the background marks the on state.
const ButtonColours arrowColours{palette::navy, palette::ink, palette::slate, palette::ice};
const ButtonColours plainColours{palette::navy, palette::ink, palette::ice, palette::ice};
} // namespace

// Sixteen knobs paired with their caption texts. configureKnobs styles every knob from this list
// and addChildren adds each one, so a knob listed here gets both without any other step.
std::vector<std::pair<LabelledKnob*, const char*>> VeltraneAudioProcessorEditor::captionedKnobs()
{
    return {
        {&drive, "DRIVE"},     {&lowCut, "LOW CUT"}, {&highCut, "HIGH CUT"},  {&bloom, "BLOOM"},
        {&density, "DENSITY"}, {&smear, "SMEAR"},    {&delayMs, "MS"},        {&epic, "EPIC"},
        {&repeat, "REPEAT"},   {&width, "WIDTH"},    {&diffusion, "DIFFUSE"}, {&lowGuard, "LOW GUARD"},
        {&damping, "DAMPING"}, {&mix, "MIX"},        {&tail, "TAIL"},         {&duck, "DUCK"},
    };
}

// Only the bypass button is styled to toggle when clicked. The arrows and the save, load, init,
// undo, redo and menu buttons act once per click and keep no on state.
void VeltraneAudioProcessorEditor::configurePresetBar()
{
    styleCaption (presetCaption, "BANK / PRESET", 11.0f, juce::Justification::centredLeft);
    // Both preset combo boxes share one look, text at the left.
    for (auto* box : {&bankSelector, &presetSelector})
        styleComboBox (*box, palette::navy, juce::Colour (0x732DD3CD), palette::ice, palette::teal,
                       juce::Justification::centredLeft);
    for (auto* button : {&previousPresetButton, &nextPresetButton})
        styleButton (*button, arrowColours, false);
    for (auto* button :
         {&savePresetButton, &loadPresetButton, &initPresetButton, &undoButton, &redoButton, &menuButton})
        styleButton (*button, plainColours, false);
    styleButton (bypassButton, {palette::navy, juce::Colour (0x522DD3CD), palette::ice, palette::ice}, true);
}

void VeltraneAudioProcessorEditor::configureKnobs()
{
    // Every knob's value box takes a typed value, read by the parameter's own parser.
    for (auto& [knob, caption] : captionedKnobs())
    {
        styleKnob (knob->knob, knob->caption, caption);
        // EPIC's box is 78 wide, REPEAT's 58 and every other knob's 72, the width styleKnob first
        // gives it.
        makeValueBoxEditable (knob->knob, knob == &epic ? 78 : (knob == &repeat ? 58 : 72));
    }
    // The output fader is not in captionedKnobs, so it is styled on its own here.
    styleOutputFader (outputGainFader, outputGainCaption);
}

void VeltraneAudioProcessorEditor::configureSwitchesAndSelectors()
{
    styleComboBox (delayTypeSelector, juce::Colour (0xF0020910), juce::Colour (0x473C8BA9), palette::ice,
                   palette::slate, juce::Justification::centredLeft);
    // Item ids start at 1, so the first name has id 1 and the fourth id 4; a juce::ComboBox treats
    // id 0 as nothing selected.
    delayTypeSelector.addItemList ({"Ceruvan Sync", "Razo Zuvo", "Diffusion Cloud", "Gravity Bloom"}, 1);
    styleComboBox (stereoModeSelector, juce::Colour (0xF0020910), juce::Colour (0x5997D6FF), palette::ice,
                   palette::teal, juce::Justification::centred);
    stereoModeSelector.addItemList ({"STRAIGHT", "CROSS", "PING"}, 1);

    // The feedback-engine and time-mode switches toggle on click; their ids come from
    // componentIds.
    styleButton (feedbackEngineSwitch, plainColours, true);
    feedbackEngineSwitch.setComponentID (componentIds::feedbackEngineSwitch);
    const juce::Colour killRed{0xFF1A0409}, killText{0xFFFFD2DA};
    // Kill uses the same colours for off and on and does not toggle, so it looks the same before
    // and after a click.
    styleButton (killButton, {killRed, killRed, killText, killText}, false);
    styleButton (freezeButton, {palette::navy, juce::Colour (0x522DD3CD), palette::slate, palette::ice}, true);
    styleButton (throwButton, {palette::navy, juce::Colour (0x574AA4FF), palette::slate, palette::ice}, true);
    // Panic, like kill, has one look for both states and keeps no on state.
    styleButton (panicButton, {palette::navy, palette::navy, palette::ice, palette::ice}, false);

    styleButton (timeModeSwitch, plainColours, true);
    timeModeSwitch.setComponentID (componentIds::timeModeSwitch);
    noteSelector.setComponentID (componentIds::syncNoteSelector);
    styleComboBox (noteSelector, juce::Colours::transparentBlack, juce::Colours::transparentBlack, palette::sky,
                   palette::teal, juce::Justification::centred);
    // Each base division becomes an item whose id is its row plus one: row 0 is id 1, row 3 is id
    // 4.
    for (size_t row = 0; row < notes::baseDivisions.size(); ++row)
        noteSelector.addItem (notes::baseDivisions[row].text, (int)row + 1);
    // This text only appears while no id is selected.
    noteSelector.setTextWhenNothingSelected ("1/8");
    // Selects id 4, the division in row 3, without firing onChange.
    noteSelector.setSelectedId (4, juce::dontSendNotification);
    noteDotButton.setComponentID (componentIds::noteModifierDot);
    noteTripletButton.setComponentID (componentIds::noteModifierTriplet);
    // Dot and triplet toggle themselves on click; connectActions keeps at most one of them on.
    for (auto* modifier : {&noteDotButton, &noteTripletButton})
    {
        modifier->setClickingTogglesState (true);
        refuseFocus (*modifier);
    }
}

void VeltraneAudioProcessorEditor::connectActions()
{
    // Actions that change parameters behind the time controls' back re-sync them afterwards.
    const auto thenResync = [this] (std::function<void()> action)
    {
        // Returns a new callback that runs the action first, then reads the parameters back into
        // the controls and repaints.
        return [this, action]
        {
            action();
            syncEditorFromParameters();
            repaint();
        };
    };
    // Undo and redo restore stereo mode and engine switch themselves: the delay-type
    // selector must not overwrite them on its way back.
    undoButton.onClick = thenResync (
        [this]
        {
            // restoringHistory stays true through undo and followHistory only; the setter restores
            // the old value when this lambda returns, before syncEditorFromParameters runs.
            const juce::ScopedValueSetter<bool> restoring (restoringHistory, true);
            processor.undo();
            // The preset store follows only after the processor has stepped through its history.
            presetStore->followHistory();
        });
    redoButton.onClick = thenResync (
        [this]
        {
            const juce::ScopedValueSetter<bool> restoring (restoringHistory, true);
            processor.redo();
            presetStore->followHistory();
        });
    // Kill and panic send the same request to the processor.
    killButton.onClick = [this] { processor.requestPanic(); };
    panicButton.onClick = [this] { processor.requestPanic(); };
    timeModeSwitch.onClick = [this] { switchTimeMode(); };
    noteSelector.onChange = [this]
    {
        // Changes made while the tempo controls are set from code are not applied back.
        if (!updatingTempoControls)
            applyNoteSelection();
    };
    // At most one modifier is on: turning one on turns the other off.
    const auto modifierClicked = [this] (juce::Button& clicked, juce::Button& other)
    {
        if (updatingTempoControls)
            return;
        // With triplet on, turning dot on turns triplet off without notification, so triplet's
        // onClick does not run and the selection is applied once. Turning a modifier off only
        // applies the new selection.
        if (clicked.getToggleState())
            other.setToggleState (false, juce::dontSendNotification);
        applyNoteSelection();
    };
    // Each callback holds its own copy of modifierClicked, which captures the editor pointer.
    noteDotButton.onClick = [this, modifierClicked] { modifierClicked (noteDotButton, noteTripletButton); };
    noteTripletButton.onClick = [this, modifierClicked] { modifierClicked (noteTripletButton, noteDotButton); };
}

void VeltraneAudioProcessorEditor::addChildren()
{
    // Every child except the captioned knobs, which the next loop adds together with their
    // captions.
    juce::Component* children[] = {
        &presetCaption,    &bankSelector,     &presetSelector,    &previousPresetButton, &nextPresetButton,
        &savePresetButton, &loadPresetButton, &initPresetButton,  &undoButton,           &redoButton,
        &bypassButton,     &menuButton,       &delayTypeSelector, &stereoModeSelector,   &feedbackEngineSwitch,
        &killButton,       &timeModeSwitch,   &noteSelector,      &noteDotButton,        &noteTripletButton,
        &freezeButton,     &throwButton,      &panicButton,       &outputGainCaption,    &outputGainFader,
    };
    for (auto* child : children)
        addAndMakeVisible (child);
    for (auto& [knob, caption] : captionedKnobs())
    {
        addAndMakeVisible (knob->caption);
        addAndMakeVisible (knob->knob);
    }
    // The MS knob and its caption are children like the rest but start hidden.
    delayMs.knob.setVisible (false);
    delayMs.caption.setVisible (false);
}
} // namespace veltrane
