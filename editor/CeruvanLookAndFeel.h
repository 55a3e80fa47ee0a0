#pragma once

#include "editor/EmbeddedTypeface.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace veltrane
{
// The editor's own drawing of knobs, the output fader, the switches and the note modifiers.
// Everything else is LookAndFeel_V4 with the colours each control sets, in the embedded typeface.
class CeruvanLookAndFeel : public fonts::EmbeddedTypefaceLookAndFeel
{
public:
    CeruvanLookAndFeel();

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float startAngle,
                           float endAngle, juce::Slider& slider) override;
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    int getSliderThumbRadius (juce::Slider& slider) override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;

    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool down, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

    // Every label (captions, value boxes, selector texts) is drawn in its own font made just small
    // enough for its text to fit its box on one line, so no text is squeezed or cut.
    juce::Font getLabelFont (juce::Label& label) override;
    // A button's text is drawn on one line in this font, inside textButtonArea.
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    static juce::Rectangle<int> textButtonArea (const juce::TextButton& button);
    // Width of the strip at a selector's right end that holds its arrow.
    static int comboBoxArrowWidth (const juce::ComboBox& box);

    // The font, made smaller in half-pixel steps (not below minimumHeight) until the text fits
    // the width and the height.
    static juce::Font fitFont (juce::Font font, const juce::String& text, float width, float height,
                               float minimumHeight = 7.0f);

    // Where a knob's dial sits in the area the slider leaves for it.
    struct KnobGeometry
    {
        float side;             // smaller side of the area less 8
        float left, top, dial;  // dial's bounding square
        float centreX, centreY; // dial centre
        float arcRadius;
    };
    static KnobGeometry knobGeometry (int x, int y, int width, int height);

    // Angles in radians from the +x axis toward +y (screen y points down). The polyline has
    // max(2, round(|a1 - a0| / 0.035)) segments.
    static juce::Path buildArcPath (float centreX, float centreY, float radius, float a0, float a1);
};
} // namespace veltrane
