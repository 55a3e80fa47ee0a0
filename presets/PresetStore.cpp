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
    const auto factory = VeltraneAudioProcessor::getFactoryProgram (0);
    factoryPresets.push_back ({factory.name, factory.values.delayType, factory.values});
    presetSelector.setTextWhenNothingSelected (noPresetText);
    bankSelector.onChange = [this] { selectBank (bankSelector.getSelectedId()); };
    presetSelector.onChange = [this] { selectPreset (presetSelector.getSelectedId()); };
    loadUserBank();
    loadCollections();
    findPlayingPreset();
    processor.parameters.state.addListener (this);
}

PresetStore::~PresetStore()
{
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
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.vltb");
    files.sort();
    for (const auto& file : files)
    {
        // Unreadable, oversized and malformed files and banks without presets are left out.
        BankContent content;
        if (!readBankTree (loadTreeFromFile (file), content) || content.presets.empty())
            continue;
        const auto name = content.name.trim().isNotEmpty() ? content.name.trim() : file.getFileNameWithoutExtension();
        collections.push_back ({name, std::move (content.presets)});
    }
}

void PresetStore::refreshBankSelector()
{
    bankSelector.clear (juce::dontSendNotification);
    bankSelector.addItem ("Factory", factoryBankId);
    bankSelector.addItem (shownBankName(), userBankId);
    for (size_t i = 0; i < collections.size(); ++i)
        bankSelector.addItem (collections[i].name, firstCollectionId + (int)i);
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
    if (!applied || applied->bankId != shownBankId)
        return;
    const int id = applied->index + 1;
    if (appliedModified && presetSelector.indexOfItemId (id) >= 0)
        presetSelector.changeItemText (id, (*presets)[(size_t)applied->index].name + " *");
    presetSelector.setSelectedId (id, juce::dontSendNotification);
}

juce::String PresetStore::appliedPresetText() const
{
    const auto* presets = applied ? presetsOfBank (applied->bankId) : nullptr;
    if (presets == nullptr || applied->index >= (int)presets->size())
        return {};
    return (*presets)[(size_t)applied->index].name + (appliedModified ? " *" : "");
}

void PresetStore::selectBank (int selectedId)
{
    shownBankId = presetsOfBank (selectedId) != nullptr ? selectedId : factoryBankId;
    refreshPresetSelector();
}

void PresetStore::selectPreset (int selectedId)
{
    const auto* presets = presetsOfBank (shownBankId);
    const int index = selectedId - 1;
    if (presets == nullptr || index < 0 || index >= (int)presets->size())
        return;
    applyPreset (shownBankId, index);
}

void PresetStore::applyPreset (int bankId, int index)
{
    if (bankId == factoryBankId)
        processor.loadFactoryProgram (index);
    else
        processor.applyEngineParameters ((*presetsOfBank (bankId))[(size_t)index].params);
    applied = AppliedPreset{bankId, index};
    appliedValues = currentValues();
    appliedModified = false;
    shownBankId = bankId;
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
    for (int tries = 0; tries < count; ++tries)
    {
        index = ((index + step) % count + count) % count;
        if ((*presets)[(size_t)index].name.isNotEmpty())
        {
            applyPreset (shownBankId, index);
            return;
        }
    }
}

void PresetStore::initPreset() { applyPreset (factoryBankId, 0); }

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

void PresetStore::findPlayingPreset()
{
    applied.reset();
    appliedModified = false;
    for (int bankId = factoryBankId; presetsOfBank (bankId) != nullptr; ++bankId)
    {
        const auto& presets = *presetsOfBank (bankId);
        for (size_t i = 0; i < presets.size(); ++i)
            if (presets[i].name.isNotEmpty() && holdsValuesOf (presets[i]))
            {
                applied = AppliedPreset{bankId, (int)i};
                appliedValues = currentValues();
                shownBankId = bankId;
                return;
            }
    }
}

void PresetStore::followParameters()
{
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
    if (modified != appliedModified)
    {
        appliedModified = modified;
        refreshPresetSelector();
    }
}

void PresetStore::forgetAppliedPresetOf (int bankId)
{
    if (applied && applied->bankId == bankId)
        applied.reset();
}

// A host's state load replaces the parameter tree's state, on whatever thread it calls from;
// the next tick looks at it on the message thread.
void PresetStore::valueTreeRedirected (juce::ValueTree&) { stateReplaced = true; }

void PresetStore::loadUserBank()
{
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
    userBankName = content.name;
    userPresets = std::move (content.presets);

    // One-time move from the older file; the older file stays where it is.
    if (file.hasFileExtension (".xml") && !userPresets.empty())
        saveUserBank();
}

void PresetStore::saveUserBank() { writeTreeToFile (buildBankTree (userBankName, userPresets), userBankFile()); }

int PresetStore::replaceOrAppend (const PresetRecord& record)
{
    for (size_t i = 0; i < userPresets.size(); ++i)
    {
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
    if (file == juce::File() || file.hasFileExtension (extension))
        return file;
    return file.withFileExtension (extension);
}
} // namespace veltrane
