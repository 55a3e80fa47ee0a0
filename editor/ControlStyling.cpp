/*
 * Helpers that give each kind of control its colours, value box and caption, and take it out of
 * keyboard focus. styleKnob and styleOutputFader style their caption through styleCaption, and
 * every helper ends in refuseFocus, so a later call such as the editor's configureAccessibility,
 * which turns focus back on, has to come after them.
 */
#include "editor/ControlStyling.h"

#include "editor/Palette.h"

namespace veltrane::styling
{
// Clicks take no focus either, so clicking a styled control leaves the host's keyboard focus where
// it was.
void refuseFocus (juce::Component& component)
{
    component.setWantsKeyboardFocus (false);
    component.setMouseClickGrabsKeyboardFocus (false);
}

void styleCaption (juce::Label& label, const juce::String& text, float fontHeight, juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (fontHeight, juce::Font::bold));
    label.setColour (juce::Label::textColourId, palette::slate);
    label.setJustificationType (justification);
    // Clicks pass through a caption to whatever lies under it.
    label.setInterceptsMouseClicks (false, false);
    refuseFocus (label);
}

void styleKnob (juce::Slider& knob, juce::Label& caption, const juce::String& captionText)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The value box is read-only here; makeValueBoxEditable, called after this, replaces the style
    // with an editable one.
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 72, 18);
    knob.setColour (juce::Slider::rotarySliderFillColourId, palette::blue);
    knob.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0x3D3C8BA9));
    knob.setColour (juce::Slider::thumbColourId, palette::ice);
    knob.setColour (juce::Slider::textBoxTextColourId, palette::ice);
    knob.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    knob.setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0x402DD3CD));
    refuseFocus (knob);
    styleCaption (caption, captionText, 10.0f, juce::Justification::centred);
}

void makeValueBoxEditable (juce::Slider& knob, int boxWidth)
{
    // Keeps the 18-pixel height but sets its own width; it must run after styleKnob, which would
    // make the box read-only again.
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, boxWidth, 18);
    knob.setTextBoxIsEditable (true);
}

void styleOutputFader (juce::Slider& fader, juce::Label& caption)
{
    fader.setSliderStyle (juce::Slider::LinearHorizontal);
    // Its value box, like the knobs', takes typed values; clicking it never moves the fader.
    fader.setTextBoxStyle (juce::Slider::TextBoxRight, false, faderValueBoxWidth, 18);
    fader.setTextBoxIsEditable (true);
    // drawLinearSlider reads trackColourId for the fill, its glow and the thumb outline.
    fader.setColour (juce::Slider::trackColourId, juce::Colour (0xBF0080FF));
    fader.setColour (juce::Slider::backgroundColourId, juce::Colour (0x1F3C8BA9));
    fader.setColour (juce::Slider::thumbColourId, palette::ice);
    fader.setColour (juce::Slider::textBoxTextColourId, palette::ice);
    fader.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x61020910));
    fader.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    fader.setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0x402DD3CD));
    refuseFocus (fader);
    styleCaption (caption, "OUT GAIN", 10.5f, juce::Justification::centredLeft);
}

void styleButton (juce::Button& button, const ButtonColours& colours, bool togglesOnClick)
{
    button.setColour (juce::TextButton::buttonColourId, colours.background);
    button.setColour (juce::TextButton::buttonOnColourId, colours.backgroundOn);
    button.setColour (juce::TextButton::textColourOffId, colours.text);
    button.setColour (juce::TextButton::textColourOnId, colours.textOn);
    // togglesOnClick decides whether a click flips the toggle state, which drawButtonText uses to
    // choose the on or off text colour.
    button.setClickingTogglesState (togglesOnClick);
    refuseFocus (button);
}

void styleComboBox (juce::ComboBox& box, juce::Colour background, juce::Colour outline, juce::Colour text,
                    juce::Colour arrow, juce::Justification justification)
{
    box.setColour (juce::ComboBox::backgroundColourId, background);
    box.setColour (juce::ComboBox::outlineColourId, outline);
    box.setColour (juce::ComboBox::textColourId, text);
    box.setColour (juce::ComboBox::arrowColourId, arrow);
    box.setJustificationType (justification);
    refuseFocus (box);
}
} // namespace veltrane::styling
