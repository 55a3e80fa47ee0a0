#pragma once

#include "editor/ParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

// What the host does to a knob's parameter, drawn on the knob: the value the host's modulation
// makes of it (a second, thinner ring from the set value to the modulated one), the colour of a
// hardware control mapped to it (a ring around the dial) and the state of its automation (a dot
// above the dial: playing, recording, overriding).
namespace veltrane
{
class VeltraneAudioProcessor;

// Message thread, from the editor's timer: copies each knob's host state into the knob (its
// component properties) and repaints the knobs whose state changed.
void refreshKnobHostStates (const std::vector<std::pair<ParameterSlider*, const char*>>& knobs,
                            const VeltraneAudioProcessor& processor);

// From the look-and-feel's knob drawing, after the knob itself: draws what refreshKnobHostStates
// stored. `radius` is the value arc's radius and `side` the knob's size, as the knob drawing uses them.
void drawKnobHostState (juce::Graphics& g, juce::Slider& knob, juce::Point<float> centre, float radius, float side,
                        float startAngle, float endAngle);
} // namespace veltrane
