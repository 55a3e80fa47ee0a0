#include "editor/EditorLayout.h"

#include <algorithm>

namespace veltrane
{
namespace
{
using Rect = juce::Rectangle<int>;

CaptionedBounds withCaption (Rect cell, int captionHeight)
{
    CaptionedBounds result;
    result.caption = cell.removeFromTop (captionHeight);
    result.control = cell;
    return result;
}

// A control of fixed size centred in an area (horizontal halving truncates), never larger
// than the area.
Rect centredIn (Rect area, int width, int height)
{
    width = std::min (width, area.getWidth());
    height = std::min (height, area.getHeight());
    return {area.getX() + (area.getWidth() - width) / 2, area.getY() + (area.getHeight() - height) / 2, width, height};
}

void layOutHeader (EditorLayout& layout, Rect header)
{
    header.removeFromLeft (290); // the painted title

    auto takeButton = [&header] (int width, int gapAfter)
    {
        const auto piece = header.removeFromRight (width).reduced (0, 10);
        header.removeFromRight (gapAfter);
        return piece;
    };
    layout.menu = takeButton (58, 4);
    layout.bypass = takeButton (68, 4);
    layout.redo = takeButton (46, 4);
    layout.undo = takeButton (48, 4);
    layout.init = takeButton (42, 4);
    layout.load = takeButton (46, 4);
    layout.save = takeButton (46, 6);

    auto presetArea = header.reduced (0, 6);
    layout.presetCaption = presetArea.removeFromTop (17);
    auto row = presetArea.removeFromTop (28);
    layout.bankSelector = row.removeFromLeft (74);
    row.removeFromLeft (6);
    auto arrows = row.removeFromRight (56);
    layout.previousPreset = arrows.removeFromLeft (26);
    arrows.removeFromLeft (4);
    layout.nextPreset = arrows.removeFromLeft (26);
    row.removeFromRight (6);
    layout.presetSelector = row.removeFromLeft (138);
}

void layOutLeftColumn (EditorLayout& layout, Rect column)
{
    layout.leftPanel = column;
    auto area = column.reduced (14, 10);
    layout.delayTypeTitle = area.removeFromTop (18);
    layout.delayTypeBox = area.removeFromTop (44);
    layout.delayTypeSelector = layout.delayTypeBox.reduced (10, 6);
    area.removeFromTop (6);
    layout.stereoModeTitle = area.removeFromTop (18);
    layout.stereoModeBox = area.removeFromTop (30);
    layout.stereoModeSelector = layout.stereoModeBox.reduced (10, 3);
    area.removeFromTop (8);
    area.removeFromTop (18); // untitled strip above DRIVE
    auto driveRow = area.removeFromTop (84);
    layout.drive = withCaption (driveRow.removeFromLeft (84), 16);
    area.removeFromTop (8);
    layout.feedbackToneTitle = area.removeFromTop (18);
    auto cutRow = area.removeFromTop (72);
    layout.lowCut = withCaption (cutRow.removeFromLeft (84), 16);
    cutRow.removeFromLeft (8);
    layout.highCut = withCaption (cutRow.removeFromLeft (84), 16);
    area.removeFromTop (14);
    layout.inputMeters = area.removeFromTop (170);
}

void layOutFeedbackEngine (EditorLayout& layout, Rect panel)
{
    layout.feedbackEnginePanel = panel;
    auto switchRow = panel.reduced (16, 10).removeFromTop (26);
    layout.feedbackEngineSwitch = switchRow.removeFromRight (84).reduced (0, 1);

    auto row = panel.reduced (20, 12);
    row.removeFromTop (34);
    row.removeFromBottom (6);
    const int cellWidth = std::max (0, (row.getWidth() - 30) / 4);
    Rect cells[4];
    for (int i = 0; i < 4; ++i)
    {
        if (i > 0)
            row.removeFromLeft (10);
        cells[i] = row.removeFromLeft (cellWidth);
    }
    layout.bloom = withCaption (cells[0].reduced (6, 0), 16);
    layout.density = withCaption (cells[1].reduced (6, 0), 16);
    layout.smear = withCaption (cells[2].reduced (6, 0), 16);
    layout.kill = centredIn (cells[3], 74, 34);
}

void layOutEpicEngine (EditorLayout& layout, Rect panel, int innerLeft, int innerWidth, bool tempoSync)
{
    layout.epicEnginePanel = panel;
    const int blockWidth = std::min (innerWidth, 174);

    // Painted time block and its tempo text.
    const int titleSpace = std::clamp (panel.getHeight() - 32, 0, 18);
    layout.timeBlock = {innerLeft, panel.getY() + 16 + titleSpace, blockWidth,
                        std::max (0, panel.getHeight() - 32 - titleSpace)};
    layout.tempoText = layout.timeBlock.reduced (12, 8).removeFromBottom (20);

    // Controls inside the time block.
    const Rect block{innerLeft, panel.getY(), blockWidth, panel.getHeight()};
    auto column = panel.reduced (0, 16);
    column.removeFromTop (18);
    column = column.reduced (0, 10);
    column.removeFromBottom (22); // tempo text row
    const auto switchRow = column.removeFromTop (24);
    layout.timeModeSwitch = centredIn (block.withY (switchRow.getY()).withHeight (switchRow.getHeight()), 108, 23);
    column.removeFromTop (4);
    if (tempoSync)
    {
        const auto modifierRow = column.removeFromTop (22);
        column.removeFromTop (4);
        const auto pair = centredIn (block.withY (modifierRow.getY()).withHeight (modifierRow.getHeight()), 104, 20);
        layout.noteDot = pair.withWidth (std::min (48, pair.getWidth()));
        layout.noteTriplet = pair.withTrimmedLeft (std::min (56, pair.getWidth()));
    }
    const auto noteArea = column;
    layout.noteSelector =
        Rect (block.getX() + 14, noteArea.getY(), std::max (0, blockWidth - 28), noteArea.getHeight()).reduced (0, 8);

    const int msWidth = std::min (tempoSync ? 106 : 126, blockWidth);
    const int msHeight = std::max (noteArea.getHeight(), tempoSync ? 58 : 78);
    layout.delayMs = withCaption ({block.getX() + (blockWidth - msWidth) / 2,
                                   noteArea.getY() + (noteArea.getHeight() - msHeight) / 2, msWidth, msHeight},
                                  16);

    // EPIC and REPEAT beside the time block.
    const auto knobBand = panel.reduced (0, 34);
    Rect knobRow{innerLeft, knobBand.getY(), innerWidth, knobBand.getHeight()};
    knobRow.removeFromLeft (blockWidth);
    knobRow.removeFromLeft (18);
    const int cellWidth = std::max (0, (knobRow.getWidth() - 14) / 2);
    layout.epic = withCaption (knobRow.removeFromLeft (cellWidth), 16);
    knobRow.removeFromLeft (14);
    layout.repeat = withCaption (knobRow.removeFromLeft (cellWidth), 16);

    // Performance buttons along the panel's bottom edge.
    const auto bottom = panel.withTrimmedTop (std::max (0, panel.getHeight() - 34));
    Rect buttons{innerLeft, bottom.getY(), innerWidth, bottom.getHeight()};
    buttons.removeFromLeft (194);
    layout.freeze = buttons.removeFromLeft (72);
    buttons.removeFromLeft (8);
    layout.throwButton = buttons.removeFromLeft (72);
    buttons.removeFromLeft (8);
    layout.panic = buttons.removeFromLeft (72);
}

void layOutSpace (EditorLayout& layout, Rect panel, int innerLeft, int innerWidth)
{
    layout.spacePanel = panel;
    auto band = panel.reduced (0, 12);
    band.removeFromTop (34);
    band.removeFromBottom (8);
    Rect row{innerLeft, band.getY(), innerWidth, band.getHeight()};
    const int cellWidth = std::max (0, (innerWidth - 32) / 5);
    CaptionedBounds* knobs[] = {&layout.width, &layout.diffusion, &layout.lowGuard, &layout.damping, &layout.mix};
    for (int i = 0; i < 5; ++i)
    {
        if (i > 0)
            row.removeFromLeft (8);
        *knobs[i] = withCaption (row.removeFromLeft (cellWidth).reduced (4, 0), 16);
    }
}

void layOutRightColumn (EditorLayout& layout, Rect column)
{
    layout.rightPanel = column;
    auto inner = column.reduced (14, 10);
    inner.removeFromTop (24); // panel title
    layout.outputMeters = inner.removeFromBottom (176);
    inner.removeFromBottom (12);
    layout.outputBox = inner.removeFromBottom (56);
    auto output = layout.outputBox;
    const auto caption = output.removeFromTop (15).reduced (10, 0);
    layout.outputGain = {caption, output.reduced (8, 0)};

    const auto rest = inner;
    const int r = rest.getHeight();
    layout.tailDuckBox = {rest.getX(), rest.getY(), rest.getWidth(), std::max (0, r - 12)};

    const int knobX = rest.getX() + 12;
    const int areaWidth = std::max (0, rest.getWidth() - 24);
    const int top = rest.getY() + 34;
    const int areaHeight = std::max (0, r - 60);
    layout.tailDuckTitle = {knobX, rest.getY() + 8, areaWidth, std::min (std::max (0, r - 28), 18)};

    const int tailWidth = std::min (areaWidth, std::clamp (juce::roundToInt (areaWidth * 0.58), 88, 104));
    const int tailHeight = std::min (areaHeight, 116);
    layout.tail = withCaption ({knobX, top + (areaHeight - tailHeight) / 2, tailWidth, tailHeight}, 14);

    const int gap = std::min (8, areaWidth - tailWidth);
    const int duckHeightSpace = std::max (0, areaHeight - 12);
    const int duckHeight = std::min (duckHeightSpace, 100);
    layout.duck = withCaption ({knobX + tailWidth + gap, top + 6 + (duckHeightSpace - duckHeight) / 2,
                                areaWidth - tailWidth - gap, duckHeight},
                               14);
}
} // namespace

EditorLayout computeEditorLayout (int width, int height, bool tempoSync)
{
    width = std::max (0, width);
    height = std::max (0, height);
    EditorLayout layout;

    layOutHeader (layout, {22, 12, std::max (0, width - 44), std::clamp (height - 24, 0, 48)});

    auto body = Rect (0, 0, width, height).reduced (22, 22);
    body.removeFromTop (72);
    const int columnHeight = std::min (body.getHeight(), 524);
    layOutRightColumn (layout, body.removeFromRight (220));
    layOutLeftColumn (layout, body.removeFromLeft (204).withHeight (columnHeight));

    auto middle = body.reduced (18, 0).withHeight (columnHeight);
    const int innerLeft = middle.getX() + 16;
    const int innerWidth = std::max (0, middle.getWidth() - 32);
    layOutFeedbackEngine (layout, middle.removeFromTop (148));
    middle.removeFromTop (14);
    layOutEpicEngine (layout, middle.removeFromTop (206), innerLeft, innerWidth, tempoSync);
    middle.removeFromTop (14);
    layOutSpace (layout, middle.removeFromTop (142), innerLeft, innerWidth);
    return layout;
}
} // namespace veltrane
