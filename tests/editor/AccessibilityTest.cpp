// The keyboard order of the editor's controls. What a screen reader finds (titles, roles and
// values in the accessibility tree) needs a window: tests/window/AccessibilityTreeTest.cpp.
#include "tests/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using veltrane::test::EditorTest;

// The traverser may also stop on components that are not in accessibleControls. The walk keeps
// only the listed ones, so this test checks their relative order, not that nothing else takes
// focus.
TEST_F (EditorTest, TabMovesThroughTheControlsInTheOrderOfThePanels)
{
    const auto traverser = editor->createKeyboardFocusTraverser();
    std::vector<juce::Component*> expected;
    // Controls hidden when the test runs are left out of the expected order, because the walk
    // never reaches them.
    for (const auto& control : editor->accessibleControls())
        if (control.component->isVisible())
            expected.push_back (control.component);

    std::vector<juce::Component*> visited;
    // The walk ends at null or after 100 steps, so a traversal that cycles back to the start
    // cannot hang the test.
    for (auto* current = traverser->getDefaultComponent (editor.get()); current != nullptr && visited.size() < 100;
         current = traverser->getNextComponent (current))
        if (std::find (expected.begin(), expected.end(), current) != expected.end())
            visited.push_back (current);
    // ASSERT stops the test on a count mismatch, before the loop below reads visited by expected's
    // indices.
    ASSERT_EQ (visited.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (visited[i], expected[i])
            << "step " << i << ": " << visited[i]->getTitle() << " instead of " << expected[i]->getTitle();
}

TEST_F (EditorTest, ClicksTakeNoKeyboardFocus)
{
    // Only the editor and its direct children are checked. Deeper components may still grab focus
    // on click without failing this test.
    EXPECT_FALSE (editor->getWantsKeyboardFocus());
    for (auto* child : editor->getChildren())
        EXPECT_FALSE (child->getMouseClickGrabsKeyboardFocus()) << child->getTitle();
}
} // namespace
