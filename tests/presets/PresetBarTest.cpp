/*
 * Drives the real editor's preset bar over a temporary HOME. The user bank is written to disk
 * first, then the editor is opened and its buttons and selectors are used as a user would.
 * openEditor can replace the editor's store with one built on FakePresetDialogs, wiring onSync and
 * refreshing both selectors. Dialogs opened by a click are then recorded and answered by the test.
 * Parameter checks read plain values straight from the processor's parameter state.
 */
#include "FakePresetDialogs.h"
#include "TemporaryHome.h"
#include "editor/VeltraneAudioProcessorEditor.h"
#include "presets/BankDocument.h"
#include "presets/DocumentFiles.h"
#include "presets/PresetDocument.h"
#include "presets/UserBankFiles.h"
#include "processor/PlainFloatParameter.h"
#include "processor/VeltraneAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The real editor over a temporary HOME; its store's dialogs are answered by the test.
class PresetBarTest : public ::testing::Test
{
protected:
    // Declared first, so the GUI setup exists before the editor and is torn down after it; members
    // are destroyed in reverse order. home also precedes processor and editor, so they see the
    // temporary HOME.
    juce::ScopedJuceInitialiser_GUI gui;
    TemporaryHome home;
    veltrane::VeltraneAudioProcessor processor;
    std::unique_ptr<veltrane::VeltraneAudioProcessorEditor> editor;
    FakePresetDialogs::Log dialogs;

    // Writes presets U1 to Un with mix 0.1 times i into a bank named Mine at the user bank file;
    // for example, 3 gives mixes 0.1, 0.2 and 0.3.
    void writeUserBank (int presets)
    {
        std::vector<veltrane::PresetRecord> records;
        for (int i = 1; i <= presets; ++i)
        {
            veltrane::PresetRecord r;
            r.name = "U" + juce::String (i);
            r.params.mix = 0.1f * (float)i;
            records.push_back (r);
        }
        veltrane::writeTreeToFile (veltrane::buildBankTree ("Mine", records), veltrane::userBankFile());
    }

    void openEditor (bool answeredByTest = true)
    {
        editor = std::make_unique<veltrane::VeltraneAudioProcessorEditor> (processor);
        if (!answeredByTest)
            return;
        // The old store is destroyed before the new one is made, so two stores never exist
        // together over the same selectors.
        editor->presetStore.reset();
        editor->presetStore = std::make_unique<veltrane::PresetStore> (
            processor, editor->bankSelector, editor->presetSelector, std::make_unique<FakePresetDialogs> (dialogs));
        editor->presetStore->onSync = [this] { editor->syncEditorFromParameters(); };
        editor->presetStore->refreshPresetSelector();
        editor->presetStore->refreshBankSelector();
    }

    float plain (const char* id) { return veltrane::plainValueSource (processor.parameters, id)->load(); }

    // Calls onClick directly, skipping mouse handling. The assertion names any button without a
    // handler and returns from this void function.
    static void click (juce::Button& button)
    {
        ASSERT_TRUE (button.onClick != nullptr) << button.getButtonText();
        button.onClick();
    }
};
} // namespace

// A bank chosen before the editor is dropped must not carry over into the next editor.
TEST_F (PresetBarTest, OpensOnTheFactoryBankWhateverWasShownBefore)
{
    writeUserBank (2);
    openEditor (false);
    EXPECT_EQ (editor->bankSelector.getText(), "Factory");
    EXPECT_EQ (editor->bankSelector.getItemText (1), "Mine");
    EXPECT_EQ (editor->presetSelector.getText(), "Factory Init");
    EXPECT_EQ (editor->presetStore->userPresets.size(), 2u);

    editor->bankSelector.setSelectedId (2, juce::sendNotificationSync);
    editor.reset();
    openEditor (false);
    EXPECT_EQ (editor->bankSelector.getText(), "Factory");
}

TEST_F (PresetBarTest, ArrowsAndInitDriveTheStore)
{
    writeUserBank (3);
    openEditor (false);
    processor.setParameterValue ("mix", 0.9f);
    click (editor->nextPresetButton);
    EXPECT_FLOAT_EQ (plain ("mix"), 0.4f); // the factory program again

    editor->bankSelector.setSelectedId (2, juce::sendNotificationSync);
    // With no user preset playing, previous goes to the last one, U3 (mix 0.3), and next from U3
    // wraps to U1.
    click (editor->previousPresetButton);
    EXPECT_EQ (editor->presetSelector.getText(), "U3");
    EXPECT_FLOAT_EQ (plain ("mix"), 0.3f);
    click (editor->nextPresetButton);
    EXPECT_EQ (editor->presetSelector.getText(), "U1");
    EXPECT_FLOAT_EQ (plain ("mix"), 0.1f);

    processor.setParameterValue ("tempoSync", 0.0f);
    click (editor->initPresetButton);
    EXPECT_FLOAT_EQ (plain ("mix"), 0.4f);
    // Init sets tempoSync back to 1, so the ms time controls are hidden.
    EXPECT_FLOAT_EQ (plain ("tempoSync"), 1.0f);
    EXPECT_FALSE (editor->isMsModeShown()); // the time controls followed
}

TEST_F (PresetBarTest, ArrowsStillStepAtTheSmallestWindow)
{
    writeUserBank (2);
    openEditor (false);
    editor->setSize (860, 560);
    ASSERT_EQ (editor->presetSelector.getWidth(), 120); // the selector keeps its width there too
    editor->bankSelector.setSelectedId (2, juce::sendNotificationSync);
    click (editor->nextPresetButton); // none of the bank plays yet: its first preset
    EXPECT_FLOAT_EQ (plain ("mix"), 0.1f);
    click (editor->nextPresetButton);
    EXPECT_FLOAT_EQ (plain ("mix"), 0.2f);
}

// Clicks six buttons in four bank and preset states, where preset id 0 means no item is selected.
// Save, load and the menu each open once per state, giving four of each.
TEST_F (PresetBarTest, EveryButtonWorksInEveryBankState)
{
    writeUserBank (2);
    openEditor();
    auto& e = *editor;
    juce::Button* buttons[] = {&e.previousPresetButton, &e.nextPresetButton, &e.savePresetButton,
                               &e.loadPresetButton,     &e.initPresetButton, &e.menuButton};
    const struct
    {
        int bankId, presetId;
    } states[] = {{1, 1}, {2, 1}, {2, 2}, {2, 0}};
    for (const auto& state : states)
    {
        for (auto* button : buttons)
        {
            // The selection is set again before every click because a click may change it; the
            // preset is set without notification, so it only changes what is shown.
            e.bankSelector.setSelectedId (state.bankId, juce::sendNotificationSync);
            e.presetSelector.setSelectedId (state.presetId, juce::dontSendNotification);
            click (*button);
        }
    }
    EXPECT_EQ (dialogs.saveDialogs.size(), 4u);
    EXPECT_EQ (dialogs.fileRequests.size(), 4u);
    EXPECT_EQ (dialogs.menus, 4);
}

// Imports a preset file written with the source "Theirs". The test expects it shown under the user
// bank with its own name, and tempoSync off to bring up the ms time controls.
TEST_F (PresetBarTest, LoadThroughTheBarShowsTheImportedPreset)
{
    openEditor();
    veltrane::PresetRecord record;
    record.name = "Dark Room";
    record.params.tempoSync = false;
    record.params.delayMs = 640.0f;
    const auto file = home.path().getChildFile ("Dark Room.vltp");
    veltrane::writeTreeToFile (veltrane::buildPresetTree (record, "Theirs"), file);

    click (editor->loadPresetButton);
    answer (dialogs.pendingFile, file);
    EXPECT_EQ (editor->bankSelector.getText(), "User");
    EXPECT_EQ (editor->presetSelector.getText(), "Dark Room");
    EXPECT_FLOAT_EQ (plain ("delayMs"), 640.0f);
    EXPECT_TRUE (editor->isMsModeShown());
}
