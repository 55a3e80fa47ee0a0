/*
 * Draws an alert window for the embedded-typeface look-and-feel: a rounded outline, a background
 * clipped inside it, an optional icon and the message. alertIconArea decides whether there is an
 * icon and where; drawAlertBox draws a triangle or circle there with its mark cut out, then moves
 * the message right by iconColumn.
 */
#include "editor/EmbeddedTypeface.h"

namespace veltrane::fonts
{
namespace
{
constexpr int iconColumn = 80; // the message text starts this far right when there is an icon
} // namespace

juce::Rectangle<int> EmbeddedTypefaceLookAndFeel::alertIconArea (const juce::AlertWindow& alert)
{
    if (alert.getAlertType() == juce::MessageBoxIconType::NoIcon)
        return {};
    // Inside the frame's one-pixel line, level with the title.
    const int side = juce::jlimit (0, 56, alert.getHeight() - 28);
    // The side is the alert's height less 28, held to 0..56: a 60-pixel-high alert gets a 32-pixel
    // icon, any alert 84 or higher a 56-pixel one.
    return {14, 14, side, side};
}

void EmbeddedTypefaceLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                                const juce::Rectangle<int>&, juce::TextLayout& textLayout)
{
    constexpr float cornerSize = 4.0f;
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), cornerSize, 2.0f);

    const auto bounds = alert.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    int iconSpaceUsed = 0;
    if (const auto iconArea = alertIconArea (alert).toFloat(); !iconArea.isEmpty())
    {
        juce::Path icon;
        juce::String mark;
        juce::Colour colour;
        if (alert.getAlertType() == juce::MessageBoxIconType::WarningIcon)
        {
            mark = "!";
            icon.addTriangle (iconArea.getCentreX(), iconArea.getY(), iconArea.getRight(), iconArea.getBottom(),
                              iconArea.getX(), iconArea.getBottom());
            icon = icon.createPathWithRoundedCorners (5.0f);
            colour = juce::Colour (0x66ff2a00);
        }
        else
        {
            // NoIcon never gets here because its area is empty, so any type besides warning and
            // info shows a question mark.
            mark = alert.getAlertType() == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
            icon.addEllipse (iconArea);
            colour = juce::Colour (0xff00b0b9).withAlpha (0.4f);
        }
        juce::GlyphArrangement glyphs;
        // The mark is 70% of the icon's height, fitted into the lower 88% of the area so it sits a
        // little below centre.
        glyphs.addFittedText (juce::Font (iconArea.getHeight() * 0.7f, juce::Font::bold), mark, iconArea.getX(),
                              iconArea.getY() + iconArea.getHeight() * 0.12f, iconArea.getWidth(),
                              iconArea.getHeight() * 0.88f, juce::Justification::centred, 1);
        glyphs.createPath (icon);
        // The glyph outlines join the shape's path and are filled even-odd, so where the mark
        // overlaps the shape it stays unfilled and shows as a hole.
        icon.setUsingNonZeroWinding (false);
        g.setColour (colour);
        g.fillPath (icon);
        iconSpaceUsed = iconColumn;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // Text starts 30 pixels down and ends the button height plus 20 above the bottom; an icon
    // moves its left edge 80 right while the width stays that of the bounds.
    const juce::Rectangle<int> textBounds (bounds.getX() + iconSpaceUsed, 30, bounds.getWidth(),
                                           bounds.getHeight() - getAlertWindowButtonHeight() - 20);
    textLayout.draw (g, textBounds.toFloat());
}
} // namespace veltrane::fonts
