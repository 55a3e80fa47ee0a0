// The standalone program's own window (JUCE's StandaloneFilterWindow, with its title bar and the
// "Audio input is muted" banner) around the editor, on the X display given by DISPLAY: its
// smallest size.

#include "editor/VeltraneAudioProcessorEditor.h"
#include "presets/TemporaryHome.h"
#include "processor/VeltraneAudioProcessor.h"
#include "support/MessageLoopScript.h"
#include "tests/editor/ControlPlacement.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
using veltrane::test::Script;

constexpr const char* bannerText = "Audio input is muted to avoid feedback loop";

std::unique_ptr<juce::StandaloneFilterWindow> openStandaloneWindow (juce::PropertySet* settings)
{
    auto window = std::make_unique<juce::StandaloneFilterWindow> ("Veltrane", juce::Colours::black, settings, false);
    window->setVisible (true);
    return window;
}

veltrane::VeltraneAudioProcessorEditor* editorOf (juce::StandaloneFilterWindow& window)
{
    auto* processor = window.getAudioProcessor();
    return processor != nullptr ? dynamic_cast<veltrane::VeltraneAudioProcessorEditor*> (processor->getActiveEditor())
                                : nullptr;
}

const juce::Component* findBanner (const juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* label = dynamic_cast<const juce::Label*> (child); label != nullptr && label->getText() == bannerText)
            return label->getParentComponent();
        if (auto* found = findBanner (*child))
            return found;
    }
    return nullptr;
}

bool skipWithoutDisplay() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty(); }
} // namespace

// The smallest window the user can drag the standalone program to still holds the whole
// editor at its own minimum, below the title bar and the banner, with every control shown.
TEST (StandaloneWindow, AtItsMinimumShowsEveryControlWholeAndApart)
{
    if (skipWithoutDisplay())
        GTEST_SKIP() << "needs an X display";
    juce::ScopedJuceInitialiser_GUI gui;
    TemporaryHome home;
    auto window = openStandaloneWindow (nullptr);

    juce::Rectangle<int> smallest, editorArea, bannerArea;
    std::vector<std::string> problems;
    bool bannerShown = false;
    Script script;
    script.steps = {
        {"window and editor shown",
         [&] { return window->isShowing() && editorOf (*window) != nullptr && editorOf (*window)->isShowing(); },
         [&]
         {
             // As a drag of the window's corner asks for it: far smaller than allowed.
             window->setBoundsConstrained (window->getBounds().withSize (200, 150));
         }},
        {"window at its minimum", [&] { return window->getWidth() < 980; },
         [&]
         {
             smallest = window->getBounds();
             auto& editor = *editorOf (*window);
             editorArea = window->getLocalArea (&editor, editor.getLocalBounds());
             if (const auto* banner = findBanner (*window))
             {
                 bannerShown = banner->isShowing();
                 bannerArea = window->getLocalArea (banner, banner->getLocalBounds());
             }
             problems = veltrane::test::placementProblems (editor);
         }},
    };
    script.run (30000);
    ASSERT_EQ (script.stuckAt, nullptr) << "never got past: " << script.stuckAt;

    EXPECT_EQ (editorArea.getWidth(), 860);
    EXPECT_EQ (editorArea.getHeight(), 560);
    // The editor lies wholly inside the window, below the title bar and the banner.
    EXPECT_TRUE (window->getLocalBounds().contains (editorArea))
        << editorArea.toString() << " in " << smallest.toString();
    EXPECT_GE (editorArea.getY(), window->getTitleBarHeight());
    ASSERT_TRUE (bannerShown);
    EXPECT_FALSE (bannerArea.intersects (editorArea)) << bannerArea.toString() << " and " << editorArea.toString();
    EXPECT_TRUE (window->getLocalBounds().contains (bannerArea));
    for (const auto& problem : problems)
        ADD_FAILURE() << "at " << smallest.getWidth() << "x" << smallest.getHeight() << ": " << problem;
    window.reset();
}
