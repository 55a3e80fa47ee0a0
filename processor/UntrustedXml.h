#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string_view>

namespace veltrane
{
// getXmlFromBinary for blocks of unknown origin (a host's project, a file from anywhere).
// Refuses, with null, what is not well-formed XML but the framework would read anyway or
// choke on: text that is not UTF-8 (its reader can step past the end of the text), a
// processing instruction inside the document (its reader can loop forever) and an
// element with the same attribute twice (its value tree keeps both, and saving then
// writes back another document than the one read).
std::unique_ptr<juce::XmlElement> readUntrustedXmlFromBinary (const void* data, int sizeInBytes);

// True when "<?" appears anywhere after the first element begins, in text or in attribute
// values alike. The framework's parser can loop forever on a processing instruction inside
// an element; documents written by the framework have one only before the root element.
bool hasProcessingInstructionAfterRoot (std::string_view text);
} // namespace veltrane
