// Every text the editor's controls show fits its box on one line, in the font it is drawn in,
// at the smallest, the default and the largest window.
#include "editor/EditorLayout.h"
#include "editor/Meters.h"
#include "processor/ParameterIds.h"
#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using veltrane::test::EditorTest;

// The smallest, default and largest window sizes tried by these tests.
struct WindowSize
{
    int width, height;
};
constexpr WindowSize windowSizes[] = {{860, 560}, {980, 640}, {1600, 1040}};

// Labels the failure message with the component's name or ID. It falls back to the parent's when
// the component has neither, as with a knob's value box.
juce::String where (const juce::Component& component, const WindowSize& size)
{
    auto name = component.getName().isNotEmpty() ? component.getName() : component.getComponentID();
    if (auto* parent = component.getParentComponent(); parent != nullptr && name.isEmpty())
        name = parent->getName().isNotEmpty() ? parent->getName() : parent->getComponentID();
    return name + " at " + juce::String (size.width) + "x" + juce::String (size.height);
}

class TextFitTest : public EditorTest
{
protected:
    veltrane::CeruvanLookAndFeel& lookAndFeel()
    {
        // Throws if the editor is not drawn with this look-and-feel, so a wrong setup fails
        // loudly.
        return dynamic_cast<veltrane::CeruvanLookAndFeel&> (editor->getLookAndFeel());
    }

    // A text fits when its width in the font is within the box's and the font within its height.
    void expectFits (const juce::String& text, const juce::Font& font, juce::Rectangle<int> area,
                     const juce::String& context)
    {
        // Empty texts have nothing to measure and are skipped.
        if (text.isEmpty())
            return;
        EXPECT_LE (font.getStringWidthFloat (text), (float)area.getWidth() + 0.01f)
            << '"' << text << "\" at font height " << font.getHeight() << " in " << area.toString() << ", " << context;
        EXPECT_LE (font.getHeight(), (float)area.getHeight() + 0.01f) << '"' << text << "\", " << context;
        // A font shrunk below 8 pixels to fit counts as a failure even if it fits.
        EXPECT_GE (font.getHeight(), 8.0f) << '"' << text << "\" made too small to read, " << context;
    }

    void expectLabelFits (juce::Label& label, const juce::String& context)
    {
        // The usable area is the label's bounds minus the border its look-and-feel draws.
        const auto area = lookAndFeel().getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        expectFits (label.getText(), lookAndFeel().getLabelFont (label), area, context);
    }

    // Every label and text button below the component, as they show now.
    void expectAllTextsFit (juce::Component& component, const WindowSize& size)
    {
        for (auto* child : component.getChildren())
        {
            // Hidden or zero-sized components are skipped, since they show no text.
            if (!child->isVisible() || child->getWidth() <= 0 || child->getHeight() <= 0)
                continue;
            if (auto* label = dynamic_cast<juce::Label*> (child))
                expectLabelFits (*label, where (*label, size));
            else if (auto* button = dynamic_cast<juce::TextButton*> (child);
                     button != nullptr && button != &editor->timeModeSwitch && button != &editor->feedbackEngineSwitch)
                expectFits (button->getButtonText(), lookAndFeel().getTextButtonFont (*button, button->getHeight()),
                            veltrane::CeruvanLookAndFeel::textButtonArea (*button), where (*button, size));
            // Recurses so that texts inside combo boxes, sliders and nested panels are reached
            // too.
            expectAllTextsFit (*child, size);
        }
    }

    // Each item of a selector, shown in turn.
    void expectEveryItemFits (juce::ComboBox& box, const WindowSize& size)
    {
        // A zero-width selector is not laid out at this size and is skipped.
        if (box.getWidth() <= 0)
            return;
        const int selected = box.getSelectedId();
        for (int i = 0; i < box.getNumItems(); ++i)
        {
            // Showing each item without notification changes no parameter. The original choice is
            // restored below.
            box.setSelectedItemIndex (i, juce::dontSendNotification);
            expectAllTextsFit (box, size);
        }
        box.setSelectedId (selected, juce::dontSendNotification);
    }

    // The knob's value box at the ends of its range and at its default.
    void expectValueTextsFit (juce::Slider& knob, const WindowSize& size)
    {
        // The minimum, maximum and double-click value cover the texts a knob most often shows.
        for (const double value : {knob.getMinimum(), knob.getMaximum(), knob.getDoubleClickReturnValue()})
        {
            knob.setValue (value, juce::sendNotificationSync);
            expectAllTextsFit (knob, size);
        }
    }
};

TEST_F (TextFitTest, EveryControlTextFitsItsBoxAtEveryWindowSize)
{
    // The standalone program's notice too.
    editor->audioDeviceMissing = [] { return true; };
    // Forces the missing-device notice on, so its label is measured too.
    editor->refreshAudioDeviceNotice();
    for (const bool tempoSync : {true, false})
    {
        // Sync on and off show different time controls, so both layouts are checked.
        set (veltrane::param::id ("tempoSync"), tempoSync ? 1.0f : 0.0f);
        editor->syncEditorFromParameters();
        for (const auto& size : windowSizes)
        {
            // Resizing lays the controls out again before their texts are measured.
            editor->setSize (size.width, size.height);
            expectAllTextsFit (*editor, size);
            for (auto* box : {&editor->bankSelector, &editor->presetSelector, &editor->delayTypeSelector,
                              &editor->stereoModeSelector, &editor->noteSelector})
                expectEveryItemFits (*box, size);
            for (auto* knob :
                 {&editor->drive.knob, &editor->lowCut.knob, &editor->highCut.knob, &editor->bloom.knob,
                  &editor->density.knob, &editor->smear.knob, &editor->delayMs.knob, &editor->epic.knob,
                  &editor->repeat.knob, &editor->width.knob, &editor->diffusion.knob, &editor->lowGuard.knob,
                  &editor->damping.knob, &editor->mix.knob, &editor->tail.knob, &editor->duck.knob})
                if (knob->isVisible())
                    expectValueTextsFit (*knob, size);
        }
    }
}

// The buttons of the header keep their texts whole at the default size, where the narrowest
// of them is only 42 pixels wide.
TEST_F (TextFitTest, HeaderButtonsAreNotShortenedWithAnEllipsis)
{
    for (const auto& size : windowSizes)
    {
        editor->setSize (size.width, size.height);
        for (auto* button : {&editor->savePresetButton, &editor->loadPresetButton, &editor->initPresetButton,
                             &editor->undoButton, &editor->redoButton, &editor->bypassButton, &editor->menuButton})
        {
            const auto font = lookAndFeel().getTextButtonFont (*button, button->getHeight());
            const auto area = veltrane::CeruvanLookAndFeel::textButtonArea (*button);
            juce::GlyphArrangement glyphs;
            // Fitting to one line with no horizontal squeezing makes text that is too wide come
            // out shortened with an ellipsis.
            glyphs.addFittedText (font, button->getButtonText(), 0.0f, 0.0f, (float)area.getWidth(),
                                  (float)area.getHeight(), juce::Justification::centred, 1, 1.0f);
            juce::String drawn;
            for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
                drawn << juce::String::charToString (glyphs.getGlyph (i).getCharacter());
            // Spaces are removed on both sides because the glyph list need not hold them.
            EXPECT_EQ (drawn.removeCharacters (" "), button->getButtonText().removeCharacters (" "))
                << where (*button, size);
        }
    }
}

// The numbers of the meters' dB scales are at least 9 pixels high, fit their column and stay
// left of the bar's track.
TEST (MeterScale, NumbersAreLegibleAndKeepOffTheBars)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // Sets the editor's default typeface for the fonts measured in this fixture-free test.
    const veltrane::fonts::DefaultTypefaceScope typeface;
    // The layout at the default 980 by 640 window.
    const auto layout = veltrane::computeEditorLayout (980, 640, true);
    for (const auto group : {layout.inputMeters, layout.outputMeters})
        for (const auto bar : veltrane::meterBarAreas (group))
        {
            const auto geometry = veltrane::meterBarGeometry (bar);
            ASSERT_EQ (geometry.scale.size(), 5u);
            for (const auto& label : geometry.scale)
            {
                EXPECT_GE (label.font.getHeight(), 9.0f) << label.text;
                EXPECT_LE (label.font.getStringWidthFloat (label.text), (float)label.box.getWidth()) << label.text;
                // Each number's box ends at least 2 pixels left of the bar's track.
                EXPECT_LE ((float)label.box.getRight(), geometry.trackX - 2.0f) << label.text;
            }
        }
}
} // namespace
