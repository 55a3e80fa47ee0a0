/*
 * Screens XML of unknown origin before and after the framework's parser reads it. For a host's
 * binary block, readUntrustedXmlFromBinary takes the envelope's text span (a little-endian length
 * at byte 4, text from byte 8). It checks that span with isStrictUtf8 and
 * hasProcessingInstructionAfterRoot, lets getXmlFromBinary parse it, then walks the result with
 * hasRepeatedAttribute. For preset and bank files, readDocumentText bounds the size, drops a
 * leading byte-order mark, and runs the NUL, UTF-8, nesting and processing-instruction checks on
 * the raw bytes before making a string. Every check refuses rather than repairs.
 */
#include "processor/UntrustedXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace veltrane
{
namespace
{
// The text span that getXmlFromBinary would read, checked the same way it is cut.
bool envelopeTextIsUtf8 (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return true; // too short for an envelope: getXmlFromBinary refuses it itself
    // The declared length is capped by the bytes actually present, so a length of 1000 in a
    // 20-byte block checks only the 12 bytes after the header; a zero or negative length leaves no
    // span to check.
    const auto length = (int)juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    // Strictly: the framework's own check lets overlong forms through, which it then writes back
    // as bytes that are not UTF-8, so the state saved after such a load would not load again.
    return length <= 0 ||
           isStrictUtf8 (static_cast<const unsigned char*> (data) + 8, (size_t)juce::jmin (sizeInBytes - 8, length));
}

// Sorting puts duplicate names next to each other, so one pass over neighbours finds them. The
// sort is case-sensitive, so "id" and "ID" are not counted as the same. The check then recurses
// once per nesting level.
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

// Position just past the first occurrence of terminator at or after from, or the end.
size_t skipPast (std::string_view text, size_t from, std::string_view terminator)
{
    const auto found = text.find (terminator, from);
    // A missing terminator resumes the scan at the end, so an unclosed comment swallows the rest
    // of the text.
    return found == std::string_view::npos ? text.size() : found + terminator.size();
}

// Position just past the '>' that closes a tag, skipping quoted attribute values; npos when none does.
size_t skipTag (std::string_view text, size_t from, bool& selfClosing)
{
    // Remembers which quote opened a value, so a '>' inside a="x>y" does not end the tag, and only
    // the same quote kind closes it.
    char quote = 0;
    for (size_t i = from; i < text.size(); ++i)
    {
        const char c = text[i];
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
        {
            // A tag is self-closing only when '/' sits directly before '>'. The i > from test
            // keeps this from looking back past the start of the tag.
            selfClosing = i > from && text[i - 1] == '/';
            return i + 1;
        }
    }
    selfClosing = false;
    return std::string_view::npos;
}
} // namespace

bool hasProcessingInstructionAfterRoot (std::string_view text)
{
    // Steps over each leading "<?" or "<!" to find the first '<' that opens an element. For "<?xml
    // ...?><a/>", root lands on "<a" and no later "<?" is found, so the result is false.
    size_t root = 0;
    while ((root = text.find ('<', root)) != std::string_view::npos &&
           (text.substr (root, 2) == "<?" || text.substr (root, 2) == "<!"))
        ++root;
    // Text with no element at all leaves root at npos and passes here.
    return root != std::string_view::npos && text.find ("<?", root) != std::string_view::npos;
}

std::unique_ptr<juce::XmlElement> readUntrustedXmlFromBinary (const void* data, int sizeInBytes)
{
    // A null or empty block is refused before any byte is read.
    if (data == nullptr || sizeInBytes <= 0 || !envelopeTextIsUtf8 (data, sizeInBytes))
        return nullptr;
    if (sizeInBytes > 8)
    {
        // Cut the same way as in envelopeTextIsUtf8: the declared length, capped by the bytes
        // after the eight-byte header.
        const auto length = (int)juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        const auto* text = static_cast<const char*> (data) + 8;
        if (length > 0 && hasProcessingInstructionAfterRoot ({text, (size_t)juce::jmin (sizeInBytes - 8, length)}))
            return nullptr;
    }
    // Parsing comes after the raw-text checks, because the repeated-attribute check needs the
    // parsed element tree.
    auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || hasRepeatedAttribute (*xml))
        return nullptr;
    return xml;
}

bool isStrictUtf8 (const unsigned char* data, size_t size)
{
    size_t i = 0;
    while (i < size)
    {
        const unsigned char lead = data[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        int extra = 0;
        // Each sequence is decoded fully, and its code point is compared with the smallest value
        // that sequence length may carry. For example, C0 80 decodes to 0, which is below 0x80, so
        // it is refused as overlong.
        uint32_t codePoint = 0, lowest = 0;
        if ((lead & 0xe0) == 0xc0)
            extra = 1, codePoint = lead & 0x1fu, lowest = 0x80;
        else if ((lead & 0xf0) == 0xe0)
            extra = 2, codePoint = lead & 0x0fu, lowest = 0x800;
        else if ((lead & 0xf8) == 0xf0)
            extra = 3, codePoint = lead & 0x07u, lowest = 0x10000;
        else
            return false;
        // size - i counts the lead byte too. A lead needing two continuation bytes with only two
        // bytes left (itself and one more) is refused as truncated.
        if (size - i <= (size_t)extra)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned char next = data[i + (size_t)k];
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }
        // Also refuses the surrogate range D800 to DFFF and anything past U+10FFFF, which a
        // four-byte form can reach.
        if (codePoint < lowest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
        i += (size_t)extra + 1;
    }
    return true;
}

bool hasSoundStructure (const char* data, size_t size, int maxDepth)
{
    const std::string_view text (data, size);
    // A stack of open element names, held as views into the text. For <a><b></a>, the closing "a"
    // meets "b" on top and the text is refused.
    std::vector<std::string_view> open;
    size_t i = 0;
    while ((i = text.find ('<', i)) != std::string_view::npos)
    {
        const auto rest = text.substr (i);
        bool selfClosing = false;
        if (rest.starts_with ("<!--"))
            i = skipPast (text, i + 4, "-->");
        else if (rest.starts_with ("<![CDATA["))
            i = skipPast (text, i + 9, "]]>");
        else if (rest.starts_with ("<?"))
            i = skipPast (text, i + 2, "?>");
        else if (rest.starts_with ("<!"))
            i = skipTag (text, i + 2, selfClosing);
        else
        {
            const bool closing = rest.starts_with ("</");
            const size_t nameStart = i + (closing ? 2 : 1);
            const size_t end = skipTag (text, nameStart, selfClosing);
            if (end == std::string_view::npos)
                return false; // a tag that never ends
            // end - 1 is the closing '>', so the tag includes its attributes. The name stops at
            // the first whitespace, '/' or '>'.
            const auto tag = text.substr (nameStart, end - 1 - nameStart);
            const auto name = tag.substr (0, tag.find_first_of (" \t\r\n/>"));
            if (name.empty())
                return false;
            if (closing)
            {
                // The framework's parser would let any closing tag end any element.
                if (open.empty() || open.back() != name)
                    return false;
                open.pop_back();
            }
            else if (!selfClosing)
            {
                open.push_back (name);
                // Depth is checked as each element opens, so a maxDepth of 32 admits exactly 32
                // nested elements.
                if ((int)open.size() > maxDepth)
                    return false;
            }
            i = end;
        }
    }
    // Any element left open, as in a truncated document, makes the text refused.
    return open.empty();
}

std::optional<juce::String> readDocumentText (const juce::File& file)
{
    // The size is looked at before reading, so an oversized file is never loaded.
    if (!file.existsAsFile() || file.getSize() > maxDocumentBytes)
        return std::nullopt;

    juce::MemoryBlock bytes;
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return std::nullopt;
    // The size is checked again while reading: the file may grow between the two looks.
    const auto read = in.readIntoMemoryBlock (bytes, maxDocumentBytes + 1);
    // Asking for one byte past the limit lets a file that grew show up as a read longer than
    // maxDocumentBytes.
    if ((juce::int64)read > maxDocumentBytes)
        return std::nullopt;

    auto* data = static_cast<const char*> (bytes.getData());
    size_t size = bytes.getSize();
    // The mark is dropped before every other check, so a file holding only the mark counts as
    // empty.
    if (size >= 3 && std::memcmp (data, "\xEF\xBB\xBF", 3) == 0)
    {
        data += 3;
        size -= 3;
    }
    if (size == 0 || std::memchr (data, 0, size) != nullptr)
        return std::nullopt;
    if (!isStrictUtf8 (reinterpret_cast<const unsigned char*> (data), size))
        return std::nullopt;
    if (!hasSoundStructure (data, size, maxElementDepth))
        return std::nullopt;
    if (hasProcessingInstructionAfterRoot (std::string_view (data, size)))
        return std::nullopt;
    // The int cast stays in range because size is at most maxDocumentBytes.
    return juce::String::fromUTF8 (data, (int)size);
}
} // namespace veltrane
