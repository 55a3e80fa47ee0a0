/*
 * Reports layout problems as readable strings in two passes. The first pass checks a table of
 * controls against minimum widths and heights: fixed selectors, fourteen buttons, every
 * LabelledKnob's slider and caption, and the time controls that the current mode shows. The second
 * pass takes the editor's visible, non-empty direct children and checks each one against the
 * editor's bounds and against every other child. Each message names the control, as a user would
 * see it where possible, and gives its bounds.
 */
#pragma once

#include "editor/VeltraneAudioProcessorEditor.h"

#include <string>
#include <vector>

namespace veltrane::test
{
// What is wrong with where the editor's controls sit: a control hidden or too small to see and
// use, one reaching outside the editor, or two visible children that overlap. Empty when every
// control is whole and apart. Which time controls must show follows the editor's time mode.
inline std::vector<std::string> placementProblems (VeltraneAudioProcessorEditor& editor)
{
    std::vector<std::string> problems;
    // describe appends the bounds in JUCE's Rectangle string form, so each message says where the
    // control sits as well as what it is.
    const auto describe = [] (const juce::Component& c, const juce::String& name)
    { return (name + " " + c.getBounds().toString()).toStdString(); };
    // nameOf prefers visible text: a label's text, then a button's text, then the title. It falls
    // back to the component ID whenever the preferred string is empty.
    const auto nameOf = [] (const juce::Component& c)
    {
        if (auto* label = dynamic_cast<const juce::Label*> (&c))
            return label->getText();
        if (auto* button = dynamic_cast<const juce::Button*> (&c))
            return button->getButtonText().isNotEmpty() ? button->getButtonText() : button->getComponentID();
        return c.getTitle().isNotEmpty() ? c.getTitle() : c.getComponentID();
    };

    // The smallest size at which each kind of control still shows and takes clicks: a knob
    // keeps a dial above its 18-pixel value box.
    struct Needed
    {
        juce::Component* control;
        const char* name;
        int width, height;
    };
    // A null name in an entry means nameOf supplies the name when a problem is reported.
    std::vector<Needed> needed = {
        {&editor.bankSelector, "bank selector", 60, 16},      {&editor.presetSelector, "preset selector", 100, 16},
        {&editor.delayTypeSelector, "delay type", 100, 20},   {&editor.stereoModeSelector, "stereo mode", 100, 18},
        {&editor.outputGainFader, "OUT GAIN", 120, 24},       {&editor.outputGainCaption, "OUT GAIN caption", 40, 12},
        {&editor.timeModeSwitch, "time-mode switch", 80, 18},
    };
    // Every button gets the same 24 x 18 minimum and takes its name from its own text or ID.
    for (auto* button : {&editor.previousPresetButton, &editor.nextPresetButton, &editor.savePresetButton,
                         &editor.loadPresetButton, &editor.initPresetButton, &editor.undoButton, &editor.redoButton,
                         &editor.bypassButton, &editor.menuButton, &editor.feedbackEngineSwitch, &editor.killButton,
                         &editor.freezeButton, &editor.throwButton, &editor.panicButton})
        needed.push_back ({button, nullptr, 24, 18});
    std::vector<LabelledKnob*> knobs = {&editor.drive,   &editor.lowCut,    &editor.highCut,  &editor.bloom,
                                        &editor.density, &editor.smear,     &editor.epic,     &editor.repeat,
                                        &editor.width,   &editor.diffusion, &editor.lowGuard, &editor.damping,
                                        &editor.mix,     &editor.tail,      &editor.duck};
    // In ms mode the delay time is a knob and gets the knob minimums. In the other mode the note
    // selector and its Dot and Tri buttons must show instead, so the controls of the mode not in
    // use are never required to be visible.
    if (editor.isMsModeShown())
        knobs.push_back (&editor.delayMs);
    else
    {
        needed.push_back ({&editor.noteSelector, "note selector", 100, 24});
        needed.push_back ({&editor.noteDotButton, "Dot", 40, 18});
        needed.push_back ({&editor.noteTripletButton, "Tri", 40, 18});
    }
    for (auto* knob : knobs)
    {
        // Each knob adds two entries, the slider and its caption, each with its own minimum.
        needed.push_back ({&knob->knob, nullptr, 40, 44});
        needed.push_back ({&knob->caption, nullptr, 30, 12});
    }
    for (const auto& n : needed)
    {
        const auto name = n.name != nullptr ? juce::String (n.name) : nameOf (*n.control);
        // Hidden is tested before size, so a hidden control yields one message rather than two.
        if (!n.control->isVisible())
            problems.push_back (name.toStdString() + " is hidden");
        else if (n.control->getWidth() < n.width || n.control->getHeight() < n.height)
            problems.push_back (describe (*n.control, name) + " is smaller than " + std::to_string (n.width) + "x" +
                                std::to_string (n.height));
    }

    std::vector<juce::Component*> shown;
    // Only direct children take part. Components nested inside a child are not tested for overlap
    // or for reaching outside.
    for (auto* child : editor.getChildren())
        if (child->isVisible() && !child->getBounds().isEmpty())
            shown.push_back (child);
    for (size_t i = 0; i < shown.size(); ++i)
    {
        // Rectangle::contains includes the edges, so a child flush with the editor's border
        // passes.
        if (!editor.getLocalBounds().contains (shown[i]->getBounds()))
            problems.push_back (describe (*shown[i], nameOf (*shown[i])) + " reaches outside the editor");
        // Each pair is tested once because j starts after i, so n shown children give n(n-1)/2
        // tests, for example 780 for 40 children. Rectangle::intersects needs a shared area, so
        // children that only touch along an edge are not reported.
        for (size_t j = i + 1; j < shown.size(); ++j)
            if (shown[i]->getBounds().intersects (shown[j]->getBounds()))
                problems.push_back (describe (*shown[i], nameOf (*shown[i])) + " overlaps " +
                                    describe (*shown[j], nameOf (*shown[j])));
    }
    return problems;
}
} // namespace veltrane::test
