#include "editor/VeltraneAudioProcessorEditor.h"

#include "editor/ComponentIds.h"
#include "editor/ControlStyling.h"
#include "editor/NoteDivisions.h"
#include "editor/Palette.h"
#include "editor/ValueTexts.h"
#include "processor/ParameterIds.h"
#include "processor/VeltraneAudioProcessor.h"

#include <cmath>

namespace id = veltrane::param;
namespace palette = veltrane::palette;
using veltrane::styling::ButtonColours;

VeltraneAudioProcessorEditor::VeltraneAudioProcessorEditor (VeltraneAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setOpaque (true);
    veltrane::styling::refuseFocus (*this);
    setLookAndFeel (&lookAndFeel);

    configureControls ();
    installValueTexts ();
    createAttachments ();
    // The attachments put the parameters' own texts on their sliders; the editor's win.
    installValueTexts ();
    // Connected only now: the attachment's first selection must not rewrite the stereo mode
    // and engine switch that the session restored.
    delayTypeSelector.onChange = [this] { applyDelayTypeChoice (); };

    syncEditorFromParameters ();
    startTimer (66);
    setSize (980, 640);
    refreshFeedbackEngineControls ();
    setResizable (true, false);
    setResizeLimits (860, 560, 1600, 1040);
}

VeltraneAudioProcessorEditor::~VeltraneAudioProcessorEditor ()
{
    stopTimer ();
    setLookAndFeel (nullptr);
}

void VeltraneAudioProcessorEditor::configureControls ()
{
    using namespace veltrane::styling;
    const ButtonColours arrowColours{palette::navy, palette::ink, palette::slate, palette::ice};
    const ButtonColours plainColours{palette::navy, palette::ink, palette::ice, palette::ice};

    styleCaption (presetCaption, "BANK / PRESET", 11.0f, juce::Justification::centredLeft);
    for (auto* box : {&bankSelector, &presetSelector})
        styleComboBox (*box, palette::navy, juce::Colour (0x732DD3CD), palette::ice, palette::teal,
                       juce::Justification::centredLeft);
    for (auto* button : {&previousPresetButton, &nextPresetButton})
        styleButton (*button, arrowColours, false);
    for (auto* button :
         {&savePresetButton, &loadPresetButton, &initPresetButton, &undoButton, &redoButton, &menuButton})
        styleButton (*button, plainColours, false);
    styleButton (bypassButton, {palette::navy, juce::Colour (0x522DD3CD), palette::ice, palette::ice}, true);

    styleComboBox (delayTypeSelector, juce::Colour (0xF0020910), juce::Colour (0x473C8BA9), palette::ice,
                   palette::slate, juce::Justification::centredLeft);
    delayTypeSelector.addItemList ({"Ceruvan Sync", "Razo Zuvo", "Diffusion Cloud", "Gravity Bloom"}, 1);
    styleComboBox (stereoModeSelector, juce::Colour (0xF0020910), juce::Colour (0x5997D6FF), palette::ice,
                   palette::teal, juce::Justification::centred);
    stereoModeSelector.addItemList ({"STRAIGHT", "CROSS", "PING"}, 1);

    const std::pair<LabelledKnob*, const char*> knobs[] = {
        {&drive, "DRIVE"},     {&lowCut, "LOW CUT"}, {&highCut, "HIGH CUT"},  {&bloom, "BLOOM"},
        {&density, "DENSITY"}, {&smear, "SMEAR"},    {&delayMs, "MS"},        {&epic, "EPIC"},
        {&repeat, "REPEAT"},   {&width, "WIDTH"},    {&diffusion, "DIFFUSE"}, {&lowGuard, "LOW GUARD"},
        {&damping, "DAMPING"}, {&mix, "MIX"},        {&tail, "TAIL"},         {&duck, "DUCK"},
    };
    for (auto& [knob, caption] : knobs)
        styleKnob (knob->knob, knob->caption, caption);
    makeValueBoxEditable (epic.knob, 78);
    makeValueBoxEditable (repeat.knob, 58);
    makeValueBoxEditable (delayMs.knob, 72);
    styleOutputFader (outputGainFader, outputGainCaption);

    styleButton (feedbackEngineSwitch, plainColours, true);
    feedbackEngineSwitch.setComponentID (veltrane::componentIds::feedbackEngineSwitch);
    const juce::Colour killRed{0xFF1A0409}, killText{0xFFFFD2DA};
    styleButton (killButton, {killRed, killRed, killText, killText}, false);
    styleButton (freezeButton, {palette::navy, juce::Colour (0x522DD3CD), palette::slate, palette::ice}, true);
    styleButton (throwButton, {palette::navy, juce::Colour (0x574AA4FF), palette::slate, palette::ice}, true);
    styleButton (panicButton, {palette::navy, palette::navy, palette::ice, palette::ice}, false);

    styleButton (timeModeSwitch, plainColours, true);
    timeModeSwitch.setComponentID (veltrane::componentIds::timeModeSwitch);
    noteSelector.setComponentID (veltrane::componentIds::syncNoteSelector);
    styleComboBox (noteSelector, juce::Colours::transparentBlack, juce::Colours::transparentBlack, palette::sky,
                   palette::teal, juce::Justification::centred);
    for (size_t row = 0; row < veltrane::notes::baseDivisions.size (); ++row)
        noteSelector.addItem (veltrane::notes::baseDivisions[row].text, (int)row + 1);
    noteSelector.setTextWhenNothingSelected ("1/8");
    noteSelector.setSelectedId (4, juce::dontSendNotification);
    noteDotButton.setComponentID (veltrane::componentIds::noteModifierDot);
    noteTripletButton.setComponentID (veltrane::componentIds::noteModifierTriplet);
    for (auto* modifier : {&noteDotButton, &noteTripletButton})
    {
        modifier->setClickingTogglesState (true);
        refuseFocus (*modifier);
    }

    // Actions that change parameters behind the time controls' back re-sync them afterwards.
    const auto thenResync = [this] (std::function<void ()> action)
    {
        return [this, action]
        {
            action ();
            syncEditorFromParameters ();
            repaint ();
        };
    };
    // Undo and redo restore stereo mode and engine switch themselves: the delay-type
    // selector must not overwrite them on its way back.
    undoButton.onClick = thenResync (
        [this]
        {
            const juce::ScopedValueSetter<bool> restoring (restoringHistory, true);
            processor.undo ();
        });
    redoButton.onClick = thenResync (
        [this]
        {
            const juce::ScopedValueSetter<bool> restoring (restoringHistory, true);
            processor.redo ();
        });
    initPresetButton.onClick = thenResync ([this] { processor.loadFactoryProgram (0); });
    killButton.onClick = [this] { processor.requestPanic (); };
    panicButton.onClick = [this] { processor.requestPanic (); };
    timeModeSwitch.onClick = [this] { switchTimeMode (); };
    noteSelector.onChange = [this]
    {
        if (!updatingTempoControls)
            applyNoteSelection ();
    };
    // At most one modifier is on: turning one on turns the other off.
    const auto modifierClicked = [this] (juce::Button& clicked, juce::Button& other)
    {
        if (updatingTempoControls)
            return;
        if (clicked.getToggleState ())
            other.setToggleState (false, juce::dontSendNotification);
        applyNoteSelection ();
    };
    noteDotButton.onClick = [this, modifierClicked] { modifierClicked (noteDotButton, noteTripletButton); };
    noteTripletButton.onClick = [this, modifierClicked] { modifierClicked (noteTripletButton, noteDotButton); };

    juce::Component* children[] = {
        &presetCaption,    &bankSelector,     &presetSelector,    &previousPresetButton, &nextPresetButton,
        &savePresetButton, &loadPresetButton, &initPresetButton,  &undoButton,           &redoButton,
        &bypassButton,     &menuButton,       &delayTypeSelector, &stereoModeSelector,   &feedbackEngineSwitch,
        &killButton,       &timeModeSwitch,   &noteSelector,      &noteDotButton,        &noteTripletButton,
        &freezeButton,     &throwButton,      &panicButton,       &outputGainCaption,    &outputGainFader,
    };
    for (auto* child : children)
        addAndMakeVisible (child);
    for (auto& [knob, caption] : knobs)
    {
        addAndMakeVisible (knob->caption);
        addAndMakeVisible (knob->knob);
    }
    delayMs.knob.setVisible (false);
    delayMs.caption.setVisible (false);
}

std::vector<std::pair<juce::Slider*, const char*>> VeltraneAudioProcessorEditor::attachedSliders ()
{
    return {
        {&tail.knob, id::tail},           {&mix.knob, id::mix},
        {&duck.knob, id::duck},           {&width.knob, id::width},
        {&diffusion.knob, id::diffusion}, {&lowCut.knob, id::lowCut},
        {&highCut.knob, id::highCut},     {&lowGuard.knob, id::lowCut},
        {&damping.knob, id::damping},     {&outputGainFader, id::outputGain},
        {&epic.knob, id::epicEngine},     {&bloom.knob, id::bloom},
        {&drive.knob, id::drive},         {&repeat.knob, id::repeat},
        {&density.knob, id::density},     {&smear.knob, id::smear},
        {&delayMs.knob, id::delayMs},
    };
}

void VeltraneAudioProcessorEditor::installValueTexts ()
{
    for (auto& [slider, parameterId] : attachedSliders ())
        slider->textFromValueFunction = veltrane::valueText::forParameter (parameterId);
    for (auto& [slider, parameterId] : attachedSliders ())
        slider->updateText ();
}

void VeltraneAudioProcessorEditor::createAttachments ()
{
    auto& tree = processor.parameters;
    for (auto& [slider, parameterId] : attachedSliders ())
        sliderAttachments.push_back (std::make_unique<Apvts::SliderAttachment> (tree, parameterId, *slider));
    const std::pair<juce::Button*, const char*> buttons[] = {
        {&freezeButton, id::freeze},
        {&throwButton, id::throwId},
        {&feedbackEngineSwitch, id::feedbackEngine},
        {&bypassButton, id::bypass},
    };
    for (auto& [button, parameterId] : buttons)
        buttonAttachments.push_back (std::make_unique<Apvts::ButtonAttachment> (tree, parameterId, *button));
    comboBoxAttachments.push_back (
        std::make_unique<Apvts::ComboBoxAttachment> (tree, id::delayType, delayTypeSelector));
    comboBoxAttachments.push_back (
        std::make_unique<Apvts::ComboBoxAttachment> (tree, id::stereoMode, stereoModeSelector));
}

float VeltraneAudioProcessorEditor::readRaw (const char* parameterId) const
{
    if (const auto* value = processor.parameters.getRawParameterValue (parameterId))
        return value->load ();
    return 0.0f;
}

bool VeltraneAudioProcessorEditor::readTempoSync () const
{
    if (const auto* value = processor.parameters.getRawParameterValue (id::tempoSync))
        return value->load () > 0.5f;
    return timeModeSwitch.getToggleState ();
}

void VeltraneAudioProcessorEditor::setParameterAsGesture (const juce::String& parameterId, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (parameterId);
    if (parameter == nullptr || !std::isfinite (plainValue))
        return;
    const auto& range = parameter->getNormalisableRange ();
    parameter->beginChangeGesture ();
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
    parameter->endChangeGesture ();
}

double VeltraneAudioProcessorEditor::readHostBpm () const
{
    const double bpm = processor.captureEngineParameters ().hostBpm;
    return std::isfinite (bpm) ? juce::jlimit (20.0, 300.0, bpm) : 120.0;
}

void VeltraneAudioProcessorEditor::timerCallback ()
{
    // Edits made between two ticks without a held mouse button form one undo step; a drag
    // stays one step however long it lasts.
    if (!juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown ())
        processor.undoManager.beginNewTransaction ();

    if (meters.update (processor.getMeterLevels ()))
    {
        if (meterRepaintArea.isEmpty ())
            repaint ();
        else
            repaint (meterRepaintArea.getIntersection (getLocalBounds ()));
    }

    const int feedbackEngineState = readRaw (id::feedbackEngine) > 0.5f ? 1 : 0;
    if (feedbackEngineState != lastFeedbackEngine)
        refreshFeedbackEngineControls ();

    if (++timerTicks < 15)
        return;
    timerTicks = 0;
    const double bpm = readHostBpm ();
    const int division = veltrane::notes::limitDivision (juce::roundToInt (readRaw (id::noteDivision)));
    const bool sync = readTempoSync ();
    if (std::abs (bpm - displayBpm) > 0.05 || sync != lastTempoSync || division != lastNoteDivision)
        syncEditorFromParameters ();
}
