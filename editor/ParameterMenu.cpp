/*
 * Carries out the plug-in's context-menu actions on a parameter. addItems adds one menu entry per
 * item, and each entry's callback calls perform with that item's action.
 */
#include "editor/ParameterMenu.h"

#include "processor/PlainFloatParameter.h"

namespace veltrane::parameter_menu
{
bool perform (juce::RangedAudioParameter& parameter, uint32_t action)
{
    if (action != setToDefault)
        return false;
    // The default as a plain value: through the normalised form a float default would drift.
    const auto* exact = dynamic_cast<const PlainFloatParameter*> (&parameter);
    const float defaultValue =
        exact != nullptr ? exact->getDefaultPlainValue() : parameter.convertFrom0to1 (parameter.getDefaultValue());
    parameter.beginChangeGesture();
    setPlainValueNotifyingHost (parameter, defaultValue);
    parameter.endChangeGesture();
    return true;
}

void addItems (juce::PopupMenu& menu, juce::RangedAudioParameter& parameter)
{
    for (const auto& item : items)
        menu.addItem (item.label, [&parameter, action = item.action] { perform (parameter, action); });
}
} // namespace veltrane::parameter_menu
