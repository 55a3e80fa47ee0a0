/*
 * Paints the editor's rounded frames. Each box goes through drawFilledBox, which fills the area
 * and then strokes a one-pixel outline with the same corner radius. The panel and inset variants
 * only choose a fixed fill, radius and outline colour.
 */
#include "editor/PanelDrawing.h"

#include "editor/Palette.h"

#include <algorithm>

namespace veltrane
{
void drawFilledBox (juce::Graphics& g, juce::Rectangle<int> area, float corner, juce::Colour fill, juce::Colour outline)
{
    g.setColour (fill);
    g.fillRoundedRectangle (area.toFloat(), corner);
    g.setColour (outline);
    g.drawRoundedRectangle (area.toFloat(), corner, 1.0f);
}

void drawSectionPanel (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title)
{
    // The fill and outline are the palette's ink and steel with fixed alphas.
    drawFilledBox (g, area, 7.0f, juce::Colour (0xF504101A), juce::Colour (0x383C8BA9));
    if (title.isEmpty())
        return;
    g.setColour (palette::slate);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    // The title strip starts 14 px in and 10 px down, is at most 18 px tall and never negative. A
    // 200 by 30 panel gets a strip 172 wide and 10 tall.
    g.drawText (title,
                juce::Rectangle<int> (area.getX() + 14, area.getY() + 10, std::max (0, area.getWidth() - 28),
                                      std::min (std::max (0, area.getHeight() - 20), 18)),
                juce::Justification::centredLeft, false);
}

void drawSubsectionTitle (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    g.setColour (palette::slate);
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.drawText (text, area, juce::Justification::centredLeft, false);
}

void drawInsetBox (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent)
{
    // The outline keeps the accent's colour but sets its alpha to 0x5C, replacing whatever alpha
    // the caller passed.
    drawFilledBox (g, area, 6.0f, juce::Colour (0xEB020910), accent.withAlpha ((juce::uint8)0x5C));
}
} // namespace veltrane
