/*
 * Checks the editor's layout both on the live components and as returned by computeEditorLayout
 * for a given width, height and time mode. At the default 980 x 640 every control and painted box
 * is compared with fixed rectangles. At other sizes the tests check minimum widths, resize limits,
 * which column grows, and that placementProblems reports nothing. Tests that only call
 * computeEditorLayout need no editor, so they can also try sizes the host would never allow.
 */
#include "editor/EditorLayout.h"
#include "tests/editor/ControlPlacement.h"
#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using juce::Rectangle;
using veltrane::test::EditorTest;
using Editor = veltrane::VeltraneAudioProcessorEditor;

// One row of the default-window table: a name for failure messages, an accessor that finds the
// control in a given editor, and the control's expected bounds. The accessor lets the table exist
// at namespace scope before any editor is made.
struct ExpectedBounds
{
    const char* name;
    std::function<juce::Component&(Editor&)> control;
    Rectangle<int> bounds;
};

// The default window, 980 x 640, with tempo sync on.
const std::vector<ExpectedBounds> defaultWindow = {
    {"MENU", [] (Editor& e) -> juce::Component& { return e.menuButton; }, {900, 22, 58, 28}},
    {"BYPASS", [] (Editor& e) -> juce::Component& { return e.bypassButton; }, {828, 22, 68, 28}},
    {"REDO", [] (Editor& e) -> juce::Component& { return e.redoButton; }, {778, 22, 46, 28}},
    {"UNDO", [] (Editor& e) -> juce::Component& { return e.undoButton; }, {726, 22, 48, 28}},
    {"INIT", [] (Editor& e) -> juce::Component& { return e.initPresetButton; }, {680, 22, 42, 28}},
    {"LOAD", [] (Editor& e) -> juce::Component& { return e.loadPresetButton; }, {630, 22, 46, 28}},
    {"SAVE", [] (Editor& e) -> juce::Component& { return e.savePresetButton; }, {580, 22, 46, 28}},
    {"BANK / PRESET", [] (Editor& e) -> juce::Component& { return e.presetCaption; }, {312, 18, 262, 17}},
    {"bank selector", [] (Editor& e) -> juce::Component& { return e.bankSelector; }, {312, 35, 74, 19}},
    {"preset selector", [] (Editor& e) -> juce::Component& { return e.presetSelector; }, {392, 35, 120, 19}},
    {"<", [] (Editor& e) -> juce::Component& { return e.previousPresetButton; }, {518, 35, 26, 19}},
    {">", [] (Editor& e) -> juce::Component& { return e.nextPresetButton; }, {548, 35, 26, 19}},
    {"delay type", [] (Editor& e) -> juce::Component& { return e.delayTypeSelector; }, {46, 128, 156, 32}},
    {"stereo mode", [] (Editor& e) -> juce::Component& { return e.stereoModeSelector; }, {46, 193, 156, 24}},
    {"DRIVE caption", [] (Editor& e) -> juce::Component& { return e.drive.caption; }, {36, 246, 84, 16}},
    {"DRIVE", [] (Editor& e) -> juce::Component& { return e.drive.knob; }, {36, 262, 84, 68}},
    {"LOW CUT caption", [] (Editor& e) -> juce::Component& { return e.lowCut.caption; }, {36, 356, 84, 16}},
    {"LOW CUT", [] (Editor& e) -> juce::Component& { return e.lowCut.knob; }, {36, 372, 84, 56}},
    {"HIGH CUT caption", [] (Editor& e) -> juce::Component& { return e.highCut.caption; }, {128, 356, 84, 16}},
    {"HIGH CUT", [] (Editor& e) -> juce::Component& { return e.highCut.knob; }, {128, 372, 84, 56}},
    {"engine switch", [] (Editor& e) -> juce::Component& { return e.feedbackEngineSwitch; }, {620, 105, 84, 24}},
    {"BLOOM caption", [] (Editor& e) -> juce::Component& { return e.bloom.caption; }, {270, 140, 89, 16}},
    {"BLOOM", [] (Editor& e) -> juce::Component& { return e.bloom.knob; }, {270, 156, 89, 68}},
    {"DENSITY", [] (Editor& e) -> juce::Component& { return e.density.knob; }, {381, 156, 89, 68}},
    {"SMEAR", [] (Editor& e) -> juce::Component& { return e.smear.knob; }, {492, 156, 89, 68}},
    {"KILL", [] (Editor& e) -> juce::Component& { return e.killButton; }, {610, 165, 74, 34}},
    {"time-mode switch", [] (Editor& e) -> juce::Component& { return e.timeModeSwitch; }, {293, 300, 108, 23}},
    {"Dot", [] (Editor& e) -> juce::Component& { return e.noteDotButton; }, {295, 329, 48, 20}},
    {"Tri", [] (Editor& e) -> juce::Component& { return e.noteTripletButton; }, {351, 329, 48, 20}},
    {"note selector", [] (Editor& e) -> juce::Component& { return e.noteSelector; }, {274, 362, 146, 44}},
    {"EPIC caption", [] (Editor& e) -> juce::Component& { return e.epic.caption; }, {452, 290, 119, 16}},
    {"EPIC", [] (Editor& e) -> juce::Component& { return e.epic.knob; }, {452, 306, 119, 122}},
    {"REPEAT caption", [] (Editor& e) -> juce::Component& { return e.repeat.caption; }, {585, 290, 119, 16}},
    {"REPEAT", [] (Editor& e) -> juce::Component& { return e.repeat.knob; }, {585, 306, 119, 122}},
    {"FREEZE", [] (Editor& e) -> juce::Component& { return e.freezeButton; }, {454, 428, 72, 34}},
    {"THROW", [] (Editor& e) -> juce::Component& { return e.throwButton; }, {534, 428, 72, 34}},
    {"PANIC", [] (Editor& e) -> juce::Component& { return e.panicButton; }, {614, 428, 72, 34}},
    {"WIDTH caption", [] (Editor& e) -> juce::Component& { return e.width.caption; }, {264, 522, 74, 16}},
    {"WIDTH", [] (Editor& e) -> juce::Component& { return e.width.knob; }, {264, 538, 74, 60}},
    {"DIFFUSE", [] (Editor& e) -> juce::Component& { return e.diffusion.knob; }, {354, 538, 74, 60}},
    {"LOW GUARD", [] (Editor& e) -> juce::Component& { return e.lowGuard.knob; }, {444, 538, 74, 60}},
    {"DAMPING", [] (Editor& e) -> juce::Component& { return e.damping.knob; }, {534, 538, 74, 60}},
    {"MIX caption", [] (Editor& e) -> juce::Component& { return e.mix.caption; }, {624, 522, 74, 16}},
    {"MIX", [] (Editor& e) -> juce::Component& { return e.mix.knob; }, {624, 538, 74, 60}},
    {"TAIL caption", [] (Editor& e) -> juce::Component& { return e.tail.caption; }, {764, 192, 97, 14}},
    {"TAIL", [] (Editor& e) -> juce::Component& { return e.tail.knob; }, {764, 206, 97, 102}},
    {"DUCK caption", [] (Editor& e) -> juce::Component& { return e.duck.caption; }, {869, 200, 63, 14}},
    {"DUCK", [] (Editor& e) -> juce::Component& { return e.duck.knob; }, {869, 214, 63, 86}},
    {"OUT GAIN caption", [] (Editor& e) -> juce::Component& { return e.outputGainCaption; }, {762, 364, 172, 15}},
    {"OUT GAIN", [] (Editor& e) -> juce::Component& { return e.outputGainFader; }, {760, 379, 176, 41}},
};

TEST_F (EditorTest, OpensAtTheDefaultSizeWithEveryControlInPlace)
{
    ASSERT_EQ (editor->getWidth(), 980);
    ASSERT_EQ (editor->getHeight(), 640);
    // The top-row buttons run right to left with 4 px gaps from a 22 px margin. MENU ends at 900 +
    // 58 = 958 = 980 - 22, and BYPASS ends at 828 + 68 = 896, four pixels short of MENU.
    for (const auto& expected : defaultWindow)
        EXPECT_EQ (expected.control (*editor).getBounds(), expected.bounds) << expected.name;
    // A meter tick repaints the two meter groups and their outlines, nothing else.
    const auto meterAreas = editor->getMeterRepaintAreas();
    // The output meter area is its layout box (752, 432, 192, 176) grown by one pixel on each
    // side, which covers its outline.
    EXPECT_EQ (meterAreas[0], Rectangle<int> (35, 441, 178, 168));
    EXPECT_EQ (meterAreas[1], Rectangle<int> (751, 431, 194, 178));
}

TEST_F (EditorTest, FreeTimeModeShowsTheMillisecondKnobInTheNoteArea)
{
    set ("tempoSync", 0.0f);
    // syncEditorFromParameters applies the time mode at once instead of waiting for the slow timer
    // refresh.
    editor->syncEditorFromParameters();

    EXPECT_EQ (editor->delayMs.caption.getBounds(), Rectangle<int> (284, 328, 126, 16));
    EXPECT_EQ (editor->delayMs.knob.getBounds(), Rectangle<int> (284, 344, 126, 70));
    // In free mode the Dot and Tri buttons get empty bounds rather than being moved elsewhere.
    EXPECT_TRUE (editor->noteDotButton.getBounds().isEmpty());
    EXPECT_TRUE (editor->noteTripletButton.getBounds().isEmpty());
    // The note area moves up by the modifier row and its gap.
    const auto synced = veltrane::computeEditorLayout (980, 640, true);
    // computeEditorLayout depends only on its arguments, so both modes can be compared at the same
    // size without touching the editor.
    const auto free = veltrane::computeEditorLayout (980, 640, false);
    EXPECT_EQ (synced.noteSelector.getY() - free.noteSelector.getY(), 26);
    // Everything outside the time block stays where it was.
    EXPECT_EQ (free.epic.control, synced.epic.control);
    EXPECT_EQ (free.timeModeSwitch, synced.timeModeSwitch);
}

TEST_F (EditorTest, SmallestWindowKeepsThePresetSelectorAndEveryButton)
{
    // 860 x 560 is the smallest size the constrainer allows.
    editor->setSize (860, 560);
    // The title gives up its room first: the preset bar keeps its default widths.
    EXPECT_EQ (editor->bankSelector.getWidth(), 74);
    EXPECT_EQ (editor->presetSelector.getWidth(), 120);
    EXPECT_EQ (editor->previousPresetButton.getWidth(), 26);
    EXPECT_EQ (editor->nextPresetButton.getWidth(), 26);
    EXPECT_EQ (editor->presetCaption.getWidth(), 262);
    for (auto* button : {&editor->freezeButton, &editor->throwButton, &editor->panicButton})
        EXPECT_GE (button->getWidth(), 56) << button->getButtonText();

    // The middle column's panels share the 444 rows: the SPACE / SAFETY / MIX knobs keep a dial.
    const auto layout = veltrane::computeEditorLayout (860, 560, true);
    // The space panel must reach down to the left panel's bottom edge.
    EXPECT_EQ (layout.spacePanel.getBottom(), layout.leftPanel.getBottom());
    for (auto* knob : {&editor->width, &editor->diffusion, &editor->lowGuard, &editor->damping, &editor->mix})
    {
        EXPECT_GE (knob->knob.getHeight(), 48) << knob->caption.getText();
        EXPECT_EQ (knob->caption.getHeight(), 16) << knob->caption.getText();
    }
    // The meters keep room for their bars and readouts.
    EXPECT_GE (layout.inputMeters.getHeight(), 110);
    // The input meters must end at least 10 px above the left panel's bottom edge.
    EXPECT_LE (layout.inputMeters.getBottom(), layout.leftPanel.getBottom() - 10);
    EXPECT_GE (layout.outputMeters.getHeight(), 170);
}

// Every control, at every size the window can take and in both time modes, is shown at a size
// it can be seen and used at, inside the window, and overlaps no other control.
TEST_F (EditorTest, EveryControlIsWholeAndApartAtEverySize)
{
    // The sizes include the default, all four corners of the allowed range, and sizes in between.
    const std::pair<int, int> sizes[] = {{860, 560}, {860, 640},  {900, 600},  {920, 580},  {980, 560},
                                         {980, 640}, {1100, 700}, {860, 1040}, {1600, 560}, {1600, 1040}};
    for (const auto& [w, h] : sizes)
        for (const bool sync : {true, false})
        {
            // The time mode is applied before resizing, so the resize lays the editor out in that
            // mode.
            set ("tempoSync", sync ? 1.0f : 0.0f);
            editor->syncEditorFromParameters();
            editor->setSize (w, h);
            // Each problem becomes a non-fatal failure tagged with size and mode, so a single run
            // reports every problem found.
            for (const auto& problem : veltrane::test::placementProblems (*editor))
                ADD_FAILURE() << w << "x" << h << (sync ? " synced: " : " free: ") << problem;
        }
}

TEST_F (EditorTest, LargestWindowGrowsOnlyTheRightColumn)
{
    // atDefault is computed without resizing the editor and serves as the default-size reference
    // for the enlarged editor.
    const auto atDefault = veltrane::computeEditorLayout (980, 640, true);
    editor->setSize (1600, 1040);
    const auto large = veltrane::computeEditorLayout (1600, 1040, true);

    // Left and middle columns keep their height, so their knobs keep their y.
    const std::pair<veltrane::LabelledKnob*, Rectangle<int>> steady[] = {
        {&editor->drive, atDefault.drive.control}, {&editor->lowCut, atDefault.lowCut.control},
        {&editor->bloom, atDefault.bloom.control}, {&editor->epic, atDefault.epic.control},
        {&editor->mix, atDefault.mix.control},
    };
    for (const auto& [knob, before] : steady)
    {
        EXPECT_EQ (knob->knob.getY(), before.getY());
        EXPECT_EQ (knob->knob.getHeight(), before.getHeight());
    }
    EXPECT_EQ (editor->drive.knob.getY(), 262);
    EXPECT_EQ (editor->epic.knob.getY(), 306);
    EXPECT_EQ (editor->mix.knob.getY(), 538);
    // The left panel keeps its default height of 524 while the right panel takes the extra rows:
    // 1040 - 94 - 22 = 924, using the same 94 top and 22 margin that give 524 at a height of 640.
    EXPECT_EQ (large.leftPanel.getHeight(), 524);
    EXPECT_EQ (large.rightPanel.getHeight(), 924);

    EXPECT_EQ (editor->outputGainCaption.getY(), 764);
    EXPECT_EQ (editor->tail.caption.getY(), 392);
    // The 22 px window margin plus 10 px of panel padding: at the default size the output meters
    // end at 432 + 176 = 608 = 640 - 22 - 10.
    EXPECT_EQ (large.outputMeters.getBottom(), 1040 - 22 - 10);
    EXPECT_EQ (editor->menuButton.getRight(), 1600 - 22);
}

TEST_F (EditorTest, HostResizeLimitsAreIndependentForWidthAndHeight)
{
    // The editor must provide a constrainer, because its limits are what the host reads.
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_TRUE (editor->isResizable());
    EXPECT_EQ (constrainer->getMinimumWidth(), 860);
    EXPECT_EQ (constrainer->getMinimumHeight(), 560);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1600);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1040);
    // An aspect ratio of 0 means none is fixed, so width and height are limited independently.
    EXPECT_EQ (constrainer->getFixedAspectRatio(), 0.0);

    struct Case
    {
        Rectangle<int> asked, granted;
    };
    // Each case clamps only the axis that is out of range. 2000 x 600 keeps 600 and drops the
    // width to 1600. 900 x 1200 keeps 900 and drops the height to 1040. 1234 x 777 is already
    // inside and passes unchanged.
    for (const auto& c : {Case{{0, 0, 500, 300}, {0, 0, 860, 560}}, Case{{0, 0, 2000, 600}, {0, 0, 1600, 600}},
                          Case{{0, 0, 900, 1200}, {0, 0, 900, 1040}}, Case{{0, 0, 1234, 777}, {0, 0, 1234, 777}}})
    {
        auto bounds = c.asked;
        // The empty limits rectangle sets no screen bounds, and the four false flags mark no edge
        // as being dragged.
        constrainer->checkBounds (bounds, editor->getBounds(), {}, false, false, false, false);
        EXPECT_EQ (bounds, c.granted) << c.asked.toString();
    }
}

TEST (EditorLayout, EveryRectangleStaysNonNegativeInAnyWindow)
{
    // The sizes include zero, one pixel, negative and very large values; only widths and heights
    // are checked, not positions.
    const std::pair<int, int> sizes[] = {{0, 0},     {1, 1},     {40, 30},     {300, 200}, {500, 90},
                                         {700, 400}, {860, 560}, {5000, 3000}, {-20, -10}};
    for (const auto& [w, h] : sizes)
        for (const bool sync : {true, false})
        {
            const auto l = veltrane::computeEditorLayout (w, h, sync);
            const Rectangle<int> all[] = {
                l.presetCaption,
                l.bankSelector,
                l.presetSelector,
                l.previousPreset,
                l.nextPreset,
                l.save,
                l.load,
                l.init,
                l.undo,
                l.redo,
                l.bypass,
                l.menu,
                l.leftPanel,
                l.delayTypeBox,
                l.delayTypeSelector,
                l.stereoModeBox,
                l.stereoModeSelector,
                l.inputMeters,
                l.drive.control,
                l.lowCut.control,
                l.highCut.control,
                l.feedbackEnginePanel,
                l.epicEnginePanel,
                l.spacePanel,
                l.feedbackEngineSwitch,
                l.kill,
                l.bloom.control,
                l.density.control,
                l.smear.control,
                l.timeBlock,
                l.tempoText,
                l.timeModeSwitch,
                l.noteDot,
                l.noteTriplet,
                l.noteSelector,
                l.delayMs.control,
                l.epic.control,
                l.repeat.control,
                l.freeze,
                l.throwButton,
                l.panic,
                l.width.control,
                l.diffusion.control,
                l.lowGuard.control,
                l.damping.control,
                l.mix.control,
                l.rightPanel,
                l.tailDuckBox,
                l.tailDuckTitle,
                l.outputBox,
                l.outputMeters,
                l.tail.control,
                l.duck.control,
                l.outputGain.control,
                l.outputGain.caption,
            };
            for (const auto& r : all)
            {
                EXPECT_GE (r.getWidth(), 0) << w << "x" << h << " " << r.toString();
                EXPECT_GE (r.getHeight(), 0) << w << "x" << h << " " << r.toString();
            }
        }
}

TEST (EditorLayout, FixedSizeControlsNeverOutgrowTheirCells)
{
    // Narrow windows leave the KILL cell and the time block smaller than their buttons.
    for (const int width : {560, 640, 720, 860, 980})
    {
        // Widths below the 860 minimum can only be tried on the layout function directly. The KILL
        // cell may shrink, but it never grows past its 74 px default.
        const auto l = veltrane::computeEditorLayout (width, 640, true);
        SCOPED_TRACE ("width " + std::to_string (width) + ", KILL at " + l.kill.toString().toStdString());
        EXPECT_LE (l.kill.getWidth(), 74);
        EXPECT_LE (l.timeModeSwitch.getWidth(), l.timeBlock.getWidth());
        // KILL keeps to the last of the panel's four cells.
        EXPECT_TRUE (l.feedbackEnginePanel.contains (l.kill));
        EXPECT_FALSE (l.kill.intersects (l.smear.control));
    }
}

TEST (EditorLayout, PaintedBoxesMatchTheControlsAtTheDefaultSize)
{
    const auto l = veltrane::computeEditorLayout (980, 640, true);
    // Columns at the default size: the left ends at 22 + 204 = 226, the middle starts 18 later at
    // 244 and ends at 720, and the right starts 18 later at 738 and ends at 958 = 980 - 22. The
    // middle panels stack with 14 px gaps (242 to 256, 462 to 476), and 476 + 142 = 618 matches
    // the left panel's bottom.
    EXPECT_EQ (l.leftPanel, Rectangle<int> (22, 94, 204, 524));
    EXPECT_EQ (l.feedbackEnginePanel, Rectangle<int> (244, 94, 476, 148));
    EXPECT_EQ (l.epicEnginePanel, Rectangle<int> (244, 256, 476, 206));
    EXPECT_EQ (l.spacePanel, Rectangle<int> (244, 476, 476, 142));
    EXPECT_EQ (l.rightPanel, Rectangle<int> (738, 94, 220, 524));
    EXPECT_EQ (l.timeBlock, Rectangle<int> (260, 290, 174, 156));
    EXPECT_EQ (l.tempoText, Rectangle<int> (272, 418, 150, 20));
    EXPECT_EQ (l.tailDuckBox, Rectangle<int> (752, 128, 192, 224));
    EXPECT_EQ (l.tailDuckTitle, Rectangle<int> (764, 136, 168, 18));
    EXPECT_EQ (l.outputBox, Rectangle<int> (752, 364, 192, 56));
    EXPECT_EQ (l.outputMeters, Rectangle<int> (752, 432, 192, 176));
}
} // namespace

namespace
{
TEST_F (EditorTest, TinyWindowsGiveEmptyControlsAndStillPaint)
{
    // Sizes below the minimum are set on the editor directly, and the checks need only
    // non-negative child sizes and a snapshot of exactly w x h. The size is set before
    // syncEditorFromParameters here, the reverse of the every-size test, so the time-mode switch
    // also runs on tiny bounds.
    for (const auto& [w, h] : {std::pair{120, 80}, std::pair{30, 600}, std::pair{900, 20}, std::pair{1, 1}})
        for (const float sync : {1.0f, 0.0f})
        {
            set ("tempoSync", sync);
            editor->setSize (w, h);
            editor->syncEditorFromParameters();
            for (auto* child : editor->getChildren())
            {
                EXPECT_GE (child->getWidth(), 0) << w << "x" << h;
                EXPECT_GE (child->getHeight(), 0) << w << "x" << h;
            }
            // createComponentSnapshot paints the whole editor into an image, which exercises paint
            // at each of these sizes.
            const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
            EXPECT_EQ (image.getWidth(), w);
            EXPECT_EQ (image.getHeight(), h);
        }
}
} // namespace
