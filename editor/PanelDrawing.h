#pragma once

#include <juce_graphics/juce_graphics.h>

// The painted frames behind the editor's controls.
namespace veltrane
{
// A rounded panel with an optional bold title in its top-left corner.
void drawSectionPanel (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title);
void drawSubsectionTitle (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text);
// A darker box inside a panel, outlined in a faint accent colour.
void drawInsetBox (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent);
// A dark rounded box with a thin outline.
void drawFilledBox (juce::Graphics& g, juce::Rectangle<int> area, float corner, juce::Colour fill,
                    juce::Colour outline);
} // namespace veltrane
