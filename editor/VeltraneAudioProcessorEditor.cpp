/*
 * Builds the plug-in window and keeps it in step with the processor's parameter tree. The
 * constructor runs a fixed sequence: it configures the controls, adds them, attaches the knobs,
 * buttons and selectors to their parameters, and then connects the handlers that must not fire
 * during attachment. attachedSliders is the single list that both value-text installation and
 * attachment creation walk. A 66 ms timer then refreshes the meters, the knobs' host states, the
 * feedback-engine controls and the preset name. Every 15th tick it also rechecks host tempo, note
 * division and time mode.
 */
#include "editor/VeltraneAudioProcessorEditor.h"

#include "editor/ControlStyling.h"
#include "editor/KnobHostState.h"
#include "editor/NoteDivisions.h"
#include "editor/ParameterMenu.h"
#include "editor/StandaloneAudioDevice.h"
#include "editor/ValueTexts.h"
#include "processor/ParameterIds.h"
#include "processor/PlainFloatParameter.h"
#include "processor/VeltraneAudioProcessor.h"

#include <cmath>

namespace veltrane
{
using param::id;

VeltraneAudioProcessorEditor::VeltraneAudioProcessorEditor (VeltraneAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setOpaque (true);
    styling::refuseFocus (*this);
    setLookAndFeel (&lookAndFeel);

    configurePresetBar();
    configureKnobs();
    configureSwitchesAndSelectors();
    connectActions();
    addChildren();
    installValueTexts();
    createAttachments();
    // The attachments put the parameters' own texts on their sliders; the editor's win.
    installValueTexts();
    // Connected only now: the attachment's first selection must not rewrite the stereo mode
    // and engine switch that the session restored.
    delayTypeSelector.onChange = [this] { applyDelayTypeChoice(); };
    connectPresetBar();
    configureAccessibility();
    audioDeviceMissing = standaloneHasNoAudioDevice;
    audioDeviceNotice.setText (noAudioDeviceText, juce::dontSendNotification);
    audioDeviceNotice.setFont (juce::Font (12.0f, juce::Font::bold));
    audioDeviceNotice.setColour (juce::Label::textColourId, juce::Colour (0xFFFFD2A0));
    audioDeviceNotice.setJustificationType (juce::Justification::centred);
    audioDeviceNotice.setInterceptsMouseClicks (false, false);
    styling::refuseFocus (audioDeviceNotice);
    addChildComponent (audioDeviceNotice);

    // Brings the time controls in line with the restored parameters before the first timer tick or
    // paint.
    syncEditorFromParameters();
    startTimer (66);
    setSize (980, 640);
    refreshFeedbackEngineControls();
    setResizable (true, false);
    // The minimum and maximum of 860×560 and 1600×1040 bracket the initial 980×640.
    setResizeLimits (860, 560, 1600, 1040);
}

VeltraneAudioProcessorEditor::~VeltraneAudioProcessorEditor()
{
    // The timer is stopped first so no tick runs while the editor is being torn down. The
    // look-and-feel is detached before the member it points to is destroyed.
    stopTimer();
    setLookAndFeel (nullptr);
}

std::vector<std::pair<ParameterSlider*, const char*>> VeltraneAudioProcessorEditor::attachedSliders()
{
    // The vector is rebuilt on every call, including on each timer tick. Both lowCut.knob and
    // lowGuard.knob are tied to "lowCut", so two knobs move together on one parameter.
    return {
        {&tail.knob, id ("tail")},           {&mix.knob, id ("mix")},
        {&duck.knob, id ("duck")},           {&width.knob, id ("width")},
        {&diffusion.knob, id ("diffusion")}, {&lowCut.knob, id ("lowCut")},
        {&highCut.knob, id ("highCut")},     {&lowGuard.knob, id ("lowCut")},
        {&damping.knob, id ("damping")},     {&outputGainFader, id ("outputGain")},
        {&epic.knob, id ("epicEngine")},     {&bloom.knob, id ("bloom")},
        {&drive.knob, id ("drive")},         {&repeat.knob, id ("repeat")},
        {&density.knob, id ("density")},     {&smear.knob, id ("smear")},
        {&delayMs.knob, id ("delayMs")},
    };
}

void VeltraneAudioProcessorEditor::showParameterMenu (const juce::String& parameterId, juce::Component& control,
                                                      juce::Point<int> position)
{
    auto* parameter = processor.parameters.getParameter (parameterId);
    if (parameter == nullptr)
        return;
    // When the host offers a context with a menu for this parameter, that menu is shown instead of
    // the plug-in's own.
    if (const auto* context = getHostContext())
    {
        if (const auto hostMenu = context->getContextMenuForParameter (parameter))
        {
            // The click position arrives in the control's coordinates and is converted to the
            // editor's before the native menu opens.
            hostMenu->showNativeMenu (getLocalPoint (&control, position));
            return;
        }
    }
    juce::PopupMenu menu;
    parameter_menu::addItems (menu, *parameter);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&control).withMousePosition());
}

void VeltraneAudioProcessorEditor::installValueTexts()
{
    // Every slider gets its formatter before any text is refreshed.
    for (auto& [slider, parameterId] : attachedSliders())
        slider->textFromValueFunction = valueText::forParameter (parameterId);
    for (auto& [slider, parameterId] : attachedSliders())
        slider->updateText();
}

void VeltraneAudioProcessorEditor::createAttachments()
{
    auto& tree = processor.parameters;
    for (auto& [slider, parameterId] : attachedSliders())
    {
        // An id missing from the tree gets no attachment. Its slider still receives a context-menu
        // handler, which then returns early in showParameterMenu.
        if (auto* parameter = tree.getParameter (parameterId))
            sliderAttachments.push_back (
                std::make_unique<PlainSliderAttachment> (*parameter, *slider, tree.undoManager));
        // The id is copied into a juce::String so the lambda owns it.
        slider->onContextMenu = [this, slider = slider, parameterId = juce::String (parameterId)] (auto position)
        { showParameterMenu (parameterId, *slider, position); };
    }
    const std::pair<juce::Button*, const char*> buttons[] = {
        {&freezeButton, id ("freeze")},
        {&throwButton, id ("throw")},
        {&feedbackEngineSwitch, id ("feedbackEngine")},
        {&bypassButton, id ("bypass")},
    };
    for (auto& [button, parameterId] : buttons)
        buttonAttachments.push_back (std::make_unique<Apvts::ButtonAttachment> (tree, parameterId, *button));
    comboBoxAttachments.push_back (
        std::make_unique<Apvts::ComboBoxAttachment> (tree, id ("delayType"), delayTypeSelector));
    comboBoxAttachments.push_back (
        std::make_unique<Apvts::ComboBoxAttachment> (tree, id ("stereoMode"), stereoModeSelector));
}

// An unknown id reads as 0, so a caller cannot tell it apart from a real zero.
float VeltraneAudioProcessorEditor::readRaw (const char* parameterId) const
{
    if (const auto* value = processor.parameters.getRawParameterValue (parameterId))
        return value->load();
    return 0.0f;
}

// The parameter counts as on above 0.5. Without the parameter, the switch's own toggle state
// stands in.
bool VeltraneAudioProcessorEditor::readTempoSync() const
{
    if (const auto* value = processor.parameters.getRawParameterValue (id ("tempoSync")))
        return value->load() > 0.5f;
    return timeModeSwitch.getToggleState();
}

void VeltraneAudioProcessorEditor::setParameterAsGesture (const juce::String& parameterId, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (parameterId);
    if (parameter == nullptr || !std::isfinite (plainValue))
        return;
    // The begin/end bracket makes the host record the write as one edit rather than a stray
    // automation point.
    parameter->beginChangeGesture();
    setPlainValueNotifyingHost (*parameter, plainValue);
    parameter->endChangeGesture();
}

void VeltraneAudioProcessorEditor::refreshAudioDeviceNotice()
{
    // With no callback installed, the notice stays hidden.
    audioDeviceNotice.setVisible (audioDeviceMissing != nullptr && audioDeviceMissing());
}

double VeltraneAudioProcessorEditor::readHostBpm() const
{
    const double bpm = processor.getHostTempo();
    // For example, a host tempo of 400 becomes 300, 12 becomes 20, and NaN or infinity becomes
    // 120.
    return std::isfinite (bpm) ? juce::jlimit (20.0, 300.0, bpm) : 120.0;
}

void VeltraneAudioProcessorEditor::timerCallback()
{
    // Edits made between two ticks without a held mouse button form one undo step; a drag
    // stays one step however long it lasts.
    if (!juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        processor.undoManager.beginNewTransaction();

    // Moving meters change nothing but their own groups, so nothing else is painted again.
    const auto moved = meters.update (processor.getMeterLevels());
    if (moved.input)
        repaint (inputMeterArea);
    if (moved.output)
        repaint (outputMeterArea);

    refreshKnobHostStates (attachedSliders(), processor);

    // lastFeedbackEngine starts at -1, which never equals 0 or 1, so the controls are refreshed
    // whenever the recorded state differs from the parameter.
    const int feedbackEngineState = readRaw (id ("feedbackEngine")) > 0.5f ? 1 : 0;
    if (feedbackEngineState != lastFeedbackEngine)
        refreshFeedbackEngineControls();
    // The preset name follows edits from the host, the controls, undo and state loads.
    presetStore->followParameters();

    // 15 ticks of 66 ms come to about one second between the slower checks below.
    if (++timerTicks < 15)
        return;
    timerTicks = 0;
    refreshAudioDeviceNotice();
    const double bpm = readHostBpm();
    const int division = notes::limitDivision (juce::roundToInt (readRaw (id ("noteDivision"))));
    const bool sync = readTempoSync();
    // A tempo shift of more than 0.05 BPM (for example 120 to 120.1), a flip of tempo sync, or a
    // new note division each trigger a full resync.
    if (std::abs (bpm - displayBpm) > 0.05 || sync != lastTempoSync || division != lastNoteDivision)
        syncEditorFromParameters();
}
} // namespace veltrane
