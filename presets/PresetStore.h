#pragma once

#include "presets/PresetDialogs.h"
#include "presets/PresetRecord.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class VeltraneAudioProcessor;

// The editor's preset state: the factory bank (the processor's one built-in program), the user
// bank (shown as the expansion) and the operations of the preset bar. One per editor, message
// thread only. Every change to the user bank is written to disk at once; nothing is written when
// the store goes away.
class PresetStore
{
public:
    // Fills the user bank from disk and takes over the selectors' change callbacks.
    PresetStore (VeltraneAudioProcessor& processor, juce::ComboBox& bankSelector, juce::ComboBox& presetSelector,
                 std::unique_ptr<PresetDialogs> dialogs);
    ~PresetStore();

    // Set by the editor: bring the time controls in line with the parameters, and repaint.
    std::function<void()> onSync;
    std::function<void()> onRepaint;

    // Selection.
    void refreshBankSelector();
    void refreshPresetSelector();
    void selectBank (int selectedId);
    void selectPreset (int selectedId);
    void stepPreset (int step); // -1 for "<", +1 for ">"; wraps around the user bank
    void initPreset();

    // The user bank on disk.
    void loadUserBank();
    void saveUserBank();

    // Operations with dialogs; each finishes later, when the user has answered.
    void importPreset();
    void savePreset();
    void showPresetMenu();
    void showAbout();
    void importExpansion();
    void exportExpansion();
    void renameExpansion();
    void deleteExpansion();
    void exportPreset();

    juce::String userBankName{"User"}; // an empty name is shown and written as "User"
    std::vector<PresetRecord> userPresets;
    bool userBankSelected = false;

private:
    template <typename Callback> auto whileAlive (Callback callback);

    juce::String shownBankName() const;
    int replaceOrAppend (const PresetRecord& record);
    void showAndApplyUserPreset (int index);
    void applied();
    PresetRecord currentSettingsAsPreset() const;

    void importPresetFrom (const juce::File& file);
    void storeSavedPreset (const juce::String& bankName, const juce::String& presetName, int delayType);
    void importExpansionFrom (const juce::File& file);
    void replaceUserBankWith (const juce::File& file);
    void forgetUserBank();
    void runMenuItem (int id);
    // Writes an export to the chosen file with the extension, asking first when that replaces a file.
    void writeExport (const juce::File& chosen, const char* extension, std::function<void (const juce::File&)> write);

    VeltraneAudioProcessor& processor;
    juce::ComboBox& bankSelector;
    juce::ComboBox& presetSelector;
    std::unique_ptr<PresetDialogs> dialogs;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetStore)
    JUCE_DECLARE_NON_COPYABLE (PresetStore)
};

namespace veltrane
{
// Gives file the extension (".vltp") unless it already has it in any letter case; empty stays empty.
juce::File withExtension (const juce::File& file, const juce::String& extension);
} // namespace veltrane
