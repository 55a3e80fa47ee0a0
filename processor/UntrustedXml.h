#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string_view>

// XML of unknown origin, read in one place: a host's saved state (a binary envelope from a
// project file) and preset or bank files (text from other people). Each doorway refuses, before
// or after the framework's parser, what that parser would misread, loop on or recurse through.
namespace veltrane
{
// getXmlFromBinary for blocks of unknown origin (a host's project, a file from anywhere).
// Refuses, with null, what is not well-formed XML but the framework would read anyway or
// choke on: text that is not UTF-8 (its reader can step past the end of the text), a
// processing instruction inside the document (its reader can loop forever) and an
// element with the same attribute twice (its value tree keeps both, and saving then
// writes back another document than the one read).
std::unique_ptr<juce::XmlElement> readUntrustedXmlFromBinary (const void* data, int sizeInBytes);

// Preset and bank files. Before the XML parser sees a file, it must be of a sensible size,
// valid UTF-8 without NUL bytes, and not nested deeper than any of our documents could be
// (the parser recurses once per level). The text after a leading byte-order mark, or nothing.
inline constexpr juce::int64 maxDocumentBytes = 16 * 1024 * 1024;
inline constexpr int maxElementDepth = 32;

std::optional<juce::String> readDocumentText (const juce::File& file);

// Well-formed UTF-8 only: no stray continuation bytes, overlong forms, surrogates or values past U+10FFFF.
bool isStrictUtf8 (const unsigned char* data, size_t size);

// Every element closed by its own closing tag, in order, and nested no deeper than maxDepth.
// The framework's parser recurses per level and lets any closing tag end any element.
bool hasSoundStructure (const char* text, size_t size, int maxDepth);

// True when "<?" appears anywhere after the first element begins, in text or in attribute
// values alike. The framework's parser can loop forever on a processing instruction inside
// an element; documents written by the framework have one only before the root element.
bool hasProcessingInstructionAfterRoot (std::string_view text);
} // namespace veltrane
