// Titles for screen readers and the keyboard order of the controls: the order of the panels,
// header first, then the left column, the middle panels top to bottom and the right column.
// Clicking still takes no keyboard focus, so a host keeps its keys until the user tabs in.
#include "editor/VeltraneAudioProcessorEditor.h"
#include "processor/ParameterIds.h"
#include "processor/VeltraneAudioProcessor.h"

namespace veltrane
{
using param::id;

std::vector<VeltraneAudioProcessorEditor::AccessibleControl> VeltraneAudioProcessorEditor::accessibleControls()
{
    return {
        {&bankSelector, "Bank", nullptr},
        {&presetSelector, "Preset", nullptr},
        {&previousPresetButton, "Previous preset", nullptr},
        {&nextPresetButton, "Next preset", nullptr},
        {&savePresetButton, "Save preset", nullptr},
        {&loadPresetButton, "Load preset", nullptr},
        {&initPresetButton, "Initialise", nullptr},
        {&undoButton, "Undo", nullptr},
        {&redoButton, "Redo", nullptr},
        {&bypassButton, nullptr, id ("bypass")},
        {&menuButton, "Menu", nullptr},
        {&delayTypeSelector, nullptr, id ("delayType")},
        {&stereoModeSelector, nullptr, id ("stereoMode")},
        {&drive.knob, nullptr, id ("drive")},
        {&lowCut.knob, nullptr, id ("lowCut")},
        {&highCut.knob, nullptr, id ("highCut")},
        {&feedbackEngineSwitch, nullptr, id ("feedbackEngine")},
        {&bloom.knob, nullptr, id ("bloom")},
        {&density.knob, nullptr, id ("density")},
        {&smear.knob, nullptr, id ("smear")},
        {&killButton, "Kill repeats", nullptr},
        {&timeModeSwitch, nullptr, id ("tempoSync")},
        {&noteDotButton, "Dotted note", nullptr},
        {&noteTripletButton, "Triplet note", nullptr},
        {&noteSelector, nullptr, id ("noteDivision")},
        {&delayMs.knob, nullptr, id ("delayMs")},
        {&epic.knob, nullptr, id ("epicEngine")},
        {&repeat.knob, nullptr, id ("repeat")},
        {&freezeButton, nullptr, id ("freeze")},
        {&throwButton, nullptr, id ("throw")},
        {&panicButton, "Panic", nullptr},
        {&width.knob, nullptr, id ("width")},
        {&diffusion.knob, nullptr, id ("diffusion")},
        {&lowGuard.knob, "Low Guard", id ("lowCut")},
        {&damping.knob, nullptr, id ("damping")},
        {&mix.knob, nullptr, id ("mix")},
        {&tail.knob, nullptr, id ("tail")},
        {&duck.knob, nullptr, id ("duck")},
        {&outputGainFader, nullptr, id ("outputGain")},
    };
}

void VeltraneAudioProcessorEditor::configureAccessibility()
{
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    int order = 0;
    for (const auto& control : accessibleControls())
    {
        juce::String title = control.title != nullptr ? juce::String (control.title) : juce::String();
        if (title.isEmpty() && control.parameterId != nullptr)
            if (auto* parameter = processor.parameters.getParameter (control.parameterId))
                title = parameter->getName (64);
        control.component->setTitle (title);
        control.component->setExplicitFocusOrder (++order);
        control.component->setWantsKeyboardFocus (true);
        control.component->setMouseClickGrabsKeyboardFocus (false);
    }
    // A knob's title says what its caption says; the caption itself is not read out again.
    for (auto& [knob, caption] : captionedKnobs())
        knob->caption.setAccessible (false);
    outputGainCaption.setAccessible (false);
    presetCaption.setAccessible (false);
}
} // namespace veltrane
