#pragma once

#include "presets/PresetDialogs.h"

#include <memory>

namespace veltrane
{
// The preset dialogs as the window shows them: asynchronous file choosers, message boxes and
// alert windows associated with the editor, and the expansion menu under the MENU button.
// Owns at most one file chooser, one save dialog and one rename dialog; a new chooser replaces
// the previous one, and a dialog is destroyed once it has answered.
class JucePresetDialogs : public PresetDialogs
{
public:
    JucePresetDialogs (juce::Component& owner, juce::Component& menuButton);
    ~JucePresetDialogs() override;

    void chooseFile (const FileRequest& request, std::function<void (const juce::File&)> onChosen) override;
    void showMessage (const preset_text::Message& message) override;
    void confirm (const preset_text::Message& message, std::function<void (bool)> onAnswer) override;
    void askSaveFields (const SaveFields& initial, std::function<void (int, const SaveFields&)> onResult) override;
    void askExpansionName (const juce::String& initial,
                           std::function<void (int, const juce::String&)> onResult) override;
    void showMenu (std::function<void (int)> onChosen) override;

    // The dialogs as they would appear, for pictures of them; not shown anywhere.
    static std::unique_ptr<juce::AlertWindow> createSaveDialog (const SaveFields& initial);
    static std::unique_ptr<juce::AlertWindow> createRenameDialog (const juce::String& initial);
    static juce::PopupMenu createMenu();

private:
    void launchChooser (const FileRequest& request, std::function<void (const juce::File&)> onChosen);
    void runDialog (std::unique_ptr<juce::AlertWindow>& slot, std::function<void (int, juce::AlertWindow&)> onResult);

    juce::Component& owner;
    juce::Component& menuButton;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<juce::AlertWindow> saveDialog;
    std::unique_ptr<juce::AlertWindow> renameDialog;

    JUCE_DECLARE_WEAK_REFERENCEABLE (JucePresetDialogs)
};
} // namespace veltrane
