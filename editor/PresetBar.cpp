// The preset bar's controls call the preset store; the store owns the banks, the files and
// the dialogs, and answers the selectors' changes itself.
#include "editor/VeltraneAudioProcessorEditor.h"

#include "presets/JucePresetDialogs.h"
#include "processor/VeltraneAudioProcessor.h"

namespace veltrane
{
void VeltraneAudioProcessorEditor::connectPresetBar()
{
    presetStore = std::make_unique<PresetStore> (processor, bankSelector, presetSelector,
                                                 std::make_unique<JucePresetDialogs> (*this, menuButton));
    presetStore->onSync = [this] { syncEditorFromParameters(); };
    presetStore->onRepaint = [this] { repaint(); };

    previousPresetButton.onClick = [this] { presetStore->stepPreset (-1); };
    nextPresetButton.onClick = [this] { presetStore->stepPreset (+1); };
    savePresetButton.onClick = [this] { presetStore->savePreset(); };
    loadPresetButton.onClick = [this] { presetStore->importPreset(); };
    initPresetButton.onClick = [this] { presetStore->initPreset(); };
    menuButton.onClick = [this] { presetStore->showPresetMenu(); };

    presetStore->refreshPresetSelector();
    presetStore->refreshBankSelector();
}
} // namespace veltrane
