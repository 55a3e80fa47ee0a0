// The VST3 plug-in's editor in a host's window on a real X server: it opens at the size the
// editor asks for and keeps the editor's resize limits.
#include "Vst3Session.h"
#include "support/PollUntil.h"

#include <gtest/gtest.h>

namespace
{
using namespace vst3_test;

void runMessageLoopFor (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

// Runs the message loop until `done` holds or the window deadline passes.
bool runMessageLoopUntil (const std::function<bool()>& done)
{
    return veltrane::test::pollUntil (done, [] { runMessageLoopFor (5); });
}

TEST (Vst3Editor, OpensInAHostWindowWithTheEditorsSizeAndLimits)
{
    auto plugin = loadVeltrane();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 980);
    EXPECT_EQ (editor->getHeight(), 640);

    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editor->getPeer() != nullptr && editor->isShowing(); }))
        << "the editor's window never showed";

    // The host asks for sizes outside the limits; the plug-in's view corrects them.
    const std::pair<juce::Rectangle<int>, juce::Rectangle<int>> requests[] = {
        {{400, 300}, {860, 560}},
        {{3000, 2000}, {1600, 1040}},
        {{1200, 800}, {1200, 800}},
    };
    for (const auto& [asked, given] : requests)
    {
        editor->setSize (asked.getWidth(), asked.getHeight());
        EXPECT_TRUE (runMessageLoopUntil ([&] { return editor->getLocalBounds() == given; }))
            << "asked for " << asked.toString() << ", has " << editor->getLocalBounds().toString();
    }

    // JUCE's host window answers the plug-in window's configure events with calls it queues
    // on the message loop, holding a plain pointer to itself: those calls must have run before
    // the window goes, or they would run on a deleted object.
    editor->setVisible (false);
    runMessageLoopFor (500);
    editor.reset();
    runMessageLoopFor (100);
    plugin->releaseResources();
}
} // namespace
