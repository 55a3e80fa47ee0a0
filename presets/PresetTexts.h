#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// Every text the preset operations show, in one place.
namespace veltrane::preset_text
{
struct Message
{
    juce::MessageBoxIconType icon;
    juce::String title;
    juce::String message;
};

using Icon = juce::MessageBoxIconType;

inline const Message presetImportFailed{Icon::WarningIcon, "Import Failed", "This is not a valid .vltp preset file."};
inline const Message bankImportFailed{Icon::WarningIcon, "Import Failed", "This is not a valid .vltb bank file."};
inline const Message confirmImportExpansion{
    Icon::WarningIcon, "Confirm Import Expansion",
    "Importing this expansion will replace the current user expansion and all of its presets. Continue?"};
inline const Message confirmDeleteExpansion{Icon::WarningIcon, "Confirm Delete Expansion",
                                            "Delete the current user expansion and all of its presets?"};
inline const Message factoryBankReadOnly{Icon::WarningIcon, "Factory Bank Is Read Only",
                                         "Factory presets cannot be overwritten. Choose User as the bank type."};
inline const Message confirmSave{Icon::QuestionIcon, "Confirm Save", "Save this preset to the selected user bank?"};

inline constexpr const char* okButton = "OK";
inline constexpr const char* yesButton = "Yes";
inline constexpr const char* noButton = "No";

Message about();                                       // "About Veltrane", with the version and the maker
Message confirmReplace (const juce::String& fileName); // before an export replaces an existing file
// Before a preset is saved while FREEZE or THROW is lit: says what that does to the preset and
// asks whether to keep them on in it ("Yes") or save it with them off ("No").
Message confirmKeepPerformanceSwitches (bool freezeOn, bool throwOn);

inline constexpr const char* saveDialogTitle = "Save Preset";
inline constexpr const char* saveDialogMessage = "Edit the bank and preset name, then press Save or Enter.";
inline constexpr const char* saveButton = "Save";
inline constexpr const char* renameDialogTitle = "Rename Expansion";
inline constexpr const char* renameDialogMessage = "Enter a new name for the user expansion.";
inline constexpr const char* renameButton = "Rename";
inline constexpr const char* cancelButton = "Cancel";

inline constexpr const char* importPresetTitle = "Import Veltrane Preset";
inline constexpr const char* importExpansionTitle = "Import Veltrane Expansion";
inline constexpr const char* exportExpansionTitle = "Export Veltrane Expansion";
inline constexpr const char* exportPresetTitle = "Export Veltrane Preset";
inline constexpr const char* presetPattern = "*.vltp";
inline constexpr const char* bankPattern = "*.vltb";
inline constexpr const char* presetExtension = ".vltp";
inline constexpr const char* bankExtension = ".vltb";

// The expansion menu. Id 0 is a separator; a dismissed menu answers 0 as well.
enum MenuId
{
    aboutItem = 1,
    importExpansionItem = 2,
    exportExpansionItem = 3,
    renameExpansionItem = 4,
    deleteExpansionItem = 5,
    exportPresetItem = 6
};

struct MenuEntry
{
    int id;
    const char* text;
};

inline constexpr std::array<MenuEntry, 8> menuEntries{{
    {aboutItem, "About Veltrane"},
    {0, ""},
    {importExpansionItem, "Import Expansion (.vltb)..."},
    {exportExpansionItem, "Export Expansion (.vltb)..."},
    {renameExpansionItem, "Rename Expansion..."},
    {deleteExpansionItem, "Delete Expansion..."},
    {0, ""},
    {exportPresetItem, "Export Preset (.vltp)..."},
}};
} // namespace veltrane::preset_text
