/*
 * Keeps the preset bar's two combo boxes in step with the processor's parameters. Banks are
 * addressed by id: factory, user, then one id per installed collection in file order.
 * presetsOfBank turns an id into its preset list, and selector item ids are a preset's position +
 * 1. Applying a preset loads its values, records which preset it was and the values just after,
 * and pushes an undo step that carries that selection. Later, the editor's tick (followParameters)
 * and undo or redo (followHistory) compare the current values with the recorded ones to set or
 * clear the " *" mark, or they search every bank for a preset the parameters hold.
 */
#include "presets/PresetStore.h"

#include "engine/controls/ParameterTable.h"
#include "presets/BankDocument.h"
#include "presets/DocumentFiles.h"
#include "presets/UserBankFiles.h"
#include "processor/PlainFloatParameter.h"
#include "processor/VeltraneAudioProcessor.h"

namespace veltrane
{
namespace
{
// The text the preset selector shows while the preset that plays is not in the shown bank.
constexpr const char* noPresetText = "No preset";
} // namespace

PresetStore::PresetStore (VeltraneAudioProcessor& p, juce::ComboBox& bank, juce::ComboBox& preset,
                          std::unique_ptr<PresetDialogs> d)
    : processor (p), bankSelector (bank), presetSelector (preset), dialogs (std::move (d))
{
    // The factory bank holds only program 0, and its delay type is taken from the program's own
    // values.
    const auto factory = VeltraneAudioProcessor::getFactoryProgram (0);
    factoryPresets.push_back ({factory.name, factory.values.delayType, factory.values});
    presetSelector.setTextWhenNothingSelected (noPresetText);
    bankSelector.onChange = [this] { selectBank (bankSelector.getSelectedId()); };
    presetSelector.onChange = [this] { selectPreset (presetSelector.getSelectedId()); };
    // The user bank and collections are loaded before findPlayingPreset, so its search covers
    // every bank. The listener is added last, after the store is ready.
    loadUserBank();
    loadCollections();
    findPlayingPreset();
    processor.parameters.state.addListener (this);
}

PresetStore::~PresetStore()
{
    // Detaching the listener and both callbacks keeps the tree and the selectors from calling into
    // a destroyed store.
    processor.parameters.state.removeListener (this);
    bankSelector.onChange = nullptr;
    presetSelector.onChange = nullptr;
}

juce::String PresetStore::shownBankName() const
{
    return userBankName.isEmpty() ? juce::String ("User") : userBankName;
}

void PresetStore::afterApplying()
{
    if (onSync)
        onSync();
    if (onRepaint)
        onRepaint();
}

// Ids map as 1 factory, 2 user, 3 onward collections; for example, id 5 gives collection 2. Id 0
// (nothing selected) and ids past the last collection give nullptr, which callers treat as no
// bank.
const std::vector<PresetRecord>* PresetStore::presetsOfBank (int bankId) const
{
    if (bankId == factoryBankId)
        return &factoryPresets;
    if (bankId == userBankId)
        return &userPresets;
    const int collection = bankId - firstCollectionId;
    if (collection >= 0 && collection < (int)collections.size())
        return &collections[(size_t)collection].presets;
    return nullptr;
}

void PresetStore::loadCollections()
{
    collections.clear();
    const auto folder = installedExpansionsFolder();
    if (folder.getFullPathName().isEmpty() || !folder.isDirectory())
        return;
    // Sorting by path fixes the collection order, and with it the ids from firstCollectionId on.
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.vltb");
    files.sort();
    for (const auto& file : files)
    {
        // Unreadable, oversized and malformed files and banks without presets are left out.
        BankContent content;
        if (!readBankTree (loadTreeFromFile (file), content) || content.presets.empty())
            continue;
        // A blank bank name falls back to the file name without its extension.
        const auto name = content.name.trim().isNotEmpty() ? content.name.trim() : file.getFileNameWithoutExtension();
        collections.push_back ({name, std::move (content.presets)});
    }
}

void PresetStore::refreshBankSelector()
{
    // dontSendNotification keeps the rebuild from firing onChange and re-entering selectBank.
    bankSelector.clear (juce::dontSendNotification);
    bankSelector.addItem ("Factory", factoryBankId);
    bankSelector.addItem (shownBankName(), userBankId);
    for (size_t i = 0; i < collections.size(); ++i)
        bankSelector.addItem (collections[i].name, firstCollectionId + (int)i);
    // If the shown bank no longer exists, for example after collections were reloaded, the factory
    // bank is shown.
    if (presetsOfBank (shownBankId) == nullptr)
        shownBankId = factoryBankId;
    bankSelector.setSelectedId (shownBankId, juce::dontSendNotification);
}

void PresetStore::refreshPresetSelector()
{
    presetSelector.clear (juce::dontSendNotification);
    const auto* presets = presetsOfBank (shownBankId);
    if (presets == nullptr)
        return;
    // A preset without a name keeps its place but has no entry; ids stay position + 1.
    for (size_t i = 0; i < presets->size(); ++i)
        if ((*presets)[i].name.isNotEmpty())
            presetSelector.addItem ((*presets)[i].name, (int)i + 1);
    // The applied preset is selected only while its bank is shown; otherwise the selector is left
    // empty and shows noPresetText.
    if (!applied || applied->bankId != shownBankId)
        return;
    const int id = applied->index + 1;
    // A nameless preset has no item, so the mark is added only when the id exists.
    if (appliedModified && presetSelector.indexOfItemId (id) >= 0)
        presetSelector.changeItemText (id, (*presets)[(size_t)applied->index].name + " *");
    presetSelector.setSelectedId (id, juce::dontSendNotification);
}

juce::String PresetStore::appliedPresetText() const
{
    // Empty when nothing is applied or the applied bank or index no longer exists.
    const auto* presets = applied ? presetsOfBank (applied->bankId) : nullptr;
    if (presets == nullptr || applied->index >= (int)presets->size())
        return {};
    return (*presets)[(size_t)applied->index].name + (appliedModified ? " *" : "");
}

void PresetStore::selectBank (int selectedId)
{
    // An unknown id shows the factory bank.
    shownBankId = presetsOfBank (selectedId) != nullptr ? selectedId : factoryBankId;
    refreshPresetSelector();
}

void PresetStore::selectPreset (int selectedId)
{
    const auto* presets = presetsOfBank (shownBankId);
    // Selector ids are index + 1, so id 0 gives -1 and is ignored.
    const int index = selectedId - 1;
    if (presets == nullptr || index < 0 || index >= (int)presets->size())
        return;
    applyPreset (shownBankId, index);
}

// Part of the undo step that applies a preset: undoing it names the preset shown before, redoing
// it the one applied. It does nothing once the store (the editor) is gone.
class PresetStore::SelectionStep : public juce::UndoableAction
{
public:
    SelectionStep (PresetStore& s, Selection b, Selection a) : store (&s), before (std::move (b)), after (std::move (a))
    {
    }
    bool perform() override { return restore (after); }
    bool undo() override { return restore (before); }

private:
    bool restore (const Selection& selection)
    {
        // The weak reference becomes null once the store is destroyed. true is still returned, so
        // the undo manager keeps the step in its history.
        if (store != nullptr)
            store->restoreSelection (selection);
        return true;
    }
    juce::WeakReference<PresetStore> store;
    Selection before, after;
};

void PresetStore::restoreSelection (const Selection& selection)
{
    // Only the record is restored; followHistory recomputes the mark and rebuilds the selectors
    // afterwards.
    applied = selection.applied;
    appliedValues = selection.values;
    if (applied)
        shownBankId = applied->bankId;
}

void PresetStore::applyPreset (int bankId, int index)
{
    // Captured before any value changes, so undo can name what was shown before.
    Selection before{applied, appliedValues};
    if (bankId == factoryBankId)
        processor.loadFactoryProgram (index);
    else
        processor.applyEngineParameters ((*presetsOfBank (bankId))[(size_t)index].params);
    applied = AppliedPreset{bankId, index};
    // The values are read back from the parameters, so later comparisons use what the parameters
    // actually hold rather than the record's raw fields.
    appliedValues = currentValues();
    appliedModified = false;
    shownBankId = bankId;
    // The parameter tree records the parameters' changes, and with them their undo step, only
    // when it is flushed (on a timer, or when its state is copied). Flushed now, they and the
    // selection form one undo step.
    processor.parameters.copyState();
    // perform runs at once and restores the same selection just set.
    processor.undoManager.perform (new SelectionStep (*this, std::move (before), {applied, appliedValues}));
    refreshBankSelector();
    refreshPresetSelector();
    afterApplying();
}

void PresetStore::stepPreset (int step)
{
    const auto* presets = presetsOfBank (shownBankId);
    const int count = presets != nullptr ? (int)presets->size() : 0;
    if (count == 0)
        return;
    // From the preset that plays when it is in this bank, else from before the first.
    int index = applied && applied->bankId == shownBankId ? applied->index : (step > 0 ? -1 : count);
    // The try count bounds the loop, so a bank with only nameless presets ends without applying
    // anything.
    for (int tries = 0; tries < count; ++tries)
    {
        // The double modulo keeps negative results in range: index 0, step -1, count 4 gives (-1 %
        // 4 + 4) % 4 = 3.
        index = ((index + step) % count + count) % count;
        if ((*presets)[(size_t)index].name.isNotEmpty())
        {
            applyPreset (shownBankId, index);
            return;
        }
    }
}

void PresetStore::initPreset() { applyPreset (factoryBankId, 0); }

// The vector has one value per recordOrder row, and a missing parameter counts as 0. Two snapshots
// therefore always line up element by element.
std::vector<float> PresetStore::currentValues() const
{
    std::vector<float> values;
    for (const auto row : engine::recordOrder)
    {
        const auto* source = plainValueSource (processor.parameters, engine::parameterTable[row].id);
        values.push_back (source != nullptr ? source->load() : 0.0f);
    }
    return values;
}

// Each stored value is clamped and snapped the way the parameter would hold it, then compared
// within 1e-4 of the range span; a 0..2000 range allows 0.2. Rows fixed everywhere are compared
// with their fixed value instead of the record's field, and missing parameters are skipped.
bool PresetStore::holdsValuesOf (const PresetRecord& record) const
{
    for (const auto row : engine::recordOrder)
    {
        const auto& entry = engine::parameterTable[row];
        const auto* parameter = processor.parameters.getParameter (entry.id);
        const auto* source = plainValueSource (processor.parameters, entry.id);
        if (parameter == nullptr || source == nullptr)
            continue;
        const auto& range = parameter->getNormalisableRange();
        const float stored = entry.use == engine::EngineUse::fixedEverywhere
                                 ? entry.fixedValue
                                 : engine::plainValueOf (entry.field, record.params);
        const float expected = range.snapToLegalValue (juce::jlimit (range.start, range.end, stored));
        if (std::abs (source->load() - expected) > 1.0e-4f * (range.end - range.start))
            return false;
    }
    return true;
}

std::optional<PresetStore::AppliedPreset> PresetStore::presetHeldNow() const
{
    // Ids are walked upward from factory until presetsOfBank returns nullptr: factory, then user,
    // then each collection. The first nameless-skipping match wins.
    for (int bankId = factoryBankId; presetsOfBank (bankId) != nullptr; ++bankId)
    {
        const auto& presets = *presetsOfBank (bankId);
        for (size_t i = 0; i < presets.size(); ++i)
            if (presets[i].name.isNotEmpty() && holdsValuesOf (presets[i]))
                return AppliedPreset{bankId, (int)i};
    }
    return std::nullopt;
}

void PresetStore::findPlayingPreset()
{
    // When no preset matches, applied becomes empty and shownBankId is left unchanged.
    appliedModified = false;
    applied = presetHeldNow();
    if (!applied)
        return;
    appliedValues = currentValues();
    shownBankId = applied->bankId;
}

void PresetStore::followHistory()
{
    const auto now = currentValues();
    // After undo or redo, the step has already restored applied. The bounds checks guard a bank
    // that shrank since the step was recorded.
    const bool restoredPresetHolds = applied && presetsOfBank (applied->bankId) != nullptr &&
                                     applied->index < (int)presetsOfBank (applied->bankId)->size() &&
                                     holdsValuesOf ((*presetsOfBank (applied->bankId))[(size_t)applied->index]);
    // Only if the restored preset's values are gone does a search run; a preset found this way
    // takes the current values as its baseline.
    if (!restoredPresetHolds)
        if (const auto held = presetHeldNow())
        {
            applied = held;
            appliedValues = now;
            shownBankId = held->bankId;
        }
    // If nothing matched, the restored preset stays applied and is marked when the values differ
    // from its recorded ones.
    appliedModified = applied.has_value() && now != appliedValues;
    refreshBankSelector();
    refreshPresetSelector();
}

void PresetStore::followParameters()
{
    // exchange reads and clears the flag in one step, so each state load is handled by exactly one
    // tick.
    if (stateReplaced.exchange (false))
    {
        findPlayingPreset();
        refreshBankSelector();
        refreshPresetSelector();
        return;
    }
    if (!applied)
        return;
    const bool modified = currentValues() != appliedValues;
    // The selector is rebuilt only when the mark flips, not on every tick.
    if (modified != appliedModified)
    {
        appliedModified = modified;
        refreshPresetSelector();
    }
}

void PresetStore::forgetAppliedPresetOf (int bankId)
{
    // Used when a bank's contents are replaced, since its indices may then name other presets.
    if (applied && applied->bankId == bankId)
        applied.reset();
}

// A host's state load replaces the parameter tree's state, on whatever thread it calls from;
// the next tick looks at it on the message thread.
void PresetStore::valueTreeRedirected (juce::ValueTree&) { stateReplaced = true; }

void PresetStore::loadUserBank()
{
    // Everything is reset first, so a missing or unreadable file leaves an empty bank named
    // "User".
    forgetAppliedPresetOf (userBankId);
    userBankName = "User";
    userPresets.clear();

    auto file = userBankFile();
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
    {
        file = legacyUserBankFile();
        if (file.getFullPathName().isEmpty() || !file.existsAsFile())
            return;
    }
    BankContent content;
    if (!readBankTree (loadTreeFromFile (file), content))
        return;
    // An empty name read here is shown as "User" by shownBankName.
    userBankName = content.name;
    userPresets = std::move (content.presets);

    // One-time move from the older file; the older file stays where it is.
    if (file.hasFileExtension (".xml") && !userPresets.empty())
        saveUserBank();
}

// An empty userBankName is written as given; only the display substitutes "User".
void PresetStore::saveUserBank() { writeTreeToFile (buildBankTree (userBankName, userPresets), userBankFile()); }

int PresetStore::replaceOrAppend (const PresetRecord& record)
{
    for (size_t i = 0; i < userPresets.size(); ++i)
    {
        // A replaced preset keeps its position, so its selector id and any applied index stay
        // valid.
        if (userPresets[i].name == record.name) // exact, case-sensitive
        {
            userPresets[i] = record;
            return (int)i;
        }
    }
    userPresets.push_back (record);
    return (int)userPresets.size() - 1;
}

void PresetStore::showAndApplyUserPreset (int index) { applyPreset (userBankId, index); }

juce::File withExtension (const juce::File& file, const juce::String& extension)
{
    // Examples: "bank" with ".vltb" gives "bank.vltb", "bank.txt" gives "bank.vltb", and an empty
    // file stays empty.
    if (file == juce::File() || file.hasFileExtension (extension))
        return file;
    return file.withFileExtension (extension);
}
} // namespace veltrane
