/*
 * Shows the preset dialogs with JUCE's asynchronous windows. chooseFile defers launchChooser to
 * the message loop, message boxes attach to the owner component, and the save and rename windows
 * are built by the static factories, parked in their member slots and run modally through
 * runDialog. Each deferred callback holds a weak reference to this object, so an answer that
 * arrives after it is destroyed is dropped. Putting a new window into a slot destroys the older
 * one, and that window's pending answer is then ignored because the slot no longer holds it.
 */
#include "presets/JucePresetDialogs.h"

#include "processor/ParameterLayout.h"

namespace veltrane
{
JucePresetDialogs::JucePresetDialogs (juce::Component& o, juce::Component& m) : owner (o), menuButton (m) {}

JucePresetDialogs::~JucePresetDialogs() = default;

void JucePresetDialogs::chooseFile (const FileRequest& request, std::function<void (const juce::File&)> onChosen)
{
    // Any menu (the expansion menu this may come from) goes first, and the chooser opens once the
    // window behind it has been drawn again, so no menu is left drawn behind the chooser.
    juce::PopupMenu::dismissAllActiveMenus();
    owner.repaint();
    juce::MessageManager::callAsync (
        [self = juce::WeakReference<JucePresetDialogs> (this), request, onChosen]
        {
            if (self != nullptr)
                self->launchChooser (request, onChosen);
        });
}

void JucePresetDialogs::launchChooser (const FileRequest& request, std::function<void (const juce::File&)> onChosen)
{
    // Assigning the new chooser destroys any previous one; the member keeps this chooser alive
    // while launchAsync runs.
    fileChooser = std::make_unique<juce::FileChooser> (request.title, request.startingPoint, request.pattern);
    const int flags = request.forSaving
                          ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                juce::FileBrowserComponent::warnAboutOverwriting
                          : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    // The lambda captures only onChosen and not this, so it needs no liveness check; a cancelled
    // chooser's result is an empty File.
    fileChooser->launchAsync (flags, [onChosen] (const juce::FileChooser& chooser) { onChosen (chooser.getResult()); });
}

void JucePresetDialogs::showMessage (const preset_text::Message& message)
{
    // No answer is wanted, so no callback is passed; owner is the component the box is associated
    // with.
    juce::AlertWindow::showMessageBoxAsync (message.icon, message.title, message.message, preset_text::okButton,
                                            &owner);
}

void JucePresetDialogs::confirm (const preset_text::Message& message, std::function<void (bool)> onAnswer)
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType (message.icon)
                             .withTitle (message.title)
                             .withMessage (message.message)
                             .withButton (preset_text::yesButton)
                             .withButton (preset_text::noButton)
                             .withAssociatedComponent (&owner);
    // Only result 1 counts as yes; any other result, a dismissed box included, answers false.
    juce::AlertWindow::showAsync (options, [onAnswer] (int result) { onAnswer (result == 1); });
}

std::unique_ptr<juce::AlertWindow> JucePresetDialogs::createSaveDialog (const SaveFields& initial)
{
    auto dialog = std::make_unique<juce::AlertWindow> (preset_text::saveDialogTitle, preset_text::saveDialogMessage,
                                                       juce::MessageBoxIconType::NoIcon);
    // The combo box numbers its items from 1 in list order, so Factory is id 1 and User is id 2,
    // matching SaveFields.bankTypeId.
    dialog->addComboBox ("bankType", {"Factory", "User"}, "Bank Type");
    dialog->getComboBoxComponent ("bankType")->setSelectedId (initial.bankTypeId, juce::dontSendNotification);
    dialog->addTextEditor ("bankName", initial.bankName, "Bank Name");
    dialog->addTextEditor ("presetName", initial.presetName, "Preset Name");
    // Delay types get ids 1..4 in choice order, so an engine delay type of 0 shows as id 1.
    dialog->addComboBox ("delayType", delayTypeChoices(), "Delay Type");
    dialog->getComboBoxComponent ("delayType")->setSelectedId (initial.delayTypeId, juce::dontSendNotification);
    // Return answers 1 and Escape answers 0, which are the result values the interface promises.
    dialog->addButton (preset_text::saveButton, 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton (preset_text::cancelButton, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    return dialog;
}

std::unique_ptr<juce::AlertWindow> JucePresetDialogs::createRenameDialog (const juce::String& initial)
{
    auto dialog = std::make_unique<juce::AlertWindow> (preset_text::renameDialogTitle, preset_text::renameDialogMessage,
                                                       juce::MessageBoxIconType::NoIcon);
    dialog->addTextEditor ("bankName", initial, "Expansion Name");
    dialog->addButton (preset_text::renameButton, 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton (preset_text::cancelButton, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    return dialog;
}

juce::PopupMenu JucePresetDialogs::createMenu()
{
    juce::PopupMenu menu;
    // An entry with id 0 is a separator, because 0 is also the answer for a dismissed menu and
    // cannot identify an item.
    for (const auto& entry : preset_text::menuEntries)
    {
        if (entry.id == 0)
            menu.addSeparator();
        else
            menu.addItem (entry.id, entry.text);
    }
    return menu;
}

void JucePresetDialogs::runDialog (std::unique_ptr<juce::AlertWindow>& slot,
                                   std::function<void (int, juce::AlertWindow&)> onResult)
{
    // slot must already hold a window. The raw pointer is kept so the callback can tell whether
    // the slot still holds this same window.
    auto* dialog = slot.get();
    dialog->setLookAndFeel (&owner.getLookAndFeel());
    dialog->centreAroundComponent (&owner, dialog->getWidth(), dialog->getHeight());
    // The window is not deleted on dismissal (the last argument is false), so it stays owned by
    // the slot until the callback moves it out.
    dialog->enterModalState (
        true,
        juce::ModalCallbackFunction::create (
            [self = juce::WeakReference<JucePresetDialogs> (this), &slot, dialog, onResult] (int result)
            {
                // Dropped when the dialog was destroyed first: by the editor closing,
                // or by a newer dialog of the same kind taking its place.
                if (self == nullptr || slot.get() != dialog)
                    return;
                // Moving the window out empties the slot before onResult runs, so a dialog opened
                // from inside onResult can take the slot. The finished window is destroyed when
                // this callback returns.
                const auto finished = std::move (slot);
                finished->setVisible (false);
                onResult (result, *finished);
            }),
        false);
}

void JucePresetDialogs::askSaveFields (const SaveFields& initial, std::function<void (int, const SaveFields&)> onResult)
{
    saveDialog = createSaveDialog (initial);
    runDialog (saveDialog,
               [onResult] (int result, juce::AlertWindow& dialog)
               {
                   // The fields are read while the finished window still exists; the combo ids are
                   // passed on exactly as selected.
                   SaveFields fields;
                   fields.bankTypeId = dialog.getComboBoxComponent ("bankType")->getSelectedId();
                   fields.bankName = dialog.getTextEditorContents ("bankName");
                   fields.presetName = dialog.getTextEditorContents ("presetName");
                   fields.delayTypeId = dialog.getComboBoxComponent ("delayType")->getSelectedId();
                   onResult (result, fields);
               });
}

void JucePresetDialogs::askExpansionName (const juce::String& initial,
                                          std::function<void (int, const juce::String&)> onResult)
{
    renameDialog = createRenameDialog (initial);
    runDialog (renameDialog, [onResult] (int result, juce::AlertWindow& dialog)
               { onResult (result, dialog.getTextEditorContents ("bankName")); });
}

void JucePresetDialogs::showMenu (std::function<void (int)> onChosen)
{
    // The menu opens under menuButton. onChosen gets the chosen item id, or 0 when the menu is
    // dismissed.
    createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&menuButton), onChosen);
}
} // namespace veltrane
