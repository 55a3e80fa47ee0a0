/*
 * Turns a window size and the tempo-sync flag into one rectangle for every control and painted box
 * of the editor. computeEditorLayout trims the outer margin and header strip, caps the columns at
 * 524 rows, and measures in a Squeeze how far the window falls short of 980 x 640. It slices the
 * header first, then takes the right column and the left column off the body, and stacks the three
 * middle panels in what is left. Each helper cuts its area with removeFrom calls, which never hand
 * out more than remains, so rectangles shrink instead of going negative. Squeeze is the one piece
 * of state the helpers share, and it turns each shortfall into a size between a full value and a
 * least one.
 */
#include "editor/EditorLayout.h"

#include <algorithm>

namespace veltrane
{
namespace
{
using Rect = juce::Rectangle<int>;

// Gives the top captionHeight rows to the caption and the rest to the control; a cell shorter than
// the caption leaves an empty control.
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
    // For example, a 74 x 34 control in a 100 x 50 area sits 13 in from the left and 8 down from
    // the top.
    return {area.getX() + (area.getWidth() - width) / 2, area.getY() + (area.getHeight() - height) / 2, width, height};
}

// A size that shrinks from `full` at the default window to `least` at the smallest, in step
// with how much of the window's room is missing (`squeeze` of `most`).
int squeezed (int full, int least, int squeeze, int most)
{
    // Example: squeezed (290, 170, 60, 120) = 290 - 120 * 60 / 120 = 230. A negative squeeze, from
    // a larger window, clamps to 0 and gives full; one past most gives least.
    return full - (full - least) * std::clamp (squeeze, 0, most) / most;
}

// The window's shortfall below the default size, which the panels give up between them so
// that every control stays whole down to the smallest window.
struct Squeeze
{
    int across; // 0 at 980 wide and more, 120 at the smallest width, 860
    int down;   // 0 when the columns have their 524 rows, 80 at the smallest height, 560
    // Both helpers scale linearly between the two sizes. width (204, 164) is 204 at 980 wide, 184
    // at 920 and 164 at 860.
    int width (int full, int least) const { return squeezed (full, least, across, 120); }
    int height (int full, int least) const { return squeezed (full, least, down, 80); }
};

// Takes the title from the left, then the header buttons from the right, and gives the preset bar
// the middle.
void layOutHeader (EditorLayout& layout, Rect header, const Squeeze& squeeze)
{
    // The painted title gives up room first, so the preset selector keeps its width.
    layout.title = header.removeFromLeft (squeeze.width (290, 170));

    // Takes a button from the right edge of the header, 10 shorter at top and bottom, then drops
    // the gap to its left.
    auto takeButton = [&header] (int width, int gapAfter)
    {
        const auto piece = header.removeFromRight (width).reduced (0, 10);
        header.removeFromRight (gapAfter);
        return piece;
    };
    // The buttons and their gaps take 384 columns. Between 860 and 980 wide the title gives up
    // exactly the width the window loses, so the preset row keeps 262 columns.
    layout.menu = takeButton (58, 4);
    layout.bypass = takeButton (68, 4);
    layout.redo = takeButton (46, 4);
    layout.undo = takeButton (48, 4);
    layout.init = takeButton (42, 4);
    layout.load = takeButton (46, 4);
    layout.save = takeButton (46, 6);

    // The caption sits above the row that holds the bank box, the preset box and the two arrows.
    auto presetArea = header.reduced (0, 6);
    layout.presetCaption = presetArea.removeFromTop (17);
    auto row = presetArea.removeFromTop (28);
    layout.bankSelector = row.removeFromLeft (74);
    row.removeFromLeft (6);
    // The arrows are cut from the row's right end before the preset box, which gets at most 138 of
    // what remains.
    auto arrows = row.removeFromRight (56);
    layout.previousPreset = arrows.removeFromLeft (26);
    arrows.removeFromLeft (4);
    layout.nextPreset = arrows.removeFromLeft (26);
    row.removeFromRight (6);
    layout.presetSelector = row.removeFromLeft (138);
}

void layOutLeftColumn (EditorLayout& layout, Rect column, const Squeeze& squeeze)
{
    // The whole column is kept for the painted panel; its controls sit 14 in from the sides and 10
    // from the top.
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
    // The strip above DRIVE shrinks from 18 to 8 as the window loses height.
    area.removeFromTop (squeeze.height (18, 8)); // untitled strip above DRIVE
    // Two knobs plus an 8 gap per row, each at most 84 wide. At 980 wide the inner column is 176,
    // giving 84; at 860 it is 136, giving 64.
    const int knobWidth = std::clamp ((area.getWidth() - 8) / 2, 0, 84);
    auto driveRow = area.removeFromTop (squeeze.height (84, 72));
    // DRIVE takes only the row's left cell; the right half stays empty.
    layout.drive = withCaption (driveRow.removeFromLeft (knobWidth), 16);
    area.removeFromTop (8);
    layout.feedbackToneTitle = area.removeFromTop (18);
    auto cutRow = area.removeFromTop (72);
    layout.lowCut = withCaption (cutRow.removeFromLeft (knobWidth), 16);
    cutRow.removeFromLeft (8);
    layout.highCut = withCaption (cutRow.removeFromLeft (knobWidth), 16);
    area.removeFromTop (squeeze.height (14, 8));
    // The input meters get whatever height is left, up to 170.
    layout.inputMeters = area.removeFromTop (170);
}

void layOutFeedbackEngine (EditorLayout& layout, Rect panel)
{
    layout.feedbackEnginePanel = panel;
    // The switch sits at the right end of the panel's top row, 84 wide.
    auto switchRow = panel.reduced (16, 10).removeFromTop (26);
    layout.feedbackEngineSwitch = switchRow.removeFromRight (84).reduced (0, 1);

    auto row = panel.reduced (20, 12);
    row.removeFromTop (34);
    row.removeFromBottom (6);
    // Four cells with three 10 gaps. A 476-wide panel leaves 436 inside, so (436 - 30) / 4 = 101
    // per cell.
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
    // The kill button is a fixed 74 x 34 centred in the fourth cell, smaller only if the cell is.
    layout.kill = centredIn (cells[3], 74, 34);
}

// The time block sits at the inner left, EPIC and REPEAT to its right and the performance buttons
// along the bottom. In ms mode noteDot and noteTriplet are never set and stay empty rectangles.
void layOutEpicEngine (EditorLayout& layout, Rect panel, int innerLeft, int innerWidth, bool tempoSync)
{
    layout.epicEnginePanel = panel;
    // The block is 174 wide unless the panel's inner width is smaller.
    const int blockWidth = std::min (innerWidth, 174);

    // Painted time block and its tempo text.
    const int titleSpace = std::clamp (panel.getHeight() - 32, 0, 18);
    // A 206-high panel puts the block 34 below the panel top and makes it 156 high; a panel of 32
    // rows or fewer gives a block of height 0.
    layout.timeBlock = {innerLeft, panel.getY() + 16 + titleSpace, blockWidth,
                        std::max (0, panel.getHeight() - 32 - titleSpace)};
    // The tempo text uses the bottom 20 rows of the block, inside its 12 and 8 padding.
    layout.tempoText = layout.timeBlock.reduced (12, 8).removeFromBottom (20);

    // Controls inside the time block.
    const Rect block{innerLeft, panel.getY(), blockWidth, panel.getHeight()};
    // At 206 high the column ends up 114 rows tall: 16 + 16 + 18 + 10 + 10 + 22 are cut away.
    auto column = panel.reduced (0, 16);
    column.removeFromTop (18);
    column = column.reduced (0, 10);
    column.removeFromBottom (22); // tempo text row
    const auto switchRow = column.removeFromTop (24);
    // The switch is centred horizontally on the block, not on the whole panel.
    layout.timeModeSwitch = centredIn (block.withY (switchRow.getY()).withHeight (switchRow.getHeight()), 108, 23);
    column.removeFromTop (4);
    // Only tempo sync has the dot and triplet row, which takes the note area's top 26 rows.
    if (tempoSync)
    {
        const auto modifierRow = column.removeFromTop (22);
        column.removeFromTop (4);
        const auto pair = centredIn (block.withY (modifierRow.getY()).withHeight (modifierRow.getHeight()), 104, 20);
        // Dot takes the pair's left 48 columns and triplet the part past its first 56, leaving an
        // 8 gap between them.
        layout.noteDot = pair.withWidth (std::min (48, pair.getWidth()));
        layout.noteTriplet = pair.withTrimmedLeft (std::min (56, pair.getWidth()));
    }
    const auto noteArea = column;
    // A short panel keeps the selector at least 26 high by giving up its margins first.
    const int noteMargin = std::clamp ((noteArea.getHeight() - 26) / 2, 0, 8);
    // The note selector spans the block less 14 at each side. In the smallest sync panel the note
    // area is 34 high, so its margin is (34 - 26) / 2 = 4 and the selector stays 26 high.
    layout.noteSelector = Rect (block.getX() + 14, noteArea.getY(), std::max (0, blockWidth - 28), noteArea.getHeight())
                              .reduced (0, noteMargin);

    // The knob fills the note area, and reaches past it only where the panel has room to spare.
    const int msWidth = std::min (tempoSync ? 106 : 126, blockWidth);
    // Example without sync: a note area 72 high meets roomy - 8 = 70, so the knob becomes 78 high
    // and reaches 3 past each edge; at 64 high it keeps 64.
    const int roomy = tempoSync ? 58 : 78;
    const int msHeight =
        noteArea.getHeight() >= roomy - 8 ? std::max (noteArea.getHeight(), roomy) : noteArea.getHeight();
    // The knob is centred on the block across and on the note area down.
    layout.delayMs = withCaption ({block.getX() + (blockWidth - msWidth) / 2,
                                   noteArea.getY() + (noteArea.getHeight() - msHeight) / 2, msWidth, msHeight},
                                  16);

    // EPIC and REPEAT beside the time block.
    const auto knobBand = panel.reduced (0, 34);
    // The knob row starts at the inner left and skips the block plus an 18 gap. At 444 wide that
    // leaves 252, so each cell is (252 - 14) / 2 = 119.
    Rect knobRow{innerLeft, knobBand.getY(), innerWidth, knobBand.getHeight()};
    knobRow.removeFromLeft (blockWidth);
    knobRow.removeFromLeft (18);
    const int cellWidth = std::max (0, (knobRow.getWidth() - 14) / 2);
    layout.epic = withCaption (knobRow.removeFromLeft (cellWidth), 16);
    knobRow.removeFromLeft (14);
    layout.repeat = withCaption (knobRow.removeFromLeft (cellWidth), 16);

    // Performance buttons along the panel's bottom edge, narrower where the panel is.
    const auto bottom = panel.withTrimmedTop (std::max (0, panel.getHeight() - 34));
    // The buttons start 194 in from the inner left, past the time block.
    Rect buttons{innerLeft, bottom.getY(), innerWidth, bottom.getHeight()};
    buttons.removeFromLeft (194);
    // Three buttons with two 8 gaps, each at most 72 wide. 250 columns give 72; 190 give (190 -
    // 16) / 3 = 58.
    const int buttonWidth = std::clamp ((buttons.getWidth() - 16) / 3, 0, 72);
    layout.freeze = buttons.removeFromLeft (buttonWidth);
    buttons.removeFromLeft (8);
    layout.throwButton = buttons.removeFromLeft (buttonWidth);
    buttons.removeFromLeft (8);
    layout.panic = buttons.removeFromLeft (buttonWidth);
}

void layOutSpace (EditorLayout& layout, Rect panel, int innerLeft, int innerWidth, const Squeeze& squeeze)
{
    layout.spacePanel = panel;
    auto band = panel.reduced (0, 12);
    // The title row shrinks from 34 to 26 and the bottom margin from 8 to 2 as height is lost.
    band.removeFromTop (squeeze.height (34, 26)); // the title's row
    band.removeFromBottom (squeeze.height (8, 2));
    Rect row{innerLeft, band.getY(), innerWidth, band.getHeight()};
    // Five cells with four 8 gaps: an inner width of 444 gives (444 - 32) / 5 = 82, and each knob
    // is 74 after the 4 trim at each side.
    const int cellWidth = std::max (0, (innerWidth - 32) / 5);
    // Fill order matches the left-to-right order of the cells.
    CaptionedBounds* knobs[] = {&layout.width, &layout.diffusion, &layout.lowGuard, &layout.damping, &layout.mix};
    for (int i = 0; i < 5; ++i)
    {
        if (i > 0)
            row.removeFromLeft (8);
        *knobs[i] = withCaption (row.removeFromLeft (cellWidth).reduced (4, 0), 16);
    }
}

// The meters and the output box are pinned to the bottom, and tail and duck share the height above
// them. This column is not capped at 524 rows, so it takes any extra window height.
void layOutRightColumn (EditorLayout& layout, Rect column)
{
    layout.rightPanel = column;
    auto inner = column.reduced (14, 10);
    inner.removeFromTop (24); // panel title
    // From the bottom: 176 meter rows, a 12 gap, then the 56-high output box.
    layout.outputMeters = inner.removeFromBottom (176);
    inner.removeFromBottom (12);
    layout.outputBox = inner.removeFromBottom (56);
    auto output = layout.outputBox;
    // The box's top 15 rows hold the fader caption, 10 in from each side; the fader gets the
    // remaining 41, 8 in from each side.
    const auto caption = output.removeFromTop (15).reduced (10, 0);
    layout.outputGain = {caption, output.reduced (8, 0)};

    const auto rest = inner;
    const int r = rest.getHeight();
    // The painted tail/duck box stops 12 above the output box.
    layout.tailDuckBox = {rest.getX(), rest.getY(), rest.getWidth(), std::max (0, r - 12)};

    const int knobX = rest.getX() + 12;
    const int areaWidth = std::max (0, rest.getWidth() - 24);
    const int top = rest.getY() + 34;
    const int areaHeight = std::max (0, r - 60);
    // The title is 18 high, less when the area has fewer than 46 rows, and never negative.
    layout.tailDuckTitle = {knobX, rest.getY() + 8, areaWidth, std::min (std::max (0, r - 28), 18)};

    // TAIL takes 58% of the area width, kept between 88 and 104 and never wider than the area. At
    // 168 wide, 97.44 rounds to 97; at 148, 85.84 rounds to 86 and clamps up to 88.
    const int tailWidth = std::min (areaWidth, std::clamp (juce::roundToInt (areaWidth * 0.58), 88, 104));
    const int tailHeight = std::min (areaHeight, 116);
    // TAIL is centred down the area and is at most 116 high.
    layout.tail = withCaption ({knobX, top + (areaHeight - tailHeight) / 2, tailWidth, tailHeight}, 14);

    // The gap shrinks when TAIL leaves under 8 columns, so DUCK never starts past the area's right
    // edge.
    const int gap = std::min (8, areaWidth - tailWidth);
    const int duckHeightSpace = std::max (0, areaHeight - 12);
    const int duckHeight = std::min (duckHeightSpace, 100);
    // DUCK takes the rest of the width. With 168 columns, 168 - 97 - 8 = 63; it is at most 100
    // high and sits 6 lower than the centre of the space below the title.
    layout.duck = withCaption ({knobX + tailWidth + gap, top + 6 + (duckHeightSpace - duckHeight) / 2,
                                areaWidth - tailWidth - gap, duckHeight},
                               14);
}
} // namespace

EditorLayout computeEditorLayout (int width, int height, bool tempoSync)
{
    // Negative sizes are treated as zero so no rectangle gets a negative size.
    width = std::max (0, width);
    height = std::max (0, height);
    EditorLayout layout;

    // The body leaves a 22 margin all round and a 72-row strip for the header.
    auto body = Rect (0, 0, width, height).reduced (22, 22);
    body.removeFromTop (72);
    // At 640 high the body is 640 - 44 - 72 = 524 rows; at 560 it is 444, so down becomes 80.
    const int columnHeight = std::min (body.getHeight(), 524);
    const Squeeze squeeze{980 - width, 524 - columnHeight};

    // The header strip is 48 high, from row 12, and shorter only in windows under 72 high.
    layOutHeader (layout, {22, 12, std::max (0, width - 44), std::clamp (height - 24, 0, 48)}, squeeze);
    // The right column is cut first and keeps the body's full height; the left column and the
    // middle panels are then capped at 524 rows.
    layOutRightColumn (layout, body.removeFromRight (squeeze.width (220, 200)));
    layOutLeftColumn (layout, body.removeFromLeft (squeeze.width (204, 164)).withHeight (columnHeight), squeeze);

    // The middle column is what the side columns leave, less 18 at each side. At 980 wide that is
    // 936 - 220 - 204 - 36 = 476, with a 444-wide inner area.
    auto middle = body.reduced (18, 0).withHeight (columnHeight);
    const int innerLeft = middle.getX() + 16;
    const int innerWidth = std::max (0, middle.getWidth() - 32);
    // Gaps between middle panels shrink from 14 to 8 as height is lost.
    const int gap = squeeze.height (14, 8);
    // The three panels are stacked from the top in order, each with its own full and least
    // heights.
    layOutFeedbackEngine (layout, middle.removeFromTop (squeeze.height (148, 128)));
    middle.removeFromTop (gap);
    layOutEpicEngine (layout, middle.removeFromTop (squeeze.height (206, 180)), innerLeft, innerWidth, tempoSync);
    middle.removeFromTop (gap);
    layOutSpace (layout, middle.removeFromTop (squeeze.height (142, 120)), innerLeft, innerWidth, squeeze);
    return layout;
}
} // namespace veltrane
