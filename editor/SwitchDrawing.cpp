/*
 * Paints the editor's custom toggles in button-local coordinates. Both switches start from the
 * same pill, drawn by drawPill with a diagonal gradient and an outline whose corner is half the
 * pill's height. Each then draws a thumb or knob about 4 px inside the pill, and its position and
 * colours follow the toggle state. Hover and press only change the strength of a white highlight
 * line, set through withOpacity. The note modifier also fades every colour to 34 % when disabled.
 */
#include "editor/SwitchDrawing.h"

#include "editor/Palette.h"

#include <algorithm>

namespace veltrane
{
namespace
{
using juce::Colour;

void fillWithGradient (juce::Graphics& g, juce::Rectangle<float> area, float corner, Colour from, Colour to)
{
    // The gradient is linear and runs from the area's top-left corner to its bottom-right corner.
    g.setGradientFill (
        juce::ColourGradient (from, area.getX(), area.getY(), to, area.getRight(), area.getBottom(), false));
    g.fillRoundedRectangle (area, corner);
}

// The rounded outer pill shared by both switches.
juce::Rectangle<float> pillBounds (const juce::Button& button)
{
    // Leaves 1.5 px on each side and 2 px above and below, so the 1.2 px outline stays inside the
    // button. Both sizes are clamped at zero for very small buttons.
    return {1.5f, 2.0f, std::max ((float)button.getWidth() - 3.0f, 0.0f),
            std::max ((float)button.getHeight() - 4.0f, 0.0f)};
}

// Fills and outlines the pill shared by both switches; returns it.
juce::Rectangle<float> drawPill (juce::Graphics& g, const juce::Button& button, Colour from, Colour to, Colour outline)
{
    const auto pill = pillBounds (button);
    const float corner = pill.getHeight() / 2.0f;
    fillWithGradient (g, pill, corner, from, to);
    g.setColour (outline);
    g.drawRoundedRectangle (pill, corner, 1.2f);
    return pill;
}

juce::Rectangle<float> nonNegative (float x, float y, float w, float h)
{
    return {x, y, std::max (w, 0.0f), std::max (h, 0.0f)};
}
} // namespace

juce::Colour withOpacity (juce::Colour colour, float opacity)
{
    // The opacity is scaled to 0..255 and clamped. For example, 0.4 gives an alpha of 102, and
    // values outside 0..1 give 0 or 255.
    return colour.withAlpha ((juce::uint8)juce::jlimit (0, 255, juce::roundToInt (opacity * 255.0f)));
}

void drawTimeModeSwitch (juce::Graphics& g, juce::Button& button, bool highlighted, bool down)
{
    const bool on = button.getToggleState();
    // f rises from idle to hover to pressed, and it only scales the thumb's white highlight.
    const float f = down ? 0.92f : (highlighted ? 0.76f : 0.54f);
    const auto pill = drawPill (g, button, Colour (on ? 0xFF0C232D : 0xFF05111B), Colour (on ? 0xFF020B12 : 0xFF01070D),
                                Colour (on ? 0x942DD3CD : 0x704AA4FF));

    // The inner track is inset 4 px from the pill on each side, so it starts at 5.5, 6.
    const float iw = std::max (pill.getWidth() - 8.0f, 0.0f);
    const float ih = std::max (pill.getHeight() - 8.0f, 0.0f);
    g.setColour (Colour (0x4C000000));
    g.fillRoundedRectangle (5.5f, 6.0f, iw, ih, ih / 2.0f);

    const float half = iw / 2.0f;
    // The thumb covers half the track: the left half, under SYNC, when on, and the right half,
    // under MS, when off. For a 60 px button the pill is 57 wide, iw is 49 and half is 24.5, so
    // the off thumb starts at 30.
    const float tx = on ? 5.5f : iw + 5.5f - half;
    const auto accent = on ? palette::teal : palette::azure;
    g.setColour (accent.withAlpha ((juce::uint8)0x29));
    // A faint glow, 2 px larger on each side, is drawn behind the thumb.
    g.fillRoundedRectangle (nonNegative (tx - 2.0f, 5.0f, half + 4.0f, ih + 2.0f), ih / 2.0f + 1.0f);
    const auto thumb = juce::Rectangle<float> (tx, 6.0f, half, ih);
    if (on)
        fillWithGradient (g, thumb, ih / 2.0f, palette::teal.brighter (0.18f), Colour (0xE04AA4FF));
    else
        fillWithGradient (g, thumb, ih / 2.0f, palette::azure.brighter (0.12f), Colour (0xFF346DA4));
    g.setColour (withOpacity (palette::white, f * 0.3f));
    g.drawRoundedRectangle (nonNegative (tx + 1.0f, 7.0f, half - 2.0f, ih - 2.0f), (ih - 2.0f) / 2.0f, 1.0f);

    const float textWidth = std::max (pill.getWidth() - 12.0f, 0.0f);
    // The text space is split into two equal labels starting at 7.5 px. Each label is coloured to
    // read against what lies under it: dark over the teal thumb, bright over the azure thumb, and
    // slate over the bare track.
    const float labelWidth = textWidth / 2.0f;
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.setColour (Colour (on ? 0xEB01050A : 0xB8789AAA));
    g.drawText ("SYNC", juce::Rectangle<float> (7.5f, 2.0f, labelWidth, pill.getHeight()), juce::Justification::centred,
                false);
    g.setColour (Colour (on ? 0xB8789AAA : 0xF0E0F1F8));
    g.drawText ("MS", juce::Rectangle<float> (7.5f + labelWidth, 2.0f, textWidth - labelWidth, pill.getHeight()),
                juce::Justification::centred, false);
}

void drawFeedbackEngineSwitch (juce::Graphics& g, juce::Button& button, bool highlighted, bool down)
{
    const bool on = button.getToggleState();
    const float f = down ? 0.95f : (highlighted ? 0.78f : 0.55f);
    const auto pill = drawPill (g, button, Colour (on ? 0xFF0D242E : 0xFF040D15), Colour (on ? 0xFF020C12 : 0xFF01060C),
                                Colour (on ? 0xB80080FF : 0x4D3C8BA9));

    // d is the knob's diameter, the pill's height less 8 px. trackEnd is the inner right edge of
    // the track.
    const float d = std::max (pill.getHeight() - 8.0f, 0.0f);
    const float trackEnd = std::max (pill.getWidth() - 8.0f, 0.0f) + 5.5f;
    // The knob sits at the right end when on and at the left end when off.
    const float kx = on ? trackEnd - d : 5.5f;

    if (on)
    {
        g.setColour (Colour (0x3D0080FF));
        // When on, the track is cut short by 0.35 d at its left end and still reaches trackEnd.
        g.fillRoundedRectangle (5.5f + 0.35f * d, 6.0f, std::max (trackEnd - 5.5f - 0.35f * d, 0.0f), d, d / 2.0f);
    }
    else
    {
        g.setColour (Colour (0x1A3C8BA9));
        // When off, the track is cut short by 0.35 d at its right end instead. The min keeps its
        // left edge from passing that end on a narrow button.
        g.fillRoundedRectangle (std::min (5.5f, trackEnd - 0.35f * d), 6.0f,
                                std::max (trackEnd - 0.35f * d - 5.5f, 0.0f), d, d / 2.0f);
    }

    g.setColour (Colour (0x6B000000));
    // A dark copy of the knob, 1.5 px lower, is drawn first as its shadow.
    g.fillEllipse (kx, 7.5f, d, d);
    const auto inner = on ? palette::blue.brighter (0.3f) : Colour (0xFF58707E);
    const auto outer = on ? Colour (0xC74AA4FF) : Colour (0xFF182632);
    // The gradient is radial, centred on the knob's top-left corner and reaching out to its
    // bottom-right corner.
    g.setGradientFill (juce::ColourGradient (inner, kx, 6.0f, outer, kx + d, 6.0f + d, true));
    g.fillEllipse (kx, 6.0f, d, d);
    g.setColour (withOpacity (palette::white, f * 0.42f));
    g.drawEllipse (kx + 2.0f, 8.0f, std::max (d - 4.0f, 0.0f), std::max (d - 4.0f, 0.0f), 1.0f);
}

void drawFeedbackEngineSwitchText (juce::Graphics& g, juce::Button& button)
{
    const bool on = button.getToggleState();
    // The text is at most 32 px wide and kept 8 px from each side. It sits at the left when on and
    // at the right when off, so it is always opposite the knob. For an 80 px button the text space
    // is 64, and the off text starts at x 40.
    const int textSpace = std::max (button.getWidth() - 16, 0);
    const int textWidth = std::min (textSpace, 32);
    const int x = on ? 8 : textSpace - textWidth + 8;
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.setColour (on ? palette::ice : palette::slate);
    g.drawText (button.getButtonText(), juce::Rectangle<int> (x, 0, textWidth, button.getHeight()),
                juce::Justification::centred, false);
}

void drawNoteModifier (juce::Graphics& g, juce::Button& button, bool highlighted, bool down)
{
    // a dims every colour when the button is disabled.
    const float a = button.isEnabled() ? 1.0f : 0.34f;
    const bool on = button.getToggleState();
    const float f = down ? 0.94f : (highlighted ? 0.76f : 0.52f);
    const float w = std::max ((float)button.getWidth() - 2.0f, 0.0f);
    const float h = std::max ((float)button.getHeight() - 2.0f, 0.0f);

    const juce::Rectangle<float> body{1.0f, 1.0f, w, h};
    g.setColour (withOpacity (palette::navy, 0.82f * a));
    g.fillRoundedRectangle (body, 4.0f);
    g.setColour (on ? withOpacity (palette::teal, 0.5f * a) : withOpacity (palette::steel, 0.24f * a));
    g.drawRoundedRectangle (body, 4.0f, 1.0f);

    // The check box is the body height less 3 and at most 13 px. It is centred on the button's
    // vertical middle, because h / 2 + 1 is that middle.
    const float s = std::max (std::min (h - 3.0f, 13.0f), 0.0f);
    const juce::Rectangle<float> box{2.0f, h / 2.0f + 1.0f - s / 2.0f, s, s};
    g.setColour (withOpacity (palette::black, 0.34f * a));
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (on ? withOpacity (palette::teal, 0.78f * a) : withOpacity (palette::steel, 0.42f * a));
    g.drawRoundedRectangle (box, 2.0f, 1.2f);

    if (on)
    {
        juce::Path tick;
        // The tick's points are fractions of s, so it scales with the box: from the left middle,
        // down to the lower part, then up to the top right.
        tick.startNewSubPath (box.getX() + 0.24f * s, box.getY() + 0.5f * s);
        tick.lineTo (box.getX() + 0.43f * s, box.getY() + 0.73f * s);
        tick.lineTo (box.getX() + 0.8f * s, box.getY() + 0.25f * s);
        g.setColour (withOpacity (palette::ice, f * a));
        g.strokePath (tick, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // The text starts 5 px right of the box, which itself begins at x 2.
    const int textLeft = juce::roundToInt (s) + 7;
    g.setFont (juce::Font (9.8f, juce::Font::bold));
    // Ice is used only when the button is enabled and on; every other case uses slate.
    g.setColour (withOpacity (button.isEnabled() && on ? palette::ice : palette::slate, a));
    g.drawText (button.getButtonText(),
                juce::Rectangle<int> (textLeft, 0, std::max (button.getWidth() - textLeft, 0), button.getHeight()),
                juce::Justification::centredLeft, false);
}
} // namespace veltrane
