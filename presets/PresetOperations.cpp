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

namespace text = veltrane::preset_text;

namespace
{
juce::File importFolder()
{
    const auto folder = veltrane::userBankFile().getParentDirectory();
    return folder.isDirectory() ? folder : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// Expansions start where the installed collections are, when there are any.
juce::File expansionImportFolder()
{
    const auto installed = veltrane::installedExpansionsFolder();
    return installed.isDirectory() ? installed : importFolder();
}

// A suggested name in the user's documents folder. The name is reduced to one plain file name,
// so a preset or bank name can never point the dialog anywhere else.
juce::File exportSuggestion (const juce::String& name, const char* extension)
{
    auto leaf = juce::File::createLegalFileName (name).trimCharactersAtStart (". ").trim();
    if (leaf.isEmpty())
        leaf = "Veltrane";
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile (leaf + extension);
}
} // namespace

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
    dialogs->chooseFile ({text::importPresetTitle, text::presetPattern, importFolder(), false},
                         whileAlive ([this] (const juce::File& file) { importPresetFrom (file); }));
}

void PresetStore::importPresetFrom (const juce::File& file)
{
    if (file == juce::File() || !file.existsAsFile())
        return;
    PresetRecord record;
    if (!veltrane::readPresetTree (veltrane::loadTreeFromFile (file), record))
    {
        dialogs->showMessage (text::presetImportFailed);
        return;
    }
    if (userBankName.isEmpty())
        userBankName = "User";
    const int index = replaceOrAppend (record);
    saveUserBank();
    // Applied even when its entry was already the selected one.
    showAndApplyUserPreset (index);
}

void PresetStore::savePreset()
{
    PresetDialogs::SaveFields initial;
    initial.bankTypeId = 2;
    initial.bankName = shownBankName();
    initial.presetName =
        applied && applied->bankId != factoryBankId ? currentSettingsAsPreset().name : juce::String ("User Preset");
    initial.delayTypeId = processor.captureEngineParameters().delayType + 1;

    dialogs->askSaveFields (initial, whileAlive (
                                         [this] (int result, const PresetDialogs::SaveFields& fields)
                                         {
                                             if (result != 1)
                                                 return;
                                             if (fields.bankTypeId == 1)
                                             {
                                                 dialogs->showMessage (text::factoryBankReadOnly);
                                                 return;
                                             }
                                             const auto bankName = fields.bankName.trim();
                                             const auto presetName = fields.presetName.trim();
                                             const int delayType = juce::jlimit (0, 3, fields.delayTypeId - 1);
                                             dialogs->confirm (text::confirmSave,
                                                               whileAlive (
                                                                   [this, bankName, presetName, delayType] (bool yes)
                                                                   {
                                                                       if (yes)
                                                                           storeSavedPreset (bankName, presetName,
                                                                                             delayType);
                                                                   }));
                                         }));
}

void PresetStore::storeSavedPreset (const juce::String& bankName, const juce::String& presetName, int delayType)
{
    PresetRecord record;
    record.params = processor.captureEngineParameters();
    // A nameless preset would have no entry to select; the file would call it "User Preset" anyway.
    record.name = presetName.isEmpty() ? juce::String ("User Preset") : presetName;
    record.delayType = delayType;
    record.params.delayType = delayType;

    // The dialog's bank name is the user bank's name: editing it there renames the bank.
    if (bankName.isNotEmpty())
        userBankName = bankName;
    const int index = replaceOrAppend (record);
    saveUserBank();
    showAndApplyUserPreset (index);
}

void PresetStore::showPresetMenu()
{
    dialogs->showMenu (whileAlive ([this] (int id) { runMenuItem (id); }));
}

void PresetStore::runMenuItem (int id)
{
    switch (id)
    {
    case text::aboutItem:
        showAbout();
        break;
    case text::importExpansionItem:
        importExpansion();
        break;
    case text::exportExpansionItem:
        exportExpansion();
        break;
    case text::renameExpansionItem:
        renameExpansion();
        break;
    case text::deleteExpansionItem:
        deleteExpansion();
        break;
    case text::exportPresetItem:
        exportPreset();
        break;
    default:
        break; // dismissed
    }
}

void PresetStore::showAbout() { dialogs->showMessage (text::about()); }

void PresetStore::importExpansion()
{
    dialogs->chooseFile ({text::importExpansionTitle, text::bankPattern, expansionImportFolder(), false},
                         whileAlive ([this] (const juce::File& file) { importExpansionFrom (file); }));
}

void PresetStore::importExpansionFrom (const juce::File& file)
{
    if (file == juce::File() || !file.existsAsFile())
        return;
    if (!veltrane::loadTreeFromFile (file).hasType ("VeltraneBank"))
    {
        dialogs->showMessage (text::bankImportFailed);
        return;
    }
    dialogs->confirm (text::confirmImportExpansion, whileAlive (
                                                        [this, file] (bool yes)
                                                        {
                                                            if (yes)
                                                                replaceUserBankWith (file);
                                                        }));
}

void PresetStore::replaceUserBankWith (const juce::File& file)
{
    // Copied byte for byte, replacing the old bank file only once the copy is complete.
    veltrane::copyFileReplacing (file, veltrane::userBankFile());
    // The bank is shown, but nothing of it plays until the user picks a preset.
    loadUserBank();
    shownBankId = userBankId;
    refreshBankSelector();
    refreshPresetSelector();
}

void PresetStore::exportExpansion()
{
    dialogs->chooseFile (
        {text::exportExpansionTitle, text::bankPattern, exportSuggestion (shownBankName(), text::bankExtension), true},
        whileAlive (
            [this] (const juce::File& chosen)
            {
                writeExport (chosen, text::bankExtension,
                             [] (const juce::File& target)
                             { veltrane::copyFileReplacing (veltrane::userBankFile(), target); });
            }));
}

void PresetStore::writeExport (const juce::File& chosen, const char* extension,
                               std::function<void (const juce::File&)> write)
{
    const auto target = veltrane::withExtension (chosen, extension);
    if (target == juce::File())
        return;
    // The chooser warned about the name as typed; a file the added extension lands on is asked about here.
    if (target == chosen || !target.exists())
    {
        write (target);
        return;
    }
    dialogs->confirm (text::confirmReplace (target.getFileName()), whileAlive (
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
                                                        if (result != 1 || trimmed.isEmpty())
                                                            return;
                                                        userBankName = trimmed;
                                                        saveUserBank();
                                                        refreshBankSelector();
                                                    }));
}

void PresetStore::deleteExpansion()
{
    dialogs->confirm (text::confirmDeleteExpansion, whileAlive (
                                                        [this] (bool yes)
                                                        {
                                                            if (yes)
                                                                forgetUserBank();
                                                        }));
}

void PresetStore::forgetUserBank()
{
    veltrane::userBankFile().deleteFile();
    veltrane::legacyUserBankFile().deleteFile();
    forgetAppliedPresetOf (userBankId);
    userBankName = "User";
    userPresets.clear();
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
    const auto* presets = applied ? presetsOfBank (applied->bankId) : nullptr;
    if (presets != nullptr && applied->index < (int)presets->size())
        record.name = (*presets)[(size_t)applied->index].name;
    if (record.name.isEmpty())
        record.name = "User Preset";
    return record;
}

void PresetStore::exportPreset()
{
    const auto record = currentSettingsAsPreset();
    dialogs->chooseFile (
        {text::exportPresetTitle, text::presetPattern, exportSuggestion (record.name, text::presetExtension), true},
        whileAlive (
            [this, record] (const juce::File& chosen)
            {
                writeExport (chosen, text::presetExtension,
                             [document = veltrane::buildPresetTree (record, userBankName)] (const juce::File& target)
                             { veltrane::writeTreeToFile (document, target); });
            }));
}
