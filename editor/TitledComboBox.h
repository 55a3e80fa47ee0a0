#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace veltrane
{
// A combo box that screen readers announce by its title ("Delay Type"), with the chosen item as
// its value; JUCE's own announces the chosen item as the title too.
class TitledComboBox : public juce::ComboBox
{
private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};
} // namespace veltrane
