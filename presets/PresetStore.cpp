#include "presets/PresetStore.h"

#include "presets/BankDocument.h"
#include "presets/DocumentFiles.h"
#include "presets/UserBankFiles.h"
#include "processor/VeltraneAudioProcessor.h"

namespace
{
constexpr int factoryBankId = 1;
constexpr int userBankId = 2;
} // namespace

PresetStore::PresetStore (VeltraneAudioProcessor& p, juce::ComboBox& bank, juce::ComboBox& preset,
                          std::unique_ptr<PresetDialogs> d)
    : processor (p), bankSelector (bank), presetSelector (preset), dialogs (std::move (d))
{
    bankSelector.onChange = [this] { selectBank (bankSelector.getSelectedId()); };
    presetSelector.onChange = [this] { selectPreset (presetSelector.getSelectedId()); };
    loadUserBank();
}

PresetStore::~PresetStore()
{
    bankSelector.onChange = nullptr;
    presetSelector.onChange = nullptr;
}

juce::String PresetStore::shownBankName() const
{
    return userBankName.isEmpty() ? juce::String ("User") : userBankName;
}

void PresetStore::applied()
{
    if (onSync)
        onSync();
    if (onRepaint)
        onRepaint();
}

void PresetStore::refreshBankSelector()
{
    bankSelector.clear (juce::dontSendNotification);
    bankSelector.addItem ("Factory", factoryBankId);
    bankSelector.addItem (shownBankName(), userBankId);
    bankSelector.setSelectedId (userBankSelected ? userBankId : factoryBankId, juce::dontSendNotification);
}

void PresetStore::refreshPresetSelector()
{
    presetSelector.clear (juce::dontSendNotification);
    if (userBankSelected)
    {
        // A preset without a name keeps its place but has no entry; ids stay position + 1.
        for (size_t i = 0; i < userPresets.size(); ++i)
            if (userPresets[i].name.isNotEmpty())
                presetSelector.addItem (userPresets[i].name, (int)i + 1);
        if (presetSelector.getNumItems() > 0)
            presetSelector.setSelectedId (1, juce::dontSendNotification);
        return;
    }
    const int program = processor.getCurrentProgram();
    presetSelector.addItem (VeltraneAudioProcessor::getFactoryProgram (program).name, 1);
    presetSelector.setSelectedId (program + 1, juce::dontSendNotification);
}

void PresetStore::selectBank (int selectedId)
{
    userBankSelected = selectedId == userBankId;
    refreshPresetSelector();
}

void PresetStore::selectPreset (int selectedId)
{
    const int index = selectedId - 1;
    if (userBankSelected)
    {
        if (index < 0 || index >= (int)userPresets.size())
            return;
        processor.applyEngineParameters (userPresets[(size_t)index].params);
        applied();
        return;
    }
    // Choosing "Factory Init" again does not re-apply it; INIT does.
    if (index == 0 && processor.getCurrentProgram() != 0)
    {
        processor.loadFactoryProgram (0);
        applied();
    }
}

void PresetStore::stepPreset (int step)
{
    if (!userBankSelected)
    {
        processor.loadFactoryProgram (0);
        refreshPresetSelector();
        applied();
        return;
    }
    const int count = (int)userPresets.size();
    if (count == 0)
        return;
    int index = (presetSelector.getSelectedId() + step - 1) % count;
    if (index < 0)
        index += count;
    // The selector's change callback applies the preset; an unchanged selection applies nothing.
    presetSelector.setSelectedId (index + 1, juce::sendNotificationSync);
}

void PresetStore::initPreset()
{
    processor.loadFactoryProgram (0);
    refreshPresetSelector();
    applied();
}

void PresetStore::loadUserBank()
{
    userBankName = "User";
    userPresets.clear();

    auto file = veltrane::userBankFile();
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
    {
        file = veltrane::legacyUserBankFile();
        if (file.getFullPathName().isEmpty() || !file.existsAsFile())
            return;
    }
    veltrane::BankContent content;
    if (!veltrane::readBankTree (veltrane::loadTreeFromFile (file), content))
        return;
    userBankName = content.name;
    userPresets = std::move (content.presets);

    // One-time move from the older file; the older file stays where it is.
    if (file.hasFileExtension (".xml") && !userPresets.empty())
        saveUserBank();
}

void PresetStore::saveUserBank()
{
    veltrane::writeTreeToFile (veltrane::buildBankTree (userBankName, userPresets), veltrane::userBankFile());
}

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

void PresetStore::showAndApplyUserPreset (int index)
{
    userBankSelected = true;
    refreshBankSelector();
    refreshPresetSelector();
    presetSelector.setSelectedId (index + 1, juce::dontSendNotification);
    selectPreset (index + 1);
}

namespace veltrane
{
juce::File withExtension (const juce::File& file, const juce::String& extension)
{
    if (file == juce::File() || file.hasFileExtension (extension))
        return file;
    return file.withFileExtension (extension);
}
} // namespace veltrane
