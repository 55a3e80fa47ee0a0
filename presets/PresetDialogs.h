#pragma once

#include "presets/PresetTexts.h"

#include <functional>

namespace veltrane
{
// What the preset operations ask of the user. The operations decide; an implementation only
// shows a dialog and hands back the answer, later, on the message thread. The window's
// implementation is JucePresetDialogs; tests answer through their own.
class PresetDialogs
{
public:
    virtual ~PresetDialogs() = default;

    struct FileRequest
    {
        juce::String title;
        juce::String pattern;
        juce::File startingPoint;
        bool forSaving = false;
    };

    // The save dialog's fields. Ids are the combo-box ids: bank type 1 Factory, 2 User;
    // delay type 1..4 in delay-type order.
    struct SaveFields
    {
        int bankTypeId = 2;
        juce::String bankName;
        juce::String presetName;
        int delayTypeId = 1;
    };

    // A cancelled chooser answers an empty file.
    virtual void chooseFile (const FileRequest& request, std::function<void (const juce::File&)> onChosen) = 0;
    virtual void showMessage (const preset_text::Message& message) = 0;
    // Answers true for "Yes", false for "No" or a dismissed box.
    virtual void confirm (const preset_text::Message& message, std::function<void (bool)> onAnswer) = 0;
    // Result 1 for "Save", 0 for "Cancel"; the fields as the user left them.
    virtual void askSaveFields (const SaveFields& initial, std::function<void (int, const SaveFields&)> onResult) = 0;
    // Result 1 for "Rename", 0 for "Cancel"; the entered name.
    virtual void askExpansionName (const juce::String& initial,
                                   std::function<void (int, const juce::String&)> onResult) = 0;
    // Answers the chosen menu id, or 0 when the menu was dismissed.
    virtual void showMenu (std::function<void (int)> onChosen) = 0;
};
} // namespace veltrane
