#include "editor/ParameterMenu.h"

namespace veltrane::parameter_menu
{
bool perform (juce::RangedAudioParameter& parameter, uint32_t action)
{
    if (action != setToDefault)
        return false;
    parameter.beginChangeGesture ();
    parameter.setValueNotifyingHost (parameter.getDefaultValue ());
    parameter.endChangeGesture ();
    return true;
}

void addItems (juce::PopupMenu& menu, juce::RangedAudioParameter& parameter)
{
    for (const auto& item : items)
        menu.addItem (item.label, [&parameter, action = item.action] { perform (parameter, action); });
}
} // namespace veltrane::parameter_menu
