// The message boxes' icons are drawn whole, inside the box's frame. A message box lays itself
// out on the screen's work area, so this runs on an X display.
#include "editor/EmbeddedTypeface.h"

#include <gtest/gtest.h>

namespace
{
TEST (EditorWindow, ConfirmBoxIconStaysInsideTheFrame)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";
    juce::ScopedJuceInitialiser_GUI gui;
    const veltrane::fonts::DefaultTypefaceScope typeface;
    veltrane::fonts::EmbeddedTypefaceLookAndFeel lookAndFeel;
    for (const auto icon : {juce::MessageBoxIconType::WarningIcon, juce::MessageBoxIconType::QuestionIcon,
                            juce::MessageBoxIconType::InfoIcon})
    {
        juce::AlertWindow box ("Replace the expansion?", "Your user bank will be replaced.", icon);
        box.setLookAndFeel (&lookAndFeel);
        box.addButton ("Yes", 1);
        box.addButton ("No", 0);
        box.setSize (420, 150);
        const auto area = veltrane::fonts::EmbeddedTypefaceLookAndFeel::alertIconArea (box);
        ASSERT_FALSE (area.isEmpty());
        EXPECT_TRUE (box.getLocalBounds().reduced (2).contains (area)) << area.toString();

        // The icon column, left of the text: every pixel that is not the box's background belongs to
        // the icon, and lies in its area.
        const auto picture = box.createComponentSnapshot (box.getLocalBounds(), true, 1.0f);
        const auto background = box.findColour (juce::AlertWindow::backgroundColourId);
        int inside = 0, outside = 0;
        for (int y = 4; y < picture.getHeight() - 4; ++y)
            for (int x = 4; x < 78; ++x)
            {
                const auto pixel = picture.getPixelAt (x, y);
                const int difference = std::abs (pixel.getRed() - background.getRed()) +
                                       std::abs (pixel.getGreen() - background.getGreen()) +
                                       std::abs (pixel.getBlue() - background.getBlue());
                if (difference < 24)
                    continue;
                if (area.expanded (1).contains (x, y))
                    ++inside;
                else
                    ++outside;
            }
        EXPECT_GT (inside, area.getWidth() * area.getHeight() / 5);
        EXPECT_EQ (outside, 0);
        box.setLookAndFeel (nullptr);
    }
}
} // namespace
