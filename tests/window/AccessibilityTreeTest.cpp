// What a screen reader finds in the editor on the screen: every control in the accessibility
// tree with a title, a role, and a value text that follows its parameter.
#include "editor/VeltraneAudioProcessorEditor.h"
#include "processor/VeltraneAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// The controls a walk of the accessibility tree meets, depth first in navigation order.
void walk (juce::AccessibilityHandler& handler, std::vector<juce::AccessibilityHandler*>& found)
{
    // Depth first: each child is recorded and then searched before its next sibling, so the list
    // holds every handler below the root but not the root itself. The test only asks whether a
    // handler is present, so the order matters only when reading the list.
    for (auto* child : handler.getChildren())
    {
        found.push_back (child);
        walk (*child, found);
    }
}

TEST (EditorWindow, EveryControlHasATitleRoleAndValueThatFollowItsParameter)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display";
    juce::ScopedJuceInitialiser_GUI gui;
    veltrane::VeltraneAudioProcessor processor;
    processor.setParameterValue ("tempoSync", 0.0f); // shows the MS knob too
    auto editor = std::make_unique<veltrane::VeltraneAudioProcessorEditor> (processor);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    // The editor is on the desktop and visible before its handler is taken, so the walk sees the
    // tree that a screen reader is given.
    auto* root = editor->getAccessibilityHandler();
    ASSERT_NE (root, nullptr);
    std::vector<juce::AccessibilityHandler*> tree;
    walk (*root, tree);

    // Hidden controls are skipped, so which ones get checked depends on the mode the editor shows
    // after tempoSync was cleared.
    for (const auto& control : editor->accessibleControls())
    {
        auto* component = control.component;
        if (!component->isVisible())
            continue;
        auto* handler = component->getAccessibilityHandler();
        // ASSERT ends the whole test at the first control with no handler, because every check
        // below dereferences it.
        ASSERT_NE (handler, nullptr) << component->getTitle();
        EXPECT_NE (std::find (tree.begin(), tree.end(), handler), tree.end())
            << component->getTitle() << " is not in the accessibility tree";
        EXPECT_FALSE (handler->getTitle().isEmpty()) << component->getName();

        // A parameter is looked up only when the entry names an id. A control without one still
        // gets the tree and title checks, but a slider without one fails the ASSERT below.
        auto* parameter =
            control.parameterId != nullptr ? processor.parameters.getParameter (control.parameterId) : nullptr;
        // Only when the entry gives no title of its own must the spoken title be the parameter's
        // name cut to 64 characters.
        if (parameter != nullptr && control.title == nullptr)
        {
            EXPECT_EQ (handler->getTitle(), parameter->getName (64));
        }

        const auto role = handler->getRole();
        // A component that is none of these three widget types gets only the tree and title
        // checks.
        if (auto* slider = dynamic_cast<juce::Slider*> (component))
        {
            EXPECT_EQ (role, juce::AccessibilityRole::slider) << handler->getTitle();
            ASSERT_NE (parameter, nullptr) << handler->getTitle();
            auto* value = handler->getValueInterface();
            ASSERT_NE (value, nullptr) << handler->getTitle();
            // The value read out is the text under the knob for the parameter's value, and moves with it.
            for (const float proportion : {0.2f, 0.7f})
            {
                parameter->setValueNotifyingHost (proportion);
                // The value is read back from the parameter rather than taken from the proportion,
                // so any rounding the parameter applies is included. On a 0 to 100 range, 0.2
                // gives 20, and the handler must read out exactly the slider's own text for 20.
                const float plainValue = parameter->convertFrom0to1 (parameter->getValue());
                EXPECT_EQ (value->getCurrentValueAsString(), slider->getTextFromValue (plainValue))
                    << handler->getTitle();
            }
        }
        else if (auto* box = dynamic_cast<juce::ComboBox*> (component))
        {
            EXPECT_EQ (role, juce::AccessibilityRole::comboBox) << handler->getTitle();
            ASSERT_NE (handler->getValueInterface(), nullptr) << handler->getTitle();
            EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), box->getText()) << handler->getTitle();
            // noteDivision is left out of the index check. For the others, the plain value rounded
            // must be the selected index, so a plain value of 2 means the third item.
            if (parameter != nullptr && control.parameterId != juce::String ("noteDivision"))
            {
                EXPECT_EQ (box->getSelectedItemIndex(),
                           juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue())))
                    << handler->getTitle();
            }
        }
        else if (auto* button = dynamic_cast<juce::Button*> (component); button != nullptr)
        {
            // JUCE's text buttons are buttons, checkable when they toggle; its toggle buttons toggle buttons.
            const bool toggleButton = dynamic_cast<juce::ToggleButton*> (component) != nullptr;
            EXPECT_EQ (role, toggleButton ? juce::AccessibilityRole::toggleButton : juce::AccessibilityRole::button)
                << handler->getTitle();
            const bool toggles = button->getClickingTogglesState();
            EXPECT_EQ (handler->getCurrentState().isCheckable(), toggles) << handler->getTitle();
            // tempoSync is left out of this loop. Setting 1 and then 0 leaves each parameter
            // tested here off at the end.
            if (toggles && parameter != nullptr && control.parameterId != juce::String ("tempoSync"))
                for (const float state : {1.0f, 0.0f})
                {
                    parameter->setValueNotifyingHost (state);
                    // A stored value above 0.5 must read as checked with the value text "On", and
                    // anything else as unchecked with "Off".
                    EXPECT_EQ (handler->getCurrentState().isChecked(), state > 0.5f) << handler->getTitle();
                    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), state > 0.5f ? "On" : "Off");
                }
        }
    }
}

} // namespace
