#pragma once

#include "processor/Metering.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace veltrane
{
// Linear peak to decibels: non-finite counts as 0; 0 and below, and anything under -80 dB,
// give -80.
float toDecibels (float level) noexcept;
// Bar height 0..1: -60 dB at the bottom, +6 dB at the top.
float toMeterPosition (float level) noexcept;
// "-12.3 dB"; limited to -80..12 dB, non-finite reads as -80.
juce::String decibelText (float decibels);

// Which meter groups moved in one tick; converts to true when either did.
struct MeterChange
{
    bool input = false;
    bool output = false;

    explicit operator bool() const noexcept { return input || output; }
};

// The editor's smoothed copy of the processor's four peaks, in the order input left, input
// right, output left, output right. Rises are taken at once, falls glide by 0.82 per tick.
struct MeterDisplay
{
    std::array<float, 4> meterPosition{0.0f, 0.0f, 0.0f, 0.0f};
    std::array<float, 4> meterDecibels{-80.0f, -80.0f, -80.0f, -80.0f};

    // One timer tick. Tells which groups had a bar move by more than 0.002 of its height or a
    // readout by more than 0.05 dB, so the caller repaints only those.
    MeterChange update (const MeterLevels& levels) noexcept;
};

// A titled box with two decibel readouts above two bars labelled "L" and "R".
void drawMeterGroup (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& title, float leftPosition,
                     float rightPosition, float leftDecibels, float rightDecibels);
// Every pixel drawMeterGroup may touch: its bounds and the half-pixel outline around them.
juce::Rectangle<int> meterGroupPaintArea (juce::Rectangle<int> bounds) noexcept;
// One number of a bar's dB scale: its text, font and colour, and the box it is right-aligned in.
struct MeterScaleLabel
{
    juce::String text;
    juce::Font font;
    juce::Colour colour;
    juce::Rectangle<int> box;
    float markY; // height of its mark across the track
};
// Where a bar's track sits and what its scale column writes beside it, for bar bounds.
struct MeterBarGeometry
{
    float trackX, top, bottom; // the track body spans trackX - 2 to trackX + 12
    std::vector<MeterScaleLabel> scale;
};
MeterBarGeometry meterBarGeometry (juce::Rectangle<int> bounds);

// The bars of both channels inside a meter group's bounds.
std::array<juce::Rectangle<int>, 2> meterBarAreas (juce::Rectangle<int> groupBounds) noexcept;

// One bar with its dB scale on the left and its label underneath.
void drawMeterBar (juce::Graphics& g, juce::Rectangle<int> bounds, float position, const juce::String& label);
} // namespace veltrane
