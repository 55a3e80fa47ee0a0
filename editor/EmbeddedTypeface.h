#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The one typeface every text of the plug-in is drawn in, regular and bold, carried inside the
// binary. Its glyph outlines are read from the TrueType data by our own code and drawn by JUCE's
// renderer, so the text looks the same on every machine and operating system, whatever fonts
// are installed.
namespace veltrane::fonts
{
// The embedded face for a font: bold when the font is bold, otherwise regular.
juce::Typeface::Ptr typefaceFor (const juce::Font& font);

// A typeface drawn from a TrueType file's outlines (quadratic glyphs, the BMP character map and
// the horizontal kerning table). Characters the file lacks show its missing-glyph shape; no
// other typeface is ever asked. The data must outlive the typeface.
juce::Typeface::Ptr createTrueTypeOutlineTypeface (const void* data, size_t size, const juce::String& style);

// The look-and-feel every window of the plug-in falls back on (dialogs, the standalone window,
// menus): JUCE's own, drawing its texts in the embedded typeface, with a message box icon kept
// inside the box's frame.
class EmbeddedTypefaceLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override { return typefaceFor (font); }

    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout) override;
    // Where a message box draws its icon; empty for a box without one.
    static juce::Rectangle<int> alertIconArea (const juce::AlertWindow& alert);
};

// While at least one of these exists, the embedded typeface draws every text in the process:
// JUCE looks typefaces up through the default look-and-feel, which this makes ours. The editor
// holds one, so its dialogs, menus and the standalone window share the face.
class DefaultTypefaceScope
{
public:
    DefaultTypefaceScope();
    ~DefaultTypefaceScope();

private:
    struct Installed;
    juce::SharedResourcePointer<Installed> installed;
};
} // namespace veltrane::fonts
