#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Preset and bank files come from other people. Before the XML parser sees a file, it must be
// of a sensible size, valid UTF-8 without NUL bytes, and not nested deeper than any of our
// documents could be (the parser recurses once per level).
namespace veltrane
{
inline constexpr juce::int64 maxDocumentBytes = 16 * 1024 * 1024;
inline constexpr int maxElementDepth = 32;

std::optional<juce::String> readDocumentText (const juce::File& file);

// Well-formed UTF-8 only: no stray continuation bytes, overlong forms, surrogates or values past U+10FFFF.
bool isStrictUtf8 (const unsigned char* data, size_t size);

// Every element closed by its own closing tag, in order, and nested no deeper than maxDepth.
// The framework's parser recurses per level and lets any closing tag end any element.
bool hasSoundStructure (const char* text, size_t size, int maxDepth);
} // namespace veltrane
