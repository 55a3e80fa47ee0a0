#pragma once

#include "presets/PresetDialogs.h"
#include "presets/PresetRecord.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace veltrane
{
class VeltraneAudioProcessor;

// The editor's preset state: the factory bank (the processor's one built-in program), the user
// bank (shown as the expansion), the read-only collections installed beside the plug-in, and the
// operations of the preset bar. One per editor, message thread only. Every change to the user
// bank is written to disk at once; nothing is written when the store goes away.
//
// The preset selector shows only the preset that was applied last, and only while its bank is
// shown; once a parameter moves away from it, its name carries a trailing " *".
class PresetStore : private juce::ValueTree::Listener
{
public:
    // Fills the user bank from disk and takes over the selectors' change callbacks.
    PresetStore (VeltraneAudioProcessor& processor, juce::ComboBox& bankSelector, juce::ComboBox& presetSelector,
                 std::unique_ptr<PresetDialogs> dialogs);
    ~PresetStore();

    // Set by the editor: bring the time controls in line with the parameters, and repaint.
    std::function<void()> onSync;
    std::function<void()> onRepaint;

    static constexpr int factoryBankId = 1, userBankId = 2, firstCollectionId = 3;

    // Selection.
    void refreshBankSelector();
    void refreshPresetSelector();
    void selectBank (int selectedId);
    void selectPreset (int selectedId);
    void stepPreset (int step); // -1 for "<", +1 for ">"; wraps around the shown bank
    void initPreset();
    // Called on every editor tick: marks the applied preset modified when a parameter left it
    // (or clears the mark when it came back), and after a state load finds which preset plays.
    void followParameters();
    // Called after undo or redo. Applying a preset is part of its undo step, so the step brings
    // back the preset that was shown with the values; when those values are a preset's own
    // (whichever preset the step brought back), that preset is named, without a mark.
    void followHistory();

    bool isUserBankShown() const { return shownBankId == userBankId; }
    int getShownBankId() const { return shownBankId; }
    // The name of the preset that plays, with " *" when modified; empty when none is known.
    juce::String appliedPresetText() const;

    // The read-only collections: every readable .vltb file of the installed-collections folder.
    struct Collection
    {
        juce::String name;
        std::vector<PresetRecord> presets;
    };
    void loadCollections();
    const std::vector<Collection>& getCollections() const { return collections; }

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

private:
    struct AppliedPreset
    {
        int bankId, index;
    };

    template <typename Callback> auto whileAlive (Callback callback);

    juce::String shownBankName() const;
    int replaceOrAppend (const PresetRecord& record);
    void showAndApplyUserPreset (int index);
    void afterApplying();

    const std::vector<PresetRecord>* presetsOfBank (int bankId) const;
    void applyPreset (int bankId, int index);
    void forgetAppliedPresetOf (int bankId);
    // The first preset, factory first, whose values the parameters hold now.
    void findPlayingPreset();
    std::optional<AppliedPreset> presetHeldNow() const;
    // What the selector names, as an undo step restores it.
    struct Selection
    {
        std::optional<AppliedPreset> applied;
        std::vector<float> values;
    };
    class SelectionStep;
    void restoreSelection (const Selection& selection);
    std::vector<float> currentValues() const;
    bool holdsValuesOf (const PresetRecord& record) const;
    void valueTreeRedirected (juce::ValueTree&) override;
    PresetRecord currentSettingsAsPreset() const;

    void importPresetFrom (const juce::File& file);
    void askAboutPerformanceSwitches (const juce::String& bankName, const juce::String& presetName, int delayType);
    void storeSavedPreset (const juce::String& bankName, const juce::String& presetName, int delayType,
                           bool keepPerformanceSwitches);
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

    std::vector<PresetRecord> factoryPresets;
    std::vector<Collection> collections;
    int shownBankId = factoryBankId;
    std::optional<AppliedPreset> applied;
    std::vector<float> appliedValues; // the parameters right after it was applied
    bool appliedModified = false;
    std::atomic<bool> stateReplaced{false}; // set by a state load on any thread

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetStore)
    JUCE_DECLARE_NON_COPYABLE (PresetStore)
};

// Gives file the extension (".vltp") unless it already has it in any letter case; empty stays empty.
juce::File withExtension (const juce::File& file, const juce::String& extension);
} // namespace veltrane
