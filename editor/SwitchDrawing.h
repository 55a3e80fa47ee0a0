#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Drawing of the time-mode switch, the feedback-engine switch and the note modifiers, in
// button-local coordinates. The look-and-feel routes buttons here by component id.
namespace veltrane
{
// Pill with a sliding thumb under "SYNC" (on) or "MS" (off); draws both labels.
void drawTimeModeSwitch (juce::Graphics& g, juce::Button& button, bool highlighted, bool down);

// Pill with a round knob at the right (on) or left (off).
void drawFeedbackEngineSwitch (juce::Graphics& g, juce::Button& button, bool highlighted, bool down);
// The button text beside the knob: left of it when on, right of it when off.
void drawFeedbackEngineSwitchText (juce::Graphics& g, juce::Button& button);

// A small check box with the button's text ("Dot", "Tri").
void drawNoteModifier (juce::Graphics& g, juce::Button& button, bool highlighted, bool down);

// A palette colour at a fractional opacity, rounded to the nearest of 0..255.
juce::Colour withOpacity (juce::Colour colour, float opacity);
} // namespace veltrane
