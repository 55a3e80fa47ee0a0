#pragma once

#include <juce_graphics/juce_graphics.h>

namespace veltrane::snapshot
{
// The editor picture with its areas outlined and numbered, and a legend strip below naming them.
juce::Image labelAreas (const juce::Image& editorPicture, bool tempoSync);
} // namespace veltrane::snapshot
