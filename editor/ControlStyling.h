#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Colours and set-up shared by groups of the editor's controls.
namespace veltrane::styling
{
struct ButtonColours
{
    juce::Colour background, backgroundOn, text, textOn;
};

// No child of the editor takes keyboard focus, not even when clicked.
void refuseFocus (juce::Component& component);

// A rotary knob with a read-only 72 x 18 value box below it, and its bold caption.
void styleKnob (juce::Slider& knob, juce::Label& caption, const juce::String& captionText);
// Lets the knob's value box be typed into, at the given width.
void makeValueBoxEditable (juce::Slider& knob, int boxWidth);
// The output fader: a horizontal track with an editable value box at its right end.
inline constexpr int faderValueBoxWidth = 58;
void styleOutputFader (juce::Slider& fader, juce::Label& caption);
void styleButton (juce::Button& button, const ButtonColours& colours, bool togglesOnClick);
void styleComboBox (juce::ComboBox& box, juce::Colour background, juce::Colour outline, juce::Colour text,
                    juce::Colour arrow, juce::Justification justification);
void styleCaption (juce::Label& label, const juce::String& text, float fontHeight, juce::Justification justification);
} // namespace veltrane::styling
