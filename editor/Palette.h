#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's twelve named colours. Other colours in the drawing code are these with another
// alpha, written as full ARGB values next to the shape they fill.
namespace veltrane::palette
{
inline const juce::Colour navy{0xFF020910};
inline const juce::Colour teal{0xFF2DD3CD};
inline const juce::Colour abyss{0xFF01050A};
inline const juce::Colour blue{0xFF0080FF};
inline const juce::Colour ice{0xFFE0F1F8};
inline const juce::Colour sky{0xFF97D6FF};
inline const juce::Colour azure{0xFF4AA4FF};
inline const juce::Colour slate{0xFF789AAA};
inline const juce::Colour white{0xFFFFFFFF};
inline const juce::Colour black{0xFF000000};
inline const juce::Colour ink{0xFF04101A};
inline const juce::Colour steel{0xFF3C8BA9};
} // namespace veltrane::palette
