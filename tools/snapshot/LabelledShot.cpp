/*
 * Draws a copy of an editor picture with its nine main areas outlined in amber and numbered, and a
 * navy legend strip below naming them in two columns. labelAreas recomputes the layout from the
 * picture's own size and tempo-sync flag, so the outlines only line up when the picture is the
 * editor rendered at that size and mode.
 */
#include "LabelledShot.h"

#include "editor/EditorLayout.h"
#include "editor/Palette.h"

namespace veltrane::snapshot
{
namespace
{
struct Area
{
    juce::Rectangle<int> bounds;
    const char* name;
};

// Lists the areas in legend order; an area's number is its position here plus one.
std::vector<Area> areasOf (const EditorLayout& l)
{
    // The preset bar has no single rectangle, so it is the union of four of its parts, grown by 4
    // pixels on each side.
    const auto header = l.presetCaption.getUnion (l.bankSelector).getUnion (l.menu).getUnion (l.bypass);
    return {
        {header.expanded (4), "Preset bar: bank, preset, SAVE, LOAD, INIT, undo, bypass, MENU"},
        {l.delayTypeBox.getUnion (l.stereoModeBox), "Delay type and stereo mode"},
        {l.feedbackToneTitle.getUnion (l.drive.control).getUnion (l.highCut.control).getUnion (l.lowCut.control),
         "Feedback tone: drive, low and high cut"},
        {l.inputMeters, "Input meters"},
        {l.feedbackEnginePanel, "Feedback engine: switch, bloom, density, smear, KILL"},
        {l.epicEnginePanel, "Time and epic engine: note or ms, EPIC, REPEAT, FREEZE, THROW"},
        {l.spacePanel, "Space and mix: width, diffusion, low guard, damping, mix"},
        {l.tailDuckBox, "Tail and duck"},
        {l.outputBox.getUnion (l.outputMeters), "Output gain and output meters"},
    };
}
} // namespace

juce::Image labelAreas (const juce::Image& editorPicture, bool tempoSync)
{
    const int width = editorPicture.getWidth();
    const int height = editorPicture.getHeight();
    const auto areas = areasOf (computeEditorLayout (width, height, tempoSync));
    // Two legend columns, rounded up: nine areas give five rows, so the strip is 16 + 5 × 22 = 126
    // pixels tall.
    const int legendRows = ((int)areas.size() + 1) / 2;
    const int rowHeight = 22;

    juce::Image labelled (juce::Image::RGB, width, height + 16 + legendRows * rowHeight, true);
    juce::Graphics g (labelled);
    // Covers the whole image, so the legend strip below the picture is navy too.
    g.fillAll (palette::navy);
    g.drawImageAt (editorPicture, 0, 0);

    const juce::Colour mark (0xFFFFB020); // an amber that none of the editor's colours is
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    for (size_t i = 0; i < areas.size(); ++i)
    {
        const auto number = juce::String ((int)i + 1);
        const auto box = areas[i].bounds.toFloat().reduced (1.0f);
        g.setColour (mark);
        g.drawRoundedRectangle (box, 6.0f, 2.0f);
        // Centred on the box's corner, so it covers as little of the area's own caption as it can.
        const auto badge =
            juce::Rectangle<float> (18.0f, 18.0f).withCentre (box.getTopLeft().translated (-2.0f, -2.0f));
        g.fillEllipse (badge);
        g.setColour (palette::black);
        g.drawText (number, badge, juce::Justification::centred);

        // Areas fill the left column first: with five rows, areas 1 to 5 go left and 6 to 9 right.
        const int column = (int)i / legendRows;
        const int row = (int)i % legendRows;
        const auto entry =
            juce::Rectangle<int> (12 + column * (width / 2), height + 8 + row * rowHeight, width / 2 - 16, rowHeight);
        // An 18-pixel badge at the entry's left edge, centred in its 22-pixel row; the caption
        // starts 26 pixels in and is cut with an ellipsis if too long.
        const auto entryBadge = entry.withWidth (18).withSizeKeepingCentre (18, 18).toFloat();
        g.setColour (mark);
        g.fillEllipse (entryBadge);
        g.setColour (palette::black);
        g.drawText (number, entryBadge, juce::Justification::centred);
        g.setColour (palette::ice);
        g.drawText (areas[i].name, entry.withTrimmedLeft (26), juce::Justification::centredLeft, true);
    }
    return labelled;
}
} // namespace veltrane::snapshot
