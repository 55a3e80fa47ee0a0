#include "processor/UntrustedXml.h"

#include "presets/DocumentText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string_view>

namespace veltrane
{
namespace
{
// The text span that getXmlFromBinary would read, checked the same way it is cut.
bool envelopeTextIsUtf8 (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return true; // too short for an envelope: getXmlFromBinary refuses it itself
    const auto length = (int)juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    // Strictly: the framework's own check lets overlong forms through, which it then writes back
    // as bytes that are not UTF-8, so the state saved after such a load would not load again.
    return length <= 0 ||
           isStrictUtf8 (static_cast<const unsigned char*> (data) + 8, (size_t)juce::jmin (sizeInBytes - 8, length));
}

bool hasRepeatedAttribute (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    names.sort (false);
    for (int i = 1; i < names.size(); ++i)
        if (names[i] == names[i - 1])
            return true;

    for (const auto* child : element.getChildIterator())
        if (hasRepeatedAttribute (*child))
            return true;
    return false;
}
} // namespace

bool hasProcessingInstructionAfterRoot (std::string_view text)
{
    size_t root = 0;
    while ((root = text.find ('<', root)) != std::string_view::npos &&
           (text.substr (root, 2) == "<?" || text.substr (root, 2) == "<!"))
        ++root;
    return root != std::string_view::npos && text.find ("<?", root) != std::string_view::npos;
}

std::unique_ptr<juce::XmlElement> readUntrustedXmlFromBinary (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0 || !envelopeTextIsUtf8 (data, sizeInBytes))
        return nullptr;
    if (sizeInBytes > 8)
    {
        const auto length = (int)juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        const auto* text = static_cast<const char*> (data) + 8;
        if (length > 0 && hasProcessingInstructionAfterRoot ({text, (size_t)juce::jmin (sizeInBytes - 8, length)}))
            return nullptr;
    }
    auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || hasRepeatedAttribute (*xml))
        return nullptr;
    return xml;
}
} // namespace veltrane
