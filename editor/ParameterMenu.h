#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The plug-in's own items in a control's context menu. The editor shows them on a right-click
// when no host offers a menu; a host that does merges them into its own.
namespace veltrane::parameter_menu
{
enum Action : uint32_t
{
    setToDefault = 1,
};

struct Item
{
    Action action;
    const char* label;
};

inline constexpr std::array<Item, 1> items{{{setToDefault, "Set to default"}}};

// Carries the action out on the parameter as one change gesture, so hosts record it like a
// knob turn. False for an action that is not one of the items.
bool perform (juce::RangedAudioParameter& parameter, uint32_t action);

// The items as a menu of their own, each carrying its action out on the parameter.
void addItems (juce::PopupMenu& menu, juce::RangedAudioParameter& parameter);
} // namespace veltrane::parameter_menu
