// The preset operations that ask the user something: each opens a dialog and finishes in its
// answer's callback. Callbacks check that the store still exists: a box may be answered after
// the editor that opened it has closed, and then the answer is dropped.
#include "presets/PresetStore.h"

#include "presets/BankDocument.h"
#include "presets/DocumentFiles.h"
#include "presets/PresetDocument.h"
#include "presets/SafeFileWrite.h"
#include "presets/UserBankFiles.h"
#include "processor/VeltraneAudioProcessor.h"

namespace veltrane
{
namespace
{
// Imports start in the folder that holds the user bank file, or in the home folder while that
// folder does not exist.
juce::File importFolder()
{
    const auto folder = userBankFile().getParentDirectory();
    return folder.isDirectory() ? folder : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// Expansions start where the installed collections are, when there are any.
juce::File expansionImportFolder()
{
    const auto installed = installedExpansionsFolder();
    return installed.isDirectory() ? installed : importFolder();
}

// A suggested name in the user's documents folder. The name is reduced to one plain file name,
// so a preset or bank name can never point the dialog anywhere else.
juce::File exportSuggestion (const juce::String& name, const char* extension)
{
    // createLegalFileName removes path separators and other illegal characters, and trimming
    // leading dots and spaces finishes the job. For example, "../Pads" becomes "..Pads" and then
    // "Pads".
    auto leaf = juce::File::createLegalFileName (name).trimCharactersAtStart (". ").trim();
    // A name made only of dots, spaces or removed characters falls back to "Veltrane".
    if (leaf.isEmpty())
        leaf = "Veltrane";
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile (leaf + extension);
}
} // namespace

// Wraps a callback so that it runs only while this store exists, checking the weak reference at
// call time. Arguments of any kind are forwarded unchanged, so one wrapper serves the file, bool
// and int answers.
template <typename Callback> auto PresetStore::whileAlive (Callback callback)
{
    return [self = juce::WeakReference<PresetStore> (this), callback] (auto&&... args)
    {
        if (self != nullptr)
            callback (std::forward<decltype (args)> (args)...);
    };
}

void PresetStore::importPreset()
{
    // The last field, false, opens the chooser for reading. The answer arrives later, on the
    // message thread.
    dialogs->chooseFile ({preset_text::importPresetTitle, preset_text::presetPattern, importFolder(), false},
                         whileAlive ([this] (const juce::File& file) { importPresetFrom (file); }));
}

void PresetStore::importPresetFrom (const juce::File& file)
{
    // A cancelled chooser answers an empty File, which ends here silently, as does a file that is
    // gone by the time it is answered.
    if (file == juce::File() || !file.existsAsFile())
        return;
    PresetRecord record;
    // loadTreeFromFile gives an invalid tree for any unreadable or malformed file, and
    // readPresetTree rejects that too, so one message covers every failed read.
    if (!readPresetTree (loadTreeFromFile (file), record))
    {
        dialogs->showMessage (preset_text::presetImportFailed);
        return;
    }
    if (userBankName.isEmpty())
        userBankName = "User";
    // The index that replaceOrAppend returns is what showAndApplyUserPreset selects, after the
    // bank file has been written.
    const int index = replaceOrAppend (record);
    saveUserBank();
    // Applied even when its entry was already the selected one.
    showAndApplyUserPreset (index);
}

void PresetStore::savePreset()
{
    PresetDialogs::SaveFields initial;
    // The dialog always opens on bank type User (id 2).
    initial.bankTypeId = 2;
    initial.bankName = shownBankName();
    // With no preset applied, or a factory one, the suggested name is "User Preset", because
    // saving only ever writes to the user bank.
    initial.presetName =
        applied && applied->bankId != factoryBankId ? currentSettingsAsPreset().name : juce::String ("User Preset");
    // Combo ids are 1-based, so engine delay type 2 shows as id 3.
    initial.delayTypeId = processor.captureEngineParameters().delayType + 1;

    dialogs->askSaveFields (initial, whileAlive (
                                         [this] (int result, const PresetDialogs::SaveFields& fields)
                                         {
                                             // Only Save (1) goes on; any other result discards
                                             // the entered fields.
                                             if (result != 1)
                                                 return;
                                             // Choosing the Factory bank type only shows a
                                             // message, and nothing is stored.
                                             if (fields.bankTypeId == 1)
                                             {
                                                 dialogs->showMessage (preset_text::factoryBankReadOnly);
                                                 return;
                                             }
                                             const auto bankName = fields.bankName.trim();
                                             const auto presetName = fields.presetName.trim();
                                             // Clamping keeps any id within 0..3: for example, id
                                             // 0 gives 0 and id 5 gives 3.
                                             const int delayType = juce::jlimit (0, 3, fields.delayTypeId - 1);
                                             // The trimmed names and the delay type are captured
                                             // by value, because the dialog's fields are gone once
                                             // this callback returns.
                                             dialogs->confirm (preset_text::confirmSave,
                                                               whileAlive (
                                                                   [this, bankName, presetName, delayType] (bool yes)
                                                                   {
                                                                       if (yes)
                                                                           askAboutPerformanceSwitches (
                                                                               bankName, presetName, delayType);
                                                                   }));
                                         }));
}

// FREEZE or THROW lit while saving is most often a moment of playing, not a sound to keep:
// the user says which it is.
void PresetStore::askAboutPerformanceSwitches (const juce::String& bankName, const juce::String& presetName,
                                               int delayType)
{
    // The switches are read after the save has been confirmed, not when the dialog opened.
    const auto values = processor.captureEngineParameters();
    if (!values.freeze && !values.throwActive)
    {
        storeSavedPreset (bankName, presetName, delayType, true);
        return;
    }
    // keep true stores both switches as captured; false has storeSavedPreset clear both of them.
    dialogs->confirm (preset_text::confirmKeepPerformanceSwitches (values.freeze, values.throwActive),
                      whileAlive ([this, bankName, presetName, delayType] (bool keep)
                                  { storeSavedPreset (bankName, presetName, delayType, keep); }));
}

void PresetStore::storeSavedPreset (const juce::String& bankName, const juce::String& presetName, int delayType,
                                    bool keepPerformanceSwitches)
{
    PresetRecord record;
    // The parameters are captured again here, so the stored sound is the one at the moment the
    // last box was answered.
    record.params = processor.captureEngineParameters();
    if (!keepPerformanceSwitches)
        record.params.freeze = record.params.throwActive = false;
    // A nameless preset would have no entry to select; the file would call it "User Preset" anyway.
    record.name = presetName.isEmpty() ? juce::String ("User Preset") : presetName;
    record.delayType = delayType;
    // The delay type chosen in the dialog replaces the captured one, both in the record and inside
    // its parameters.
    record.params.delayType = delayType;

    // The dialog's bank name is the user bank's name: editing it there renames the bank.
    if (bankName.isNotEmpty())
        userBankName = bankName;
    // replaceOrAppend runs after any bank rename, so the record lands in the bank under its new
    // name.
    const int index = replaceOrAppend (record);
    // The bank file is written before the entry is shown and applied.
    saveUserBank();
    showAndApplyUserPreset (index);
}

void PresetStore::showPresetMenu()
{
    dialogs->showMenu (whileAlive ([this] (int id) { runMenuItem (id); }));
}

void PresetStore::runMenuItem (int id)
{
    // Ids come from preset_text's menu entries; 0 (a dismissed menu) and any unknown id do
    // nothing.
    switch (id)
    {
    case preset_text::aboutItem:
        showAbout();
        break;
    case preset_text::importExpansionItem:
        importExpansion();
        break;
    case preset_text::exportExpansionItem:
        exportExpansion();
        break;
    case preset_text::renameExpansionItem:
        renameExpansion();
        break;
    case preset_text::deleteExpansionItem:
        deleteExpansion();
        break;
    case preset_text::exportPresetItem:
        exportPreset();
        break;
    default:
        break; // dismissed
    }
}

void PresetStore::showAbout() { dialogs->showMessage (preset_text::about()); }

void PresetStore::importExpansion()
{
    dialogs->chooseFile ({preset_text::importExpansionTitle, preset_text::bankPattern, expansionImportFolder(), false},
                         whileAlive ([this] (const juce::File& file) { importExpansionFrom (file); }));
}

void PresetStore::importExpansionFrom (const juce::File& file)
{
    if (file == juce::File() || !file.existsAsFile())
        return;
    // Only the root element's type is checked here; the presets inside are read once the copied
    // file is loaded as the user bank. An unreadable or malformed file gives an invalid tree,
    // which has no type and so fails this check.
    if (!loadTreeFromFile (file).hasType ("VeltraneBank"))
    {
        dialogs->showMessage (preset_text::bankImportFailed);
        return;
    }
    // The file is captured by value and read again when it is copied, once the user has confirmed.
    dialogs->confirm (preset_text::confirmImportExpansion, whileAlive (
                                                               [this, file] (bool yes)
                                                               {
                                                                   if (yes)
                                                                       replaceUserBankWith (file);
                                                               }));
}

void PresetStore::replaceUserBankWith (const juce::File& file)
{
    // Copied byte for byte, replacing the old bank file only once the copy is complete.
    copyFileReplacing (file, userBankFile());
    // The bank is shown, but nothing of it plays until the user picks a preset.
    loadUserBank();
    // The user bank becomes the shown bank, and both selectors are rebuilt from what loadUserBank
    // read.
    shownBankId = userBankId;
    refreshBankSelector();
    refreshPresetSelector();
}

void PresetStore::exportExpansion()
{
    dialogs->chooseFile ({preset_text::exportExpansionTitle, preset_text::bankPattern,
                          exportSuggestion (shownBankName(), preset_text::bankExtension), true},
                         whileAlive (
                             [this] (const juce::File& chosen)
                             {
                                 // The export copies the user bank file as it is on disk, whatever
                                 // bank is shown. The lambda does not capture this, so it needs no
                                 // store.
                                 writeExport (chosen, preset_text::bankExtension,
                                              [] (const juce::File& target)
                                              { copyFileReplacing (userBankFile(), target); });
                             }));
}

void PresetStore::writeExport (const juce::File& chosen, const char* extension,
                               std::function<void (const juce::File&)> write)
{
    const auto target = withExtension (chosen, extension);
    // An empty File here ends the export without writing anything.
    if (target == juce::File())
        return;
    // The chooser warned about the name as typed; a file the added extension lands on is asked about here.
    if (target == chosen || !target.exists())
    {
        write (target);
        return;
    }
    // write and target are captured by value, so writing can happen after this call has returned.
    dialogs->confirm (preset_text::confirmReplace (target.getFileName()), whileAlive (
                                                                              [write, target] (bool yes)
                                                                              {
                                                                                  if (yes)
                                                                                      write (target);
                                                                              }));
}

void PresetStore::renameExpansion()
{
    dialogs->askExpansionName (shownBankName(), whileAlive (
                                                    [this] (int result, const juce::String& name)
                                                    {
                                                        const auto trimmed = name.trim();
                                                        // A name made only of spaces counts as empty, so the
                                                        // bank name stays as it was.
                                                        if (result != 1 || trimmed.isEmpty())
                                                            return;
                                                        userBankName = trimmed;
                                                        // Only the bank's name changes here; its presets and
                                                        // the applied preset stay as they are.
                                                        saveUserBank();
                                                        refreshBankSelector();
                                                    }));
}

void PresetStore::deleteExpansion()
{
    dialogs->confirm (preset_text::confirmDeleteExpansion, whileAlive (
                                                               [this] (bool yes)
                                                               {
                                                                   if (yes)
                                                                       forgetUserBank();
                                                               }));
}

void PresetStore::forgetUserBank()
{
    // Both the current and the legacy bank files are deleted, so no user bank file is left in
    // either place.
    userBankFile().deleteFile();
    legacyUserBankFile().deleteFile();
    // Any applied preset from the user bank is forgotten, since its entry is cleared next.
    forgetAppliedPresetOf (userBankId);
    userBankName = "User";
    userPresets.clear();
    // The factory bank is shown, because the user bank is now empty.
    shownBankId = factoryBankId;
    refreshBankSelector();
    refreshPresetSelector();
}

PresetRecord PresetStore::currentSettingsAsPreset() const
{
    // The current sound, named after the preset applied last.
    PresetRecord record;
    record.params = processor.captureEngineParameters();
    record.delayType = record.params.delayType;
    // When no preset is applied, or its index is past the end of its bank's list, the name stays
    // empty and becomes "User Preset".
    const auto* presets = applied ? presetsOfBank (applied->bankId) : nullptr;
    if (presets != nullptr && applied->index < (int)presets->size())
        record.name = (*presets)[(size_t)applied->index].name;
    if (record.name.isEmpty())
        record.name = "User Preset";
    return record;
}

void PresetStore::exportPreset()
{
    // The record is taken when the menu item runs, so the file holds that moment's sound even if
    // the settings change while the chooser is open.
    const auto record = currentSettingsAsPreset();
    dialogs->chooseFile ({preset_text::exportPresetTitle, preset_text::presetPattern,
                          exportSuggestion (record.name, preset_text::presetExtension), true},
                         whileAlive (
                             [this, record] (const juce::File& chosen)
                             {
                                 writeExport (chosen, preset_text::presetExtension,
                                              [document = buildPresetTree (record, userBankName)] (
                                                  const juce::File& target) { writeTreeToFile (document, target); });
                             }));
}
} // namespace veltrane
