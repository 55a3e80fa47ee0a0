/*
 * Draws the editor's knobs, the output fader, combo boxes and button text, and hands the two
 * switches and the note-modifier toggles, picked by component id, to their own drawing functions.
 * Knob drawing takes its dial square from knobGeometry and its arcs from buildArcPath, and ends
 * with drawKnobHostState. Label and button fonts go through fitFont, which shrinks a font until
 * its text fits; getTextButtonFont and drawButtonText share textButtonArea so the text is measured
 * in the box it is drawn in. The combo-box arrow and the box's label share comboBoxArrowWidth, so
 * the label ends where the arrow strip begins.
 */
#include "editor/CeruvanLookAndFeel.h"

#include "editor/ComponentIds.h"
#include "editor/KnobHostState.h"
#include "editor/Palette.h"
#include "editor/SwitchDrawing.h"

#include <algorithm>
#include <cmath>

namespace veltrane
{
namespace
{
using juce::Colour;

// Keeps stroke widths that scale with the knob within fixed pixel limits; lo must not exceed hi.
float clampf (float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Rounded caps and curved joins make the straight segments of buildArcPath's polylines read as a
// smooth arc.
void strokeArc (juce::Graphics& g, const juce::Path& arc, Colour colour, float thickness)
{
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Screen y grows downward, so a larger angle moves the point clockwise.
juce::Point<float> polar (float cx, float cy, float radius, float angle)
{
    return {cx + radius * std::cos (angle), cy + radius * std::sin (angle)};
}
} // namespace

CeruvanLookAndFeel::CeruvanLookAndFeel()
{
    using namespace veltrane;
    // Defaults for sliders that set no colours of their own; styleKnob sets the same knob colours
    // on each control.
    setColour (juce::Slider::rotarySliderFillColourId, palette::blue);
    setColour (juce::Slider::rotarySliderOutlineColourId, Colour (0x3D3C8BA9));
    setColour (juce::Slider::thumbColourId, palette::ice);
    setColour (juce::Slider::textBoxTextColourId, palette::ice);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
}

CeruvanLookAndFeel::KnobGeometry CeruvanLookAndFeel::knobGeometry (int x, int y, int width, int height)
{
    // The 8 pixels come off the left and top only, and the dial is the smaller side less 8 more;
    // e.g. 100 by 120 at (0, 0) gives side 92, dial 84, left 8, top 18, centre (50, 60) and arc
    // radius 40.32. Sizes are held at zero, so a tiny area yields an empty dial, not negative
    // sizes.
    const float w = std::max ((float)width - 8.0f, 0.0f);
    const float h = std::max ((float)height - 8.0f, 0.0f);
    const float s = std::min (w, h);
    const float d = std::max (s - 8.0f, 0.0f);
    const float kx = (float)x + 8.0f + w / 2.0f - s / 2.0f;
    const float ky = (float)y + 8.0f + h / 2.0f - s / 2.0f;
    // An arc radius of 0.48 of the dial keeps the arcs just inside its rim at 0.5.
    return {s, kx, ky, d, kx + d / 2.0f, ky + d / 2.0f, 0.48f * d};
}

juce::Path CeruvanLookAndFeel::buildArcPath (float centreX, float centreY, float radius, float a0, float a1)
{
    // One segment per 0.035 radian of sweep, at least two: a 4.7-radian sweep gives round(134.3) =
    // 134 segments, and a zero sweep still gives two zero-length ones.
    const int segments = std::max (2, (int)std::lround (std::abs (a1 - a0) / 0.035f));
    juce::Path path;
    for (int i = 0; i <= segments; ++i)
    {
        // Points are spaced evenly, so the last lands exactly on a1 and the path runs from a0
        // toward a1 even when a1 is smaller.
        const float angle = a0 + ((float)i / (float)segments) * (a1 - a0);
        const auto point = polar (centreX, centreY, radius, angle);
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    return path;
}

void CeruvanLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float startAngle, float endAngle, juce::Slider& slider)
{
    const auto geometry = knobGeometry (x, y, width, height);
    const float s = geometry.side;
    const float d = geometry.dial;
    const float kx = geometry.left;
    const float ky = geometry.top;
    const float cx = geometry.centreX;
    const float cy = geometry.centreY;
    const float r = geometry.arcRadius;
    // JUCE passes sliderPos here as a proportion from 0 to 1, so the angle lands between
    // startAngle and endAngle.
    const float angle = startAngle + sliderPos * (endAngle - startAngle);

    // Drop shadow, shifted 1.2 left and down and 2.4 larger than the dial.
    g.setColour (Colour (0x75000000));
    g.fillEllipse (kx - 1.2f, ky + 1.2f, d + 2.4f, d + 2.4f);

    juce::ColourGradient body (Colour (0xFF172734), kx + 0.34f * d, ky + 0.24f * d, Colour (0xFF03070D), kx + d, ky + d,
                               true);
    body.addColour (0.56, Colour (0xFF081622));
    g.setGradientFill (body);
    g.fillEllipse (kx, ky, d, d);

    g.setColour (Colour (0x9E010307));
    g.drawEllipse (kx - 1.0f, ky - 1.0f, d + 2.0f, d + 2.0f, 1.2f);
    g.setColour (Colour (0x3D3C8BA9));
    g.drawEllipse (kx + 1.0f, ky + 1.0f, std::max (d - 2.0f, 0.0f), std::max (d - 2.0f, 0.0f), 1.1f);

    g.setColour (Colour (0x0EFFFFFF));
    // Faint highlight in the upper dial; its height is 0.6 of the dial less the arc radius, held
    // at zero, which with a radius of 0.48 of the dial comes to 0.12 of it.
    g.fillEllipse (kx + 0.2f * d, ky + 0.2f * d, 0.6f * d, std::max (0.6f * d - r, 0.0f));

    // Eleven ticks at tenths of the sweep, from 0.51 to 0.56 of the dial out from the centre; the
    // two end ticks are thicker and more opaque.
    for (int i = 0; i <= 10; ++i)
    {
        const float theta = startAngle + ((float)i / 10.0f) * (endAngle - startAngle);
        const bool end = i == 0 || i == 10;
        g.setColour (palette::azure.withAlpha ((juce::uint8) (end ? 0x52 : 0x21)));
        g.drawLine ({polar (cx, cy, 0.51f * d, theta), polar (cx, cy, 0.56f * d, theta)}, end ? 1.0f : 0.7f);
    }

    // Three strokes on one radius: the full track, then a wide glow and a narrower core along the
    // value arc. Widths scale with the side within limits: side 92 gives 4.0, 7.4 and 5.2, side 40
    // gives 2.2, 4.8 and 3.0.
    strokeArc (g, buildArcPath (cx, cy, r, startAngle, endAngle), Colour (0xB80F2232), clampf (0.05f * s, 2.2f, 4.0f));
    const auto valueArc = buildArcPath (cx, cy, r, startAngle, angle);
    strokeArc (g, valueArc, Colour (0x520080FF), clampf (0.09f * s, 4.8f, 7.4f));
    // The core takes the slider's own fill colour, so a control that sets it shows it here.
    strokeArc (g, valueArc, slider.findColour (juce::Slider::rotarySliderFillColourId),
               clampf (0.064f * s, 3.0f, 5.2f));

    // The pointer runs from 0.3 to 0.5 of the arc radius along the value angle; its end gets a
    // glow and a dot sized from t.
    const auto pointerEnd = polar (cx, cy, 0.5f * r, angle);
    g.setColour (Colour (0xD12DD3CD));
    g.drawLine ({polar (cx, cy, 0.3f * r, angle), pointerEnd}, clampf (0.024f * s, 1.2f, 2.0f));

    // For side 92, t is held at 3.8, giving an 11.4-pixel glow and a 5.13-pixel dot.
    const float t = clampf (0.044f * s, 1.8f, 3.8f);
    g.setColour (Colour (0x3D2DD3CD));
    g.fillEllipse (juce::Rectangle<float> (3.0f * t, 3.0f * t).withCentre (pointerEnd));
    g.setColour (palette::sky);
    g.fillEllipse (juce::Rectangle<float> (1.35f * t, 1.35f * t).withCentre (pointerEnd));

    g.setColour (Colour (0x333C8BA9));
    g.drawEllipse (kx + 0.13f * d, ky + 0.13f * d, 0.74f * d, 0.74f * d, 1.0f);

    // Drawn last, so whatever drawKnobHostState adds lies over the dial, arcs and pointer.
    drawKnobHostState (g, slider, {cx, cy}, r, s, startAngle, endAngle);
}

// The area JUCE passes is where it maps the range: the slider less its value box, less the
// thumb radius at each end. The track spans exactly that, so the thumb sits at sliderPos for
// every value from one end to the other; the frame reaches the thumb radius further out.
void CeruvanLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The frame starts a thumb radius left of x less a 2-pixel inset and is two radii wider than
    // the range less 4; radius 11 and width 200 give 218 pixels starting at x - 9.
    const float indent = (float)getSliderThumbRadius (slider);
    const float left = (float)x - indent + 2.0f;
    const float top = (float)y + 2.0f;
    const float w = std::max ((float)width + 2.0f * indent - 4.0f, 0.0f);
    const float h = std::max ((float)height - 4.0f, 0.0f);
    const float tx = (float)x;
    const float tl = std::max ((float)width, 0.0f);
    // The 5-pixel track is centred vertically in the frame.
    const float ty = top + h / 2.0f - 2.5f;
    // Clamping keeps the thumb and the fill within the track's ends.
    const float hx = clampf (sliderPos, tx, tx + tl);
    const auto trackColour = slider.findColour (juce::Slider::trackColourId);

    const juce::Rectangle<float> bounds{left, top, w, h};
    g.setGradientFill (
        juce::ColourGradient (Colour (0xFF030D15), left, top, Colour (0xFF01060B), left + w, top + h, false));
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (Colour (0x423C8BA9));
    g.drawRoundedRectangle (bounds, 5.0f, 1.0f);
    g.setColour (Colour (0x09FFFFFF));
    g.drawRoundedRectangle (left + 1.0f, top + 1.0f, std::max (w - 2.0f, 0.0f), std::max (h - 2.0f, 0.0f), 4.0f, 1.0f);

    g.setColour (Colour (0x61000000));
    g.fillRoundedRectangle (tx, ty - 2.0f, tl, 9.0f, 4.0f);
    g.setColour (Colour (0x293C8BA9));
    g.fillRoundedRectangle (tx, ty, tl, 5.0f, 3.0f);

    // Zero at the minimum, where both fill rectangles have no width.
    const float filled = std::max (hx - tx, 0.0f);
    juce::ColourGradient fill (trackColour.withAlpha ((juce::uint8)0xF0), tx, ty,
                               trackColour.brighter (0.32f).withAlpha ((juce::uint8)0xD1), tx + filled, ty + 5.0f,
                               false);
    fill.addColour (0.72, trackColour.brighter (0.55f).withAlpha ((juce::uint8)0xB2));
    g.setGradientFill (fill);
    g.fillRoundedRectangle (tx, ty, filled, 5.0f, 3.0f);
    g.setColour (trackColour.withAlpha ((juce::uint8)0x21));
    // A taller, faint band around the fill gives it a glow.
    g.fillRoundedRectangle (tx, ty - 3.0f, filled, 11.0f, 5.0f);

    // The 5.5 by 16 thumb is centred on hx and on the track's centre line at ty + 2.5.
    const float thumbLeft = hx - 2.75f;
    const float thumbTop = ty - 5.5f;
    g.setColour (Colour (0x59000000));
    g.fillRoundedRectangle (thumbLeft, thumbTop + 1.0f, 5.5f, 16.0f, 3.5f);
    g.setColour (palette::ice);
    g.fillRoundedRectangle (thumbLeft, thumbTop, 5.5f, 16.0f, 3.5f);
    g.setColour (trackColour.withAlpha ((juce::uint8)0x6B));
    g.drawRoundedRectangle (thumbLeft - 2.0f, thumbTop - 1.0f, 9.5f, 18.0f, 4.0f, 1.0f);
}

int CeruvanLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // Room at each end of the fader's track for the thumb and its outline.
    return slider.isRotary() ? LookAndFeel_V4::getSliderThumbRadius (slider) : 11;
}

void CeruvanLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                               const juce::Colour& backgroundColour, bool highlighted, bool down)
{
    // Ids compare case-sensitively; any button without a switch id gets the stock background.
    const auto id = button.getComponentID();
    if (id == componentIds::timeModeSwitch)
        drawTimeModeSwitch (g, button, highlighted, down);
    else if (id == componentIds::feedbackEngineSwitch)
        drawFeedbackEngineSwitch (g, button, highlighted, down);
    else
        LookAndFeel_V4::drawButtonBackground (g, button, backgroundColour, highlighted, down);
}

void CeruvanLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto id = button.getComponentID();
    if (id == componentIds::timeModeSwitch)
        return; // the background draws both labels
    if (id == componentIds::feedbackEngineSwitch)
    {
        drawFeedbackEngineSwitchText (g, button);
        return;
    }
    // Disabled buttons draw their text at half alpha in the toggle state's colour.
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (
        button
            .findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
            .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.drawText (button.getButtonText(), textButtonArea (button), juce::Justification::centred, false);
}

juce::Rectangle<int> CeruvanLookAndFeel::textButtonArea (const juce::TextButton& button)
{
    // Insets of at most 4: vertically 30% of the height if less, horizontally an eighth of the
    // width if less; a 20-wide, 24-high button loses 2 at each side and 4 at top and bottom.
    const int yIndent = std::min (4, button.proportionOfHeight (0.3f));
    return button.getLocalBounds().reduced (std::min (4, button.getWidth() / 8), yIndent);
}

juce::Font CeruvanLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    const auto area = textButtonArea (button);
    // Starts at 60% of the button height, capped at 16, then shrinks to fit the area.
    return fitFont (juce::Font (std::min (16.0f, (float)buttonHeight * 0.6f)), button.getButtonText(),
                    (float)area.getWidth(), (float)area.getHeight());
}

juce::Font CeruvanLookAndFeel::fitFont (juce::Font font, const juce::String& text, float width, float height,
                                        float minimumHeight)
{
    // A font taller than the box drops straight to the box height, but not below minimumHeight, so
    // a very short box still gets minimumHeight.
    if (font.getHeight() > height)
        font.setHeight (std::max (height, minimumHeight));
    // Then half-pixel steps until the string fits the width; the loop stops at minimumHeight even
    // if it still does not fit, so 16 down to 7 takes at most 18 steps.
    while (font.getHeight() > minimumHeight && font.getStringWidthFloat (text) > width)
        font.setHeight (std::max (font.getHeight() - 0.5f, minimumHeight));
    return font;
}

juce::Font CeruvanLookAndFeel::getLabelFont (juce::Label& label)
{
    // The label's border comes off its bounds so the text is fitted to the area it is drawn in.
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    return fitFont (label.getFont(), label.getText(), (float)area.getWidth(), (float)area.getHeight());
}

void CeruvanLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // A prefix match covers both the dot and the triplet toggles.
    if (button.getComponentID().startsWith (componentIds::noteModifierPrefix))
        drawNoteModifier (g, button, highlighted, down);
    else
        LookAndFeel_V4::drawToggleButton (g, button, highlighted, down);
}

juce::Font CeruvanLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // The same font is set on the box's label by positionComboBoxText.
    if (box.getComponentID() == componentIds::syncNoteSelector)
        return juce::Font (31.0f, juce::Font::bold);
    return juce::Font (14.0f, juce::Font::plain);
}

int CeruvanLookAndFeel::comboBoxArrowWidth (const juce::ComboBox& box)
{
    // As wide as the box is high, within 16 to 30: 24 high gives 24, 40 high gives 30.
    return juce::jlimit (16, 30, box.getHeight());
}

void CeruvanLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                       juce::ComboBox& box)
{
    const juce::Rectangle<int> boxBounds (0, 0, width, height);
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (boxBounds.toFloat(), 3.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (boxBounds.toFloat().reduced (0.5f, 0.5f), 3.0f, 1.0f);

    // The arrow is 14 wide, centred in the strip less its right margin.
    const int strip = comboBoxArrowWidth (box);
    // Strip centre less a right margin of 5 for a 30-pixel strip, 1 otherwise; width 200 with a 30
    // strip puts the arrow's centre at 180.
    const float centreX = (float)width - (float)strip / 2.0f - (strip >= 30 ? 5.0f : 1.0f);
    const float centreY = (float)height / 2.0f;
    juce::Path arrow;
    // A downward V, 5 deep.
    arrow.startNewSubPath (centreX - 7.0f, centreY - 2.0f);
    arrow.lineTo (centreX, centreY + 3.0f);
    arrow.lineTo (centreX + 7.0f, centreY - 2.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (2.0f));
}

void CeruvanLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label stops at the arrow strip inside a 1-pixel frame, and its width is held at zero
    // when the box is narrower than the strip.
    label.setBounds (1, 1, std::max (0, box.getWidth() - comboBoxArrowWidth (box)), box.getHeight() - 2);
    label.setBorderSize ({0, 4, 0, 2});
    label.setFont (getComboBoxFont (box));
}
} // namespace veltrane
