// Placing the editor's children and painting everything behind them.

#include "editor/CeruvanLookAndFeel.h"
#include "editor/EditorLayout.h"
#include "editor/Palette.h"
#include "editor/PanelDrawing.h"
#include "editor/VeltraneAudioProcessorEditor.h"
#include "processor/ParameterIds.h"
#include "processor/VeltraneAudioProcessor.h"

#include <algorithm>

namespace veltrane
{
namespace
{
// Sets a knob's caption and knob from one slice of the layout.
void place (LabelledKnob& knob, const CaptionedBounds& bounds)
{
    knob.caption.setBounds (bounds.caption);
    knob.knob.setBounds (bounds.control);
}
} // namespace

// Rebuilds the whole layout from the current size and puts every child in place. It has no state
// of its own, so calling it again gives the same bounds.
void VeltraneAudioProcessorEditor::resized()
{
    // The arrangement follows the parameter, which may already differ from the shown mode.
    const auto* syncValue = processor.parameters.getRawParameterValue (param::id ("tempoSync"));
    // A missing parameter counts as sync. A raw value of 1 gives the sync layout and 0 the
    // millisecond one.
    const bool sync = syncValue == nullptr || syncValue->load() > 0.5f;
    const auto layout = computeEditorLayout (getWidth(), getHeight(), sync);

    presetCaption.setBounds (layout.presetCaption);
    bankSelector.setBounds (layout.bankSelector);
    presetSelector.setBounds (layout.presetSelector);
    previousPresetButton.setBounds (layout.previousPreset);
    nextPresetButton.setBounds (layout.nextPreset);
    savePresetButton.setBounds (layout.save);
    loadPresetButton.setBounds (layout.load);
    initPresetButton.setBounds (layout.init);
    undoButton.setBounds (layout.undo);
    redoButton.setBounds (layout.redo);
    bypassButton.setBounds (layout.bypass);
    menuButton.setBounds (layout.menu);
    // Between the header and the panels, where nothing else is.
    audioDeviceNotice.setBounds (22, 66, std::max (0, getWidth() - 44), 22);

    delayTypeSelector.setBounds (layout.delayTypeSelector);
    stereoModeSelector.setBounds (layout.stereoModeSelector);
    place (drive, layout.drive);
    place (lowCut, layout.lowCut);
    place (highCut, layout.highCut);

    feedbackEngineSwitch.setBounds (layout.feedbackEngineSwitch);
    place (bloom, layout.bloom);
    place (density, layout.density);
    place (smear, layout.smear);
    killButton.setBounds (layout.kill);

    timeModeSwitch.setBounds (layout.timeModeSwitch);
    noteSelector.setBounds (layout.noteSelector);
    noteDotButton.setBounds (layout.noteDot);
    noteTripletButton.setBounds (layout.noteTriplet);
    // Runs after the note selector and its modifiers have their bounds for this layout.
    placeNoteLengthNote();
    place (delayMs, layout.delayMs);
    place (epic, layout.epic);
    place (repeat, layout.repeat);
    freezeButton.setBounds (layout.freeze);
    throwButton.setBounds (layout.throwButton);
    panicButton.setBounds (layout.panic);

    place (width, layout.width);
    place (diffusion, layout.diffusion);
    place (lowGuard, layout.lowGuard);
    place (damping, layout.damping);
    place (mix, layout.mix);

    place (tail, layout.tail);
    place (duck, layout.duck);
    outputGainCaption.setBounds (layout.outputGain.caption);
    outputGainFader.setBounds (layout.outputGain.control);

    // The meter areas are kept in members, taken from the same layout that places the children.
    inputMeterArea = meterGroupPaintArea (layout.inputMeters);
    outputMeterArea = meterGroupPaintArea (layout.outputMeters);
}

juce::String VeltraneAudioProcessorEditor::getTempoText() const
{
    // Example: a displayBpm of 119.6 with the grid shown gives "120 BPM GRID".
    return juce::String (juce::roundToInt (displayBpm)) + (msModeShown ? " BPM MS" : " BPM GRID");
}

// Draws the background, the title texts, the header box, the panels, the boxes and titles inside
// them, and both meter groups. It slices the same layout as resized() so the painting lines up
// with the children.
void VeltraneAudioProcessorEditor::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.fillAll (palette::abyss);
    // A diagonal gradient from top left to bottom right with a darker stop just before halfway,
    // clipped to the rounded window.
    juce::ColourGradient background (palette::abyss, 0.0f, 0.0f, juce::Colour (0xFF03121E), (float)w, (float)h, false);
    background.addColour (0.45, juce::Colour (0xFF010A12));
    g.setGradientFill (background);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
    g.setColour (juce::Colour (0x4C2DD3CD));
    // The border is inset 1 pixel so its 1.5-wide stroke stays inside the window.
    g.drawRoundedRectangle (1.0f, 1.0f, (float)std::max (0, w - 2), (float)std::max (0, h - 2), 8.0f, 1.5f);

    // Built from the mode shown, so the painted time block matches what the controls show.
    const auto layout = computeEditorLayout (w, h, !msModeShown);
    // 48 rows in any window at least 72 high, shrinking to 0 in a window 24 high or less.
    const int headerSpace = std::max (0, std::min (h, 72) - 24);
    // The title's texts stay left of the preset bar: a narrow window makes them smaller.
    const int titleWidth = std::max (0, std::min ({w - 44, 338, layout.title.getWidth() - 4}));
    // The name takes up to 32 rows and the line below it gets the rest of headerSpace, 16 at full
    // height.
    const int titleHeight = std::min (headerSpace, 32);
    const auto drawTitleText = [&] (const juce::String& text, juce::Font font, int y, int height)
    {
        // The height passed is at least 1, so a collapsed header never asks for a zero-height
        // font.
        g.setFont (CeruvanLookAndFeel::fitFont (font, text, (float)titleWidth, (float)std::max (height, 1)));
        g.drawText (text, 22, y, titleWidth, height, juce::Justification::centredLeft, false);
    };
    g.setColour (palette::ice);
    drawTitleText ("Veltrane", juce::Font (26.0f, juce::Font::bold), 12, titleHeight);
    g.setColour (palette::slate);
    drawTitleText ("Voduve-redev orod udavorev idaza", juce::Font (12.0f, juce::Font::plain), 12 + titleHeight,
                   headerSpace - titleHeight);

    // At 980 wide, boxSpan is 500, so the box starts at 502 and is 500 - 44 - 264 = 192 wide and
    // 34 high. In windows under 308 wide its width is 0.
    const int boxSpan = std::min (w, 500);
    drawFilledBox (
        g, {w - boxSpan + 22, 19, std::max (0, std::max (0, boxSpan - 44) - 264), std::max (0, headerSpace - 14)}, 6.0f,
        juce::Colour (0xC7040F18), juce::Colour (0x3D2DD3CD));

    // The left panel has no title.
    drawSectionPanel (g, layout.leftPanel, {});
    drawSectionPanel (g, layout.feedbackEnginePanel, "FEEDBACK ENGINE");
    drawSectionPanel (g, layout.epicEnginePanel, "EPIC ENGINE");
    drawSectionPanel (g, layout.spacePanel, "SPACE / SAFETY / MIX");
    drawSectionPanel (g, layout.rightPanel, "TAIL / OUTPUT");

    drawSubsectionTitle (g, layout.delayTypeTitle, "DELAY TYPE");
    drawFilledBox (g, layout.delayTypeBox, 6.0f, juce::Colour (0xF0020910), juce::Colour (0x473C8BA9));
    drawSubsectionTitle (g, layout.stereoModeTitle, "STEREO MODE");
    drawFilledBox (g, layout.stereoModeBox.reduced (10, 4), 6.0f, juce::Colour (0xF0020910), juce::Colour (0x3D3C8BA9));
    drawSubsectionTitle (g, layout.feedbackToneTitle, "FEEDBACK TONE");
    // Indices 0 and 1 feed the input group and 2 and 3 the output group.
    const auto& position = meters.meterPosition;
    const auto& decibels = meters.meterDecibels;
    drawMeterGroup (g, layout.inputMeters, "INPUT", position[0], position[1], decibels[0], decibels[1]);

    // The time block is drawn here, under the children placed in it, with the tempo text at its
    // bottom.
    drawFilledBox (g, layout.timeBlock, 7.0f, juce::Colour (0xEB020910), juce::Colour (0x734AA4FF));
    g.setColour (palette::ice);
    g.setFont (juce::Font (11.5f, juce::Font::plain));
    g.drawText (getTempoText(), layout.tempoText, juce::Justification::centred, false);

    drawInsetBox (g, layout.tailDuckBox, palette::blue);
    drawSubsectionTitle (g, layout.tailDuckTitle, "TAIL / DUCK");
    drawInsetBox (g, layout.outputBox, palette::blue);
    drawMeterGroup (g, layout.outputMeters, "OUTPUT", position[2], position[3], decibels[2], decibels[3]);

    // The bottom hairline is drawn only when the window is wider than 44, so its width w - 44 is
    // positive.
    if (w - 22 > 22)
    {
        g.setColour (juce::Colour (0x143C8BA9));
        g.fillRect (22, h - 1, w - 44, 1);
    }
}
} // namespace veltrane
