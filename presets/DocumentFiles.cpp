/*
 * Writes a ValueTree to disk as UTF-8 XML text through replaceFileContents, and reads one back
 * only after readDocumentText has vetted the text for the framework's XML parser.
 */
#include "presets/DocumentFiles.h"

#include "presets/SafeFileWrite.h"
#include "processor/UntrustedXml.h"

namespace veltrane
{
bool writeTreeToFile (const juce::ValueTree& tree, const juce::File& file)
{
    const auto xml = tree.createXml();
    if (xml == nullptr)
        return false;
    const auto text = xml->toString();
    return replaceFileContents (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::ValueTree loadTreeFromFile (const juce::File& file)
{
    // A default File has an empty path, so it is turned away before any file system call.
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
        return {};
    const auto text = readDocumentText (file);
    if (!text.has_value())
        return {};
    juce::XmlDocument document (*text);
    const auto element = document.getDocumentElement();
    if (element == nullptr)
        return {};
    return juce::ValueTree::fromXml (*element);
}
} // namespace veltrane
