/*
 * Builds JUCE typefaces from TrueType files compiled into the program by reading the outlines
 * itself. typefaceFor keeps one regular and one bold face, each built on its first use from a
 * named resource. TrueTypeOutlineTypeface finds its tables through FontData, whose reads give 0
 * outside the data. Its constructor reads the metrics, the character map and the kerning pairs
 * once; after that, each character's glyph is loaded on request by following loca into glyf,
 * walking composite glyphs recursively, and turning the quadratic contours into a juce::Path
 * scaled to a font height of 1. DefaultTypefaceScope::Installed makes its look-and-feel the
 * default and clears the typeface cache when it starts and when it ends.
 */
#include "editor/EmbeddedTypeface.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// The font files compiled in by juce_add_binary_data (cmake/EmbeddedFont.cmake).
namespace veltrane::fontfiles
{
// Returns the bytes of the named resource and writes their length into dataSizeInBytes.
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
} // namespace veltrane::fontfiles

namespace veltrane::fonts
{
namespace
{
// A missing resource fails the assertion in debug builds; otherwise it becomes an empty font,
// since every read outside the data gives 0.
juce::Typeface::Ptr embeddedTypeface (const char* resourceName, const char* style)
{
    int size = 0;
    const char* data = fontfiles::getNamedResource (resourceName, size);
    jassert (data != nullptr);
    return createTrueTypeOutlineTypeface (data, data != nullptr ? (size_t)size : 0, style);
}

// Big-endian reads that give 0 outside the data, so a damaged file draws nothing instead of
// reading past its end.
class FontData
{
public:
    FontData (const void* data, size_t size) : bytes (static_cast<const uint8_t*> (data)), size (size) {}

    // Bytes are read high first: bytes 0x01 0x02 give 0x0102. A read that would end past the data
    // gives 0.
    uint16_t u16 (size_t at) const { return at + 2 <= size ? (uint16_t)((bytes[at] << 8) | bytes[at + 1]) : 0; }
    int16_t s16 (size_t at) const { return (int16_t)u16 (at); }
    // Built from two 16-bit reads, so a value cut off at the end keeps only its readable half.
    uint32_t u32 (size_t at) const { return ((uint32_t)u16 (at) << 16) | u16 (at + 2); }
    uint8_t u8 (size_t at) const { return at < size ? bytes[at] : 0; }

    struct Table
    {
        size_t offset = 0, length = 0;
    };
    // Searches the table directory, whose count is at byte 4 and whose 16-byte records start at
    // byte 12, each with a 4-byte tag, an offset at +8 and a length at +12. A record is used only
    // when its whole table lies inside the data; if none matches, the result has offset and length
    // 0.
    Table table (const char* tag) const
    {
        const int count = u16 (4);
        for (int i = 0; i < count; ++i)
        {
            const size_t record = 12 + 16 * (size_t)i;
            if (record + 16 <= size && std::equal (tag, tag + 4, bytes + record))
            {
                const Table found{u32 (record + 8), u32 (record + 12)};
                if (found.offset <= size && found.length <= size - found.offset)
                    return found;
            }
        }
        return {};
    }

private:
    const uint8_t* bytes;
    size_t size;
};

struct OutlinePoint
{
    float x, y;
    bool onCurve;
};
using Contour = std::vector<OutlinePoint>;

class TrueTypeOutlineTypeface final : public juce::CustomTypeface
{
public:
    TrueTypeOutlineTypeface (const void* data, size_t size, const juce::String& style) : font (data, size)
    {
        const auto head = font.table ("head");
        const auto hhea = font.table ("hhea");
        glyf = font.table ("glyf");
        loca = font.table ("loca");
        hmtx = font.table ("hmtx");
        // longLoca chooses between 32-bit loca entries and halved 16-bit ones, as glyphData reads
        // them.
        longLoca = font.s16 (head.offset + 50) != 0;
        // glyphCount must be set before readCharacterMap, which drops glyph numbers past it.
        glyphCount = font.u16 (font.table ("maxp").offset + 4);
        metricCount = font.u16 (hhea.offset + 34);
        const float ascender = font.s16 (hhea.offset + 4);
        const float descender = font.s16 (hhea.offset + 6);
        const float height = ascender - descender;
        // Outlines are scaled so ascender to descender spans 1. Example: ascender 800 and
        // descender -200 give height 1000, scale 0.001 and an ascent of 0.8; a height of 0 or less
        // gives scale 0 and ascent 0.8.
        scale = height > 0.0f ? 1.0f / height : 0.0f;
        setCharacteristics ("Veltrane Sans", style, height > 0.0f ? ascender / height : 0.8f, L' ');
        readCharacterMap();
        readKerning();
    }

protected:
    // Characters missing from the map draw glyph 0. The result is always true, and the kerning
    // pairs with this character on the left are added with it.
    bool loadGlyphIfPossible (juce::juce_wchar character) override
    {
        const auto found = glyphOfCharacter.find (character);
        const uint16_t glyph = found != glyphOfCharacter.end() ? found->second : 0;
        std::vector<Contour> contours;
        appendOutline (glyph, juce::AffineTransform(), contours, 0);
        // The advance is in font units, so it is scaled like the outline.
        addGlyph (character, toPath (contours), advance (glyph) * scale);
        addKerningOf (character, glyph);
        return true;
    }

private:
    FontData font;
    FontData::Table glyf, loca, hmtx;
    bool longLoca = false;
    int glyphCount = 0, metricCount = 0;
    float scale = 0.0f;
    // glyphOfCharacter maps a character to its glyph; charactersOfGlyph is the reverse, with every
    // character that maps to a glyph, so a kerning pair's right glyph can be turned back into
    // characters.
    std::map<juce::juce_wchar, uint16_t> glyphOfCharacter;
    std::multimap<uint16_t, juce::juce_wchar> charactersOfGlyph;
    // Pair sums in font units, keyed by left and right glyph.
    std::map<std::pair<uint16_t, uint16_t>, int16_t> kerning;

    // Format 4 of the Windows Unicode map: the whole basic multilingual plane.
    void readCharacterMap()
    {
        // The cmap header holds the record count at +2 and 8-byte records from +4: platform,
        // encoding and a 32-bit subtable offset relative to the table. Only the first platform 3,
        // encoding 1, format 4 subtable is read; without one every character draws glyph 0.
        const auto cmap = font.table ("cmap");
        const int count = font.u16 (cmap.offset + 2);
        for (int i = 0; i < count; ++i)
        {
            const size_t record = cmap.offset + 4 + 8 * (size_t)i;
            const size_t sub = cmap.offset + font.u32 (record + 4);
            if (font.u16 (record) == 3 && font.u16 (record + 2) == 1 && font.u16 (sub) == 4)
            {
                readFormat4 (sub);
                return;
            }
        }
    }

    void readFormat4 (size_t sub)
    {
        // The subtable stores twice the segment count. The arrays follow in order: end codes from
        // +14, a 2-byte pad, then start codes, deltas and range offsets.
        const int segments = font.u16 (sub + 6) / 2;
        const size_t ends = sub + 14, starts = ends + 2 * (size_t)segments + 2;
        const size_t deltas = starts + 2 * (size_t)segments, rangeOffsets = deltas + 2 * (size_t)segments;
        for (int s = 0; s < segments; ++s)
        {
            const uint32_t first = font.u16 (starts + 2 * (size_t)s), last = font.u16 (ends + 2 * (size_t)s);
            const uint16_t delta = font.u16 (deltas + 2 * (size_t)s);
            const size_t rangeAt = rangeOffsets + 2 * (size_t)s;
            const uint16_t range = font.u16 (rangeAt);
            // Character 0xFFFF is never mapped, and the check also stops c from wrapping when last
            // is 0xFFFF.
            for (uint32_t c = first; c <= last && c < 0xFFFF; ++c)
            {
                uint16_t glyph = 0;
                // Without a range offset the glyph is the code plus delta, modulo 65536: 65 with
                // delta 65507 gives 36. With one, the offset counts bytes from its own entry, so
                // range 8, first 0x20 and c 0x22 read the glyph at rangeAt + 12, then add delta
                // unless that glyph is 0.
                if (range == 0)
                    glyph = (uint16_t)(c + delta);
                else if (const uint16_t g = font.u16 (rangeAt + range + 2 * (c - first)); g != 0)
                    glyph = (uint16_t)(g + delta);
                // Glyph 0 and glyphs past glyphCount are not mapped.
                if (glyph != 0 && glyph < glyphCount)
                {
                    glyphOfCharacter[(juce::juce_wchar)c] = glyph;
                    charactersOfGlyph.emplace (glyph, (juce::juce_wchar)c);
                }
            }
        }
    }

    // Horizontal pairs of the format 0 subtables, summed as FreeType sums them.
    void readKerning()
    {
        const auto kern = font.table ("kern");
        // Only version 0 kern tables are read; a missing table has length 0 and is skipped.
        if (kern.length == 0 || font.u16 (kern.offset) != 0)
            return;
        size_t sub = kern.offset + 4;
        const size_t end = kern.offset + kern.length;
        for (int t = font.u16 (kern.offset + 2); t > 0 && sub + 14 <= end; --t)
        {
            const uint16_t coverage = font.u16 (sub + 4);
            const size_t pairCount = font.u16 (sub + 6);
            // Only subtables with a high coverage byte of 0 and low bits that select a plain
            // horizontal table are read. Pairs are 6 bytes, left glyph, right glyph and signed
            // value, after a 14-byte header, and only pairs that lie wholly inside the table are
            // used.
            if ((coverage >> 8) == 0 && (coverage & 0x07) == 0x01)
                for (size_t p = 0; p < pairCount && sub + 14 + 6 * p + 6 <= end; ++p)
                {
                    const size_t at = sub + 14 + 6 * p;
                    // A pair listed in several subtables adds up: 10 and -4 give 6.
                    kerning[{font.u16 (at), font.u16 (at + 2)}] += font.s16 (at + 4);
                }
            // Moves on by the subtable's stated length, or at least past its header and pairs, so
            // a length of 0 cannot hold the loop in place.
            sub += std::max<size_t> (font.u16 (sub + 2), 14 + 6 * pairCount);
        }
    }

    void addKerningOf (juce::juce_wchar character, uint16_t glyph)
    {
        // The map is ordered by left glyph, so lower_bound finds the first pair for this glyph and
        // the loop stops at the first pair with another left glyph.
        for (auto pair = kerning.lower_bound ({glyph, 0}); pair != kerning.end() && pair->first.first == glyph; ++pair)
        {
            const auto [from, to] = charactersOfGlyph.equal_range (pair->first.second);
            for (auto right = from; right != to; ++right)
                addKerningPair (character, right->second, (float)pair->second * scale);
        }
    }

    float advance (uint16_t glyph) const
    {
        if (metricCount == 0)
            return 0.0f;
        // Rows are 4 bytes with the advance first. Glyphs past the last row use the last row's
        // advance: with 10 rows, glyph 25 reads row 9.
        const int row = std::min<int> (glyph, metricCount - 1);
        return font.u16 (hmtx.offset + 4 * (size_t)row);
    }

    FontData::Table glyphData (uint16_t glyph) const
    {
        // Glyph N's data runs from loca entry N to entry N + 1; short entries hold half the
        // offset, so they are doubled.
        if (glyph >= glyphCount)
            return {};
        size_t from = 0, to = 0;
        if (longLoca)
            from = font.u32 (loca.offset + 4 * (size_t)glyph), to = font.u32 (loca.offset + 4 * (size_t)glyph + 4);
        else
            from = 2 * (size_t)font.u16 (loca.offset + 2 * (size_t)glyph),
            to = 2 * (size_t)font.u16 (loca.offset + 2 * (size_t)glyph + 2);
        // Equal entries mean a glyph with no outline, which still gets its advance. Ranges that
        // run past glyf are dropped too.
        if (to <= from || to > glyf.length)
            return {};
        return {glyf.offset + from, to - from};
    }

    void appendOutline (uint16_t glyph, const juce::AffineTransform& transform, std::vector<Contour>& contours,
                        int depth) const
    {
        const auto data = glyphData (glyph);
        // Glyph data shorter than its 10-byte header draws nothing. The depth limit ends a chain
        // of composites that refer back to themselves after 9 levels.
        if (data.length < 10 || depth > 8)
            return;
        const int contourCount = font.s16 (data.offset);
        // A negative contour count marks a composite glyph.
        if (contourCount >= 0)
            appendSimpleOutline (data, contourCount, transform, contours);
        else
            appendCompositeOutline (data, transform, contours, depth);
    }

    void appendSimpleOutline (FontData::Table data, int contourCount, const juce::AffineTransform& transform,
                              std::vector<Contour>& contours) const
    {
        const size_t ends = data.offset + 10;
        // The last contour's end index plus 1 is the number of points.
        const int pointCount = contourCount > 0 ? font.u16 (ends + 2 * (size_t)(contourCount - 1)) + 1 : 0;
        size_t at = ends + 2 * (size_t)contourCount;
        // Skips the end indices, then the instruction length and the instruction bytes.
        at += 2 + font.u16 (at);
        const size_t end = data.offset + data.length;

        std::vector<uint8_t> flags;
        flags.reserve ((size_t)pointCount);
        while ((int)flags.size() < pointCount && at < end)
        {
            const uint8_t flag = font.u8 (at++);
            // A flag with bit 0x08 is followed by a count of extra copies: 0x09 then 3 gives four
            // entries of 0x09.
            int repeat = (flag & 0x08) != 0 ? font.u8 (at++) : 0;
            flags.push_back (flag);
            while (repeat-- > 0 && (int)flags.size() < pointCount)
                flags.push_back (flag);
        }
        // Flags that run out before every point has one leave the glyph without an outline.
        if ((int)flags.size() < pointCount)
            return;

        std::vector<OutlinePoint> points ((size_t)pointCount);
        // Each coordinate is a running sum of deltas. With the short bit, one byte is added when
        // the same bit is set and subtracted when it is not; without it, the same bit repeats the
        // last value, and otherwise a signed 16-bit delta follows. The shared position at moves
        // forward as bytes are read.
        const auto readCoordinates = [&] (uint8_t shortBit, uint8_t sameBit, float OutlinePoint::*coordinate)
        {
            int value = 0;
            for (int p = 0; p < pointCount; ++p)
            {
                const uint8_t flag = flags[(size_t)p];
                if ((flag & shortBit) != 0)
                {
                    const int step = font.u8 (at++);
                    value += (flag & sameBit) != 0 ? step : -step;
                }
                else if ((flag & sameBit) == 0)
                {
                    value += font.s16 (at);
                    at += 2;
                }
                points[(size_t)p].*coordinate = (float)value;
                points[(size_t)p].onCurve = (flag & 0x01) != 0;
            }
        };
        // All x values come before all y values, so the x pass must run first.
        readCoordinates (0x02, 0x10, &OutlinePoint::x);
        readCoordinates (0x04, 0x20, &OutlinePoint::y);

        int first = 0;
        for (int c = 0; c < contourCount; ++c)
        {
            // Each contour runs from the point after the last one's end to its own end, clamped to
            // the point count. A contour whose end is not past the previous one stays empty and is
            // skipped.
            const int last = std::min<int> (font.u16 (ends + 2 * (size_t)c), pointCount - 1);
            Contour contour;
            for (int p = first; p <= last; ++p)
            {
                auto point = points[(size_t)p];
                transform.transformPoint (point.x, point.y);
                contour.push_back (point);
            }
            if (!contour.empty())
                contours.push_back (std::move (contour));
            first = last + 1;
        }
    }

    void appendCompositeOutline (FontData::Table data, const juce::AffineTransform& transform,
                                 std::vector<Contour>& contours, int depth) const
    {
        size_t at = data.offset + 10;
        const size_t end = data.offset + data.length;
        // flags starts with bit 0x20 set so the loop runs at least once; each record's own 0x20
        // bit says whether another follows.
        for (uint16_t flags = 0x20; (flags & 0x20) != 0 && at + 4 <= end;)
        {
            flags = font.u16 (at);
            const uint16_t component = font.u16 (at + 2);
            at += 4;
            float dx = 0.0f, dy = 0.0f;
            // Bit 0x01 selects 16-bit offsets; otherwise each is one signed byte.
            if ((flags & 0x01) != 0)
                dx = font.s16 (at), dy = font.s16 (at + 2), at += 4;
            else
                dx = (int8_t)font.u8 (at), dy = (int8_t)font.u8 (at + 1), at += 2;
            if ((flags & 0x02) == 0) // anchored by point numbers: not used by the faces we carry
                dx = dy = 0.0f;
            // 2.14 fixed point: 0x4000 reads as 1.0 and 0xC000 as -1.0.
            const auto f2dot14 = [this] (size_t where) { return (float)font.s16 (where) / 16384.0f; };
            float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
            // One scale for both axes, one per axis, or a full 2 x 2 matrix; without any, the
            // component is not scaled.
            if ((flags & 0x08) != 0)
                a = d = f2dot14 (at), at += 2;
            else if ((flags & 0x40) != 0)
                a = f2dot14 (at), d = f2dot14 (at + 2), at += 4;
            else if ((flags & 0x80) != 0)
                a = f2dot14 (at), b = f2dot14 (at + 2), c = f2dot14 (at + 4), d = f2dot14 (at + 6), at += 8;
            // Maps x to a * x + c * y + dx and y to b * x + d * y + dy.
            const juce::AffineTransform placed (a, c, dx, b, d, dy);
            // The component's placement is applied before the parent's, so nested composites
            // combine from the inside out.
            appendOutline (component, placed.followedBy (transform), contours, depth + 1);
        }
    }

    // The outline in JUCE's units (font height 1, y down), curves as FreeType's outlines give them.
    juce::Path toPath (const std::vector<Contour>& contours) const
    {
        juce::Path path;
        // Font y points up and JUCE y points down, so y is negated after scaling.
        const auto at = [this] (const OutlinePoint& p) { return juce::Point<float> (p.x * scale, -p.y * scale); };
        for (const auto& contour : contours)
        {
            const size_t n = contour.size();
            // Start on a point on the curve or, when there is none, between the last and first
            // control points.
            size_t start = 0;
            while (start < n && !contour[start].onCurve)
                ++start;
            // control holds the pending off-curve point of a quadratic segment.
            std::optional<juce::Point<float>> control;
            juce::Point<float> origin;
            if (start < n)
                origin = at (contour[start]);
            else
            {
                start = 0;
                origin = (at (contour[n - 1]) + at (contour[0])) * 0.5f;
                control = at (contour[0]);
            }
            path.startNewSubPath (origin);
            // The loop walks the other n - 1 points from start, wrapping around the contour's end.
            for (size_t k = 1; k < n; ++k)
            {
                const auto& point = contour[(start + k) % n];
                const auto p = at (point);
                if (point.onCurve)
                {
                    if (control)
                        path.quadraticTo (*control, p);
                    else
                        path.lineTo (p);
                    control.reset();
                }
                else
                {
                    // Two off-curve points in a row imply an on-curve point halfway between them.
                    // For on A, off B, off C, on D: curve A to the midpoint of B and C through B,
                    // then to D through C, and the path closes with a line back to A.
                    if (control)
                        path.quadraticTo (*control, (*control + p) * 0.5f);
                    control = p;
                }
            }
            // A contour ending on an off-curve point curves back to the start through it.
            if (control)
                path.quadraticTo (*control, origin);
            path.closeSubPath();
        }
        return path;
    }
};
} // namespace

juce::Typeface::Ptr createTrueTypeOutlineTypeface (const void* data, size_t size, const juce::String& style)
{
    // The face is handed back in a reference-counted Typeface::Ptr.
    return new TrueTypeOutlineTypeface (data, size, style);
}

juce::Typeface::Ptr typefaceFor (const juce::Font& font)
{
    // Each face is built once, on the first call, and shared by every later call.
    static const auto regular = embeddedTypeface ("DejaVuSans_ttf", "Regular");
    static const auto bold = embeddedTypeface ("DejaVuSansBold_ttf", "Bold");
    return font.isBold() ? bold : regular;
}

struct DefaultTypefaceScope::Installed
{
    Installed()
    {
        // The cache is cleared after the default changes, so faces looked up before are not
        // reused.
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        juce::Typeface::clearTypefaceCache();
    }
    ~Installed()
    {
        // The default is reset only if it is still this look-and-feel; the destructor body runs
        // before lookAndFeel is destroyed.
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }
    EmbeddedTypefaceLookAndFeel lookAndFeel;
};

DefaultTypefaceScope::DefaultTypefaceScope() = default;
DefaultTypefaceScope::~DefaultTypefaceScope() = default;
} // namespace veltrane::fonts
