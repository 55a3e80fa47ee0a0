#pragma once

#include <juce_graphics/juce_graphics.h>

namespace veltrane
{
// A knob with its caption label above it.
struct CaptionedBounds
{
    juce::Rectangle<int> caption;
    juce::Rectangle<int> control;
};

// Where every control and every painted box of the editor sits for one window size. All
// rectangles are in editor pixels; none has a negative size, however small the window.
struct EditorLayout
{
    // Header bar: the painted title and tag line, then the preset bar's controls
    juce::Rectangle<int> title;
    juce::Rectangle<int> presetCaption, bankSelector, presetSelector, previousPreset, nextPreset;
    juce::Rectangle<int> save, load, init, undo, redo, bypass, menu;

    // Left column
    juce::Rectangle<int> leftPanel;
    juce::Rectangle<int> delayTypeTitle, delayTypeBox, delayTypeSelector;
    juce::Rectangle<int> stereoModeTitle, stereoModeBox, stereoModeSelector;
    juce::Rectangle<int> feedbackToneTitle, inputMeters;
    CaptionedBounds drive, lowCut, highCut;

    // Middle column: FEEDBACK ENGINE, EPIC ENGINE, SPACE / SAFETY / MIX
    juce::Rectangle<int> feedbackEnginePanel, epicEnginePanel, spacePanel;
    juce::Rectangle<int> feedbackEngineSwitch, kill;
    CaptionedBounds bloom, density, smear;
    juce::Rectangle<int> timeBlock, tempoText, timeModeSwitch, noteDot, noteTriplet, noteSelector;
    CaptionedBounds delayMs, epic, repeat;
    juce::Rectangle<int> freeze, throwButton, panic;
    CaptionedBounds width, diffusion, lowGuard, damping, mix;

    // Right column: TAIL / OUTPUT
    juce::Rectangle<int> rightPanel, tailDuckBox, tailDuckTitle, outputBox, outputMeters;
    CaptionedBounds tail, duck, outputGain;
};

// Slices a window of the given size. The time block holds the note selector and its
// modifiers while tempo sync is on and the millisecond knob while it is off. From the default
// 980 x 640 up, sizes are fixed and the right column takes the extra height; below it, the
// title, the side columns and the middle column's panels give up room, so that down to the
// smallest window, 860 x 560, every control keeps a usable size and none overlaps another.
EditorLayout computeEditorLayout (int width, int height, bool tempoSync);
} // namespace veltrane
