/*
 * Gives the titled combo box its own accessibility handler. Assistive tools see a combo box with a
 * read-only value, the text of the chosen item. Its press action opens the popup, just as a click
 * does.
 */
#include "editor/TitledComboBox.h"

namespace veltrane
{
namespace
{
class ChosenItemText : public juce::AccessibilityTextValueInterface
{
public:
    explicit ChosenItemText (juce::ComboBox& box) : box (box) {}
    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return box.getText(); }
    // Writes are ignored, in keeping with isReadOnly returning true.
    void setValueAsString (const juce::String&) override {}

private:
    juce::ComboBox& box;
};

class TitledComboBoxHandler : public juce::AccessibilityHandler
{
public:
    // The press action captures the box by reference and calls showPopup, so the box must outlive
    // the handler.
    explicit TitledComboBoxHandler (juce::ComboBox& box)
        : juce::AccessibilityHandler (box, juce::AccessibilityRole::comboBox,
                                      juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                              [&box] { box.showPopup(); }),
                                      {std::make_unique<ChosenItemText> (box)})
    {
    }
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> TitledComboBox::createAccessibilityHandler()
{
    return std::make_unique<TitledComboBoxHandler> (*this);
}
} // namespace veltrane
