/*
 * Drives the preset store's user operations against a temporary home folder: importing and
 * exporting single presets and whole banks (expansions), saving, renaming, deleting and the menu.
 * The dialogs object records each file request, message, confirmation, save dialog and rename
 * dialog, and keeps the pending reply callback that answer() invokes. Each test can therefore play
 * a user's choices in order: start an operation, answer its file or save dialog, then answer the
 * confirmation that follows. Results are checked in the store's presets and bank name, in the bank
 * and preset selectors, and in the bank file on disk.
 */
#include "PresetStoreFixture.h"

#include "presets/PresetDocument.h"
#include "support/RecordingPlayHead.h"

#include <thread>

namespace text = veltrane::preset_text;

namespace
{
class PresetOperationsTest : public PresetStoreFixture
{
protected:
    // Files to import, and export targets, live here, beside the bank folder rather than inside
    // it.
    juce::File downloads() const { return home.path().getChildFile ("Downloads"); }

    juce::File writePresetFile (const char* fileName, const veltrane::PresetRecord& record,
                                const juce::String& bank = "Shared")
    {
        const auto file = downloads().getChildFile (fileName);
        EXPECT_TRUE (veltrane::writeTreeToFile (veltrane::buildPresetTree (record, bank), file));
        return file;
    }

    juce::File writeTextFile (const char* fileName, const std::string& content)
    {
        const auto file = downloads().getChildFile (fileName);
        // Made first, since the test may not have created the folder yet.
        downloads().createDirectory();
        file.replaceWithData (content.data(), content.size());
        return file;
    }

    void importPresetFile (const juce::File& file)
    {
        // Starts an import and answers the file request it leaves pending with the given file.
        store->importPreset();
        answer (dialogs.pendingFile, file);
    }

    void save (const juce::String& bankName, const juce::String& presetName, int delayTypeId, bool yes = true,
               int bankTypeId = 2)
    {
        // Result 1 accepts the save dialog. The fields are bank type, bank name, preset name and
        // delay type id, where bank type 2 is the user bank and 1 the factory bank. The yes
        // answers only the first confirmation; a later question, such as the FREEZE one, stays
        // pending.
        store->savePreset();
        answer (dialogs.pendingSave, 1,
                veltrane::PresetDialogs::SaveFields{bankTypeId, bankName, presetName, delayTypeId});
        answer (dialogs.pendingConfirmation, yes);
    }

    juce::String userBankText() const { return veltrane::userBankFile().loadFileAsString(); }
};

bool sameMessage (const text::Message& a, const text::Message& b)
{
    // Messages match only when icon, title and text all do.
    return a.icon == b.icon && a.title == b.title && a.message == b.message;
}
} // namespace

TEST_F (PresetOperationsTest, ImportPresetAsksForAPresetFileInTheBankFolder)
{
    open();
    // The first request comes before the bank folder exists; the starting point is checked only
    // once it does.
    store->importPreset();
    ASSERT_EQ (dialogs.fileRequests.size(), 1u);
    const auto& request = dialogs.fileRequests[0];
    EXPECT_EQ (request.title, "Import Veltrane Preset");
    EXPECT_EQ (request.pattern, "*.vltp");
    EXPECT_FALSE (request.forSaving);

    home.bankFolder().createDirectory();
    store->importPreset();
    EXPECT_EQ (dialogs.fileRequests.back().startingPoint, home.bankFolder());
}

TEST_F (PresetOperationsTest, ImportExpansionStartsAmongTheInstalledCollections)
{
    home.bankFolder().createDirectory();
    open();
    // Without the collections folder the chooser starts in the bank folder; once that folder
    // exists it starts there.
    store->importExpansion();
    EXPECT_EQ (dialogs.fileRequests.back().startingPoint, home.bankFolder());

    const auto installed = home.collectionsFolder();
    ASSERT_TRUE (installed.createDirectory());
    store->importExpansion();
    EXPECT_EQ (dialogs.fileRequests.back().title, "Import Veltrane Expansion");
    EXPECT_EQ (dialogs.fileRequests.back().startingPoint, installed);
}

TEST_F (PresetOperationsTest, ImportingTheFirstPresetShowsAndAppliesIt)
{
    auto record = preset ("Shimmer", 0.66f, 2);
    record.params.repeat = 21;
    const auto file = writePresetFile ("Shimmer.vltp", record);
    auto& s = open();
    // An empty bank name is replaced by "User" when the first preset arrives.
    s.userBankName = "";
    importPresetFile (file);

    EXPECT_EQ (userPresetNames(), juce::StringArray ({"Shimmer"}));
    EXPECT_EQ (s.userBankName, "User");
    EXPECT_TRUE (s.isUserBankShown());
    // Bank selector id 2 is the user bank, and preset id 1 is the first preset in it.
    EXPECT_EQ (bankSelector.getSelectedId(), 2);
    EXPECT_EQ (presetSelector.getSelectedId(), 1);
    EXPECT_FLOAT_EQ (plain ("mix"), 0.66f);
    EXPECT_FLOAT_EQ (plain ("repeat"), 21.0f);
    EXPECT_FLOAT_EQ (plain ("delayType"), 2.0f);
    EXPECT_EQ (syncs, 1);
    EXPECT_TRUE (dialogs.messages.empty());

    const auto onDisk = bankOnDisk();
    ASSERT_EQ (onDisk.presets.size(), 1u);
    EXPECT_EQ (onDisk.presets[0].params.repeat, 21);
    // The stored preset child carries the bank name "User" it was saved under.
    EXPECT_EQ (veltrane::loadTreeFromFile (veltrane::userBankFile()).getChild (0)["bank"].toString(), "User");
}

TEST_F (PresetOperationsTest, ImportingAnExistingNameReplacesItInPlaceAndReappliesIt)
{
    // Names match case-sensitively: "Same" replaces the second entry in place, while "same" is a
    // different preset and stays as it was.
    writeUserBank ({preset ("A", 0.1f), preset ("Same", 0.2f), preset ("same", 0.3f)});
    const auto file = writePresetFile ("Same.vltp", preset ("Same", 0.9f));
    open();
    bankSelector.setSelectedId (2, juce::sendNotificationSync);
    presetSelector.setSelectedId (2, juce::sendNotificationSync);
    // The mix is moved away so that reapplying the replaced preset shows.
    processor.setParameterValue ("mix", 0.5f);

    importPresetFile (file);
    EXPECT_EQ (userPresetNames(), juce::StringArray ({"A", "Same", "same"}));
    EXPECT_EQ (store->userPresets[1].params.mix, 0.9f);
    EXPECT_EQ (store->userPresets[2].params.mix, 0.3f);
    EXPECT_EQ (presetSelector.getSelectedId(), 2);
    EXPECT_FLOAT_EQ (plain ("mix"), 0.9f);
    EXPECT_EQ (bankOnDisk().presets.size(), 3u);
}

TEST_F (PresetOperationsTest, ImportingSomethingThatIsNotAPresetChangesNothing)
{
    writeUserBank ({preset ("Keep", 0.25f)});
    const auto bankBefore = userBankText();
    // Each file must be refused as a preset: a bank, a root with no Parameters, XML left unclosed,
    // bytes that are not XML, a name whose bytes are not UTF-8, and 50000 nested roots that never
    // close.
    const auto bankFile = writeBank (downloads().getChildFile ("bank.vltp"), "B", {preset ("X", 0.5f)});
    const std::string deep = []
    {
        std::string s;
        for (int i = 0; i < 50000; ++i)
            s += "<VeltranePreset>";
        return s;
    }();
    const juce::File files[] = {
        bankFile,
        writeTextFile ("noParameters.vltp", R"(<VeltranePreset name="N" delayType="1"/>)"),
        writeTextFile ("malformed.vltp", "<VeltranePreset name=\"N\"><Parameters></VeltranePreset"),
        writeTextFile ("binary.vltp", std::string ("\x7f"
                                                   "ELF\x02\x01\x01\0\0\0\0\0\xff\xfe",
                                                   14)),
        writeTextFile ("latin1.vltp", "<VeltranePreset name=\"\xE9t\xE9\"><Parameters/></VeltranePreset>"),
        writeTextFile ("deep.vltp", deep),
    };
    open();
    EXPECT_EQ (text::presetImportFailed.message, "This is not a valid .vltp preset file.");
    processor.setParameterValue ("mix", 0.5f);
    for (const auto& file : files)
    {
        importPresetFile (file);
        ASSERT_FALSE (dialogs.messages.empty()) << file.getFileName();
        EXPECT_TRUE (sameMessage (dialogs.messages.back(), text::presetImportFailed)) << file.getFileName();
        dialogs.messages.clear();
    }
    EXPECT_EQ (userPresetNames(), juce::StringArray ({"Keep"}));
    EXPECT_FALSE (store->isUserBankShown());
    EXPECT_FLOAT_EQ (plain ("mix"), 0.5f);
    // The bank file's text is compared whole, so a refused import may not rewrite it, even with
    // the same contents.
    EXPECT_EQ (userBankText(), bankBefore);
}

TEST_F (PresetOperationsTest, ACancelledOrVanishedChoiceDoesNothing)
{
    open();
    // An empty File, a file that does not exist and a folder are each passed to both kinds of
    // import; the folder is made inside the loop, so the third case is a real directory.
    for (const auto& file : {juce::File(), downloads().getChildFile ("gone.vltp"), downloads()})
    {
        downloads().createDirectory();
        importPresetFile (file);
        store->importExpansion();
        answer (dialogs.pendingFile, file);
    }
    EXPECT_TRUE (dialogs.messages.empty());
    EXPECT_TRUE (dialogs.confirmations.empty());
    // None of the choices gets far enough to create a bank file.
    EXPECT_FALSE (veltrane::userBankFile().exists());
}

TEST_F (PresetOperationsTest, SaveDialogStartsFromTheCurrentState)
{
    writeUserBank ({preset ("A", 0.1f), preset ("B", 0.2f)}, "Stage");
    open();
    // With no preset chosen, the dialog suggests "User Preset" in the current user bank; delayType
    // 3 appears as id 4 because the dialog's ids count from 1.
    processor.setParameterValue ("delayType", 3.0f);
    store->savePreset();
    ASSERT_EQ (dialogs.saveDialogs.size(), 1u);
    EXPECT_EQ (dialogs.saveDialogs[0].bankTypeId, 2);
    EXPECT_EQ (dialogs.saveDialogs[0].bankName, "Stage");
    EXPECT_EQ (dialogs.saveDialogs[0].presetName, "User Preset");
    EXPECT_EQ (dialogs.saveDialogs[0].delayTypeId, 4);

    bankSelector.setSelectedId (2, juce::sendNotificationSync);
    presetSelector.setSelectedId (2, juce::sendNotificationSync);
    store->savePreset();
    EXPECT_EQ (dialogs.saveDialogs[1].presetName, "B");
}

TEST_F (PresetOperationsTest, SavingStoresTheCurrentSettingsAndSelectsThem)
{
    open();
    processor.setParameterValue ("mix", 0.33f);
    processor.setParameterValue ("eqLowGain", -6.0f);
    processor.setParameterValue ("delayType", 0.0f);
    // Names are trimmed, and delayTypeId 3 stores delay type 2 in both the record and its
    // parameters.
    save ("  Live  ", "  Lead Echo ", 3);

    ASSERT_EQ (dialogs.confirmations.size(), 1u);
    EXPECT_TRUE (sameMessage (dialogs.confirmations[0], text::confirmSave));
    ASSERT_EQ (store->userPresets.size(), 1u);
    const auto& saved = store->userPresets[0];
    EXPECT_EQ (saved.name, "Lead Echo");
    EXPECT_EQ (saved.delayType, 2);
    EXPECT_EQ (saved.params.delayType, 2);
    EXPECT_FLOAT_EQ (saved.params.mix, 0.33f);
    EXPECT_FLOAT_EQ (saved.params.eqLowGainDb, -6.0f);
    EXPECT_EQ (store->userBankName, "Live");
    EXPECT_TRUE (store->isUserBankShown());
    EXPECT_EQ (bankSelector.getItemText (1), "Live");
    // Preset items read as name#id.
    EXPECT_EQ (presetItems(), juce::StringArray ({"Lead Echo#1"}));
    EXPECT_EQ (presetSelector.getSelectedId(), 1);
    EXPECT_FLOAT_EQ (plain ("delayType"), 2.0f); // the sound now matches the stored preset

    const auto onDisk = bankOnDisk();
    EXPECT_EQ (onDisk.name, "Live");
    ASSERT_EQ (onDisk.presets.size(), 1u);
    EXPECT_EQ (onDisk.presets[0].delayType, 2);

    processor.setParameterValue ("mix", 0.8f);
    // Saving under an existing name replaces that preset with the new mix. An empty preset name is
    // stored as "User Preset", so two presets result.
    save ("", "Lead Echo", 1);
    save ("", "", 1);
    EXPECT_EQ (userPresetNames(), juce::StringArray ({"Lead Echo", "User Preset"}));
    EXPECT_FLOAT_EQ (store->userPresets[0].params.mix, 0.8f);
    EXPECT_EQ (store->userBankName, "Live"); // an empty bank name keeps the old one
}

// A preset saved with FREEZE lit would play no echoes when loaded, so SAVE says so and asks
// whether the lit switches stay on in the preset.
TEST_F (PresetOperationsTest, SavingWithFreezeOrThrowLitAsksWhetherToKeepThemOn)
{
    open();
    const struct
    {
        bool freeze, throwOn, keep;
        const char* title;
        const char* says;
    } cases[] = {
        {true, false, true, "Keep FREEZE On?", "plays no echoes until FREEZE is switched off"},
        {true, false, false, "Keep FREEZE On?", "No saves the preset with FREEZE off"},
        {false, true, true, "Keep THROW On?", "near full wet"},
        {false, true, false, "Keep THROW On?", "No saves the preset with THROW off"},
        {true, true, false, "Keep FREEZE and THROW On?", "FREEZE and THROW are on"},
        {true, true, true, "Keep FREEZE and THROW On?", "Keep them on in this preset?"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title + juce::String (c.keep ? ", kept" : ", switched off"));
        processor.setParameterValue ("freeze", c.freeze ? 1.0f : 0.0f);
        processor.setParameterValue ("throw", c.throwOn ? 1.0f : 0.0f);
        dialogs.confirmations.clear();
        save ("", "Played", 1);
        // The first confirmation is the usual save question, answered inside save(); the second is
        // the FREEZE or THROW question, still pending.
        ASSERT_EQ (dialogs.confirmations.size(), 2u);
        const auto& asked = dialogs.confirmations[1];
        EXPECT_EQ (asked.title, c.title);
        EXPECT_EQ (asked.icon, juce::MessageBoxIconType::QuestionIcon);
        EXPECT_TRUE (asked.message.contains (c.says)) << asked.message;
        answer (dialogs.pendingConfirmation, c.keep);

        ASSERT_EQ (store->userPresets.size(), 1u);
        const auto& saved = store->userPresets[0].params;
        // A switch is stored on only when it was lit and the answer is yes.
        EXPECT_EQ (saved.freeze, c.freeze && c.keep);
        EXPECT_EQ (saved.throwActive, c.throwOn && c.keep);
        EXPECT_EQ (bankOnDisk().presets.at (0).params.freeze, c.freeze && c.keep);
        // What plays afterwards is the preset as saved.
        EXPECT_EQ (plain ("freeze"), c.freeze && c.keep ? 1.0f : 0.0f);
    }

    // With both off nothing more is asked.
    processor.setParameterValue ("freeze", 0.0f);
    processor.setParameterValue ("throw", 0.0f);
    dialogs.confirmations.clear();
    save ("", "Quiet", 1);
    // Only the save question is asked, and no reply is left waiting.
    EXPECT_EQ (dialogs.confirmations.size(), 1u);
    EXPECT_EQ (dialogs.pendingConfirmation, nullptr);
    EXPECT_EQ (userPresetNames(), juce::StringArray ({"Played", "Quiet"}));
}

TEST_F (PresetOperationsTest, SavingIsRefusedForTheFactoryBankAndStopsOnCancelOrNo)
{
    open();
    store->savePreset();
    // Result 0 cancels, and nothing further is asked.
    answer (dialogs.pendingSave, 0, veltrane::PresetDialogs::SaveFields{2, "B", "Cancelled", 1});
    EXPECT_TRUE (dialogs.confirmations.empty());

    store->savePreset();
    // Bank type 1 is the factory bank, which refuses the save with a message before any
    // confirmation.
    answer (dialogs.pendingSave, 1, veltrane::PresetDialogs::SaveFields{1, "B", "Refused", 1});
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_TRUE (sameMessage (dialogs.messages[0], text::factoryBankReadOnly));
    EXPECT_TRUE (dialogs.confirmations.empty());

    // Answering no to the save confirmation stores nothing and writes no bank file.
    save ("B", "Declined", 1, false);
    EXPECT_TRUE (store->userPresets.empty());
    EXPECT_FALSE (veltrane::userBankFile().exists());
    EXPECT_FALSE (store->isUserBankShown());
}

TEST_F (PresetOperationsTest, MenuRunsTheChosenEntry)
{
    writeUserBank ({preset ("A", 0.1f)});
    open();
    // Counts are cumulative because nothing is cleared between entries and no pending dialog is
    // answered. Id 0 runs nothing, 1 shows the about message, 2, 3 and 6 each ask for a file, 4
    // opens the rename dialog and 5 asks to confirm a delete.
    const struct
    {
        int id;
        size_t fileRequests, confirmations, renames, messages;
    } cases[] = {
        {0, 0, 0, 0, 0}, {1, 0, 0, 0, 1}, {2, 1, 0, 0, 1}, {3, 2, 0, 0, 1},
        {4, 2, 0, 1, 1}, {5, 2, 1, 1, 1}, {6, 3, 1, 1, 1},
    };
    for (const auto& c : cases)
    {
        store->showPresetMenu();
        answer (dialogs.pendingMenu, c.id);
        EXPECT_EQ (dialogs.fileRequests.size(), c.fileRequests) << c.id;
        EXPECT_EQ (dialogs.confirmations.size(), c.confirmations) << c.id;
        EXPECT_EQ (dialogs.renameDialogs.size(), c.renames) << c.id;
        EXPECT_EQ (dialogs.messages.size(), c.messages) << c.id;
    }
    EXPECT_EQ (dialogs.messages[0].title, "About Veltrane");
    EXPECT_EQ (dialogs.messages[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_TRUE (dialogs.messages[0].message.contains ("0.9.0"));
    // It points to the guide that ships with the plug-in, and to no address that leads nowhere.
    EXPECT_TRUE (dialogs.messages[0].message.contains ("docs/guide.html"));
    // No web address may appear in the about text.
    EXPECT_FALSE (dialogs.messages[0].message.contains ("http")) << dialogs.messages[0].message;
    EXPECT_FALSE (dialogs.messages[0].message.contains (".example")) << dialogs.messages[0].message;
    EXPECT_EQ (dialogs.fileRequests[0].title, "Import Veltrane Expansion");
    EXPECT_EQ (dialogs.fileRequests[1].title, "Export Veltrane Expansion");
    EXPECT_EQ (dialogs.fileRequests[2].title, "Export Veltrane Preset");
    EXPECT_TRUE (sameMessage (dialogs.confirmations[0], text::confirmDeleteExpansion));
}

TEST_F (PresetOperationsTest, MenuEntriesAreTheExpansionMenu)
{
    juce::StringArray entries;
    for (const auto& entry : text::menuEntries)
        entries.add (juce::String (entry.id) + " " + entry.text);
    // Entries with id 0 carry no text; the numbered ones match the ids the previous test sends.
    EXPECT_EQ (entries, juce::StringArray ({"1 About Veltrane", "0 ", "2 Import Expansion (.vltb)...",
                                            "3 Export Expansion (.vltb)...", "4 Rename Expansion...",
                                            "5 Delete Expansion...", "0 ", "6 Export Preset (.vltp)..."}));
}

TEST_F (PresetOperationsTest, ImportingAnExpansionReplacesTheUserBankAfterConfirmation)
{
    writeUserBank ({preset ("Old", 0.1f)}, "Old Bank");
    const auto expansion =
        writeBank (downloads().getChildFile ("Pack.vltb"), "Pack", {preset ("One", 0.2f), preset ("Two", 0.3f)});
    open();
    processor.setParameterValue ("mix", 0.5f);

    // The first attempt is declined and must leave the old bank in place; the second is accepted.
    store->importExpansion();
    EXPECT_EQ (dialogs.fileRequests.back().pattern, "*.vltb");
    answer (dialogs.pendingFile, expansion);
    ASSERT_EQ (dialogs.confirmations.size(), 1u);
    EXPECT_TRUE (sameMessage (dialogs.confirmations[0], text::confirmImportExpansion));
    answer (dialogs.pendingConfirmation, false);
    EXPECT_EQ (userPresetNames(), juce::StringArray ({"Old"}));

    store->importExpansion();
    answer (dialogs.pendingFile, expansion);
    answer (dialogs.pendingConfirmation, true);
    EXPECT_EQ (userPresetNames(), juce::StringArray ({"One", "Two"}));
    EXPECT_EQ (store->userBankName, "Pack");
    EXPECT_EQ (bankSelector.getSelectedId(), 2);
    EXPECT_EQ (bankSelector.getItemText (1), "Pack");
    EXPECT_EQ (presetItems(), juce::StringArray ({"One#1", "Two#2"}));
    EXPECT_FLOAT_EQ (plain ("mix"), 0.5f); // nothing applied
    // So the selector names none of the bank's presets.
    EXPECT_EQ (presetSelector.getSelectedId(), 0);
    EXPECT_EQ (presetSelector.getText(), "");
    // The new user bank file's text equals the chosen file's.
    EXPECT_EQ (userBankText(), expansion.loadFileAsString());
}

TEST_F (PresetOperationsTest, ImportingAnExpansionChecksOnlyTheRoot)
{
    writeUserBank ({preset ("Old", 0.1f)});
    const auto bankBefore = userBankText();
    const auto presetFile = writePresetFile ("single.vltp", preset ("S", 0.2f));
    const auto emptyish =
        writeTextFile ("broken.vltb", R"(<VeltraneBank name="Broken"><VeltranePreset/><X/></VeltraneBank>)");
    open();

    store->importExpansion();
    // A preset file has the wrong root, so the import stops with a message before any confirmation
    // and leaves the bank file alone.
    answer (dialogs.pendingFile, presetFile);
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_TRUE (sameMessage (dialogs.messages[0], text::bankImportFailed));
    EXPECT_TRUE (dialogs.confirmations.empty());
    EXPECT_EQ (userBankText(), bankBefore);

    store->importExpansion();
    answer (dialogs.pendingFile, emptyish);
    answer (dialogs.pendingConfirmation, true);
    EXPECT_TRUE (store->userPresets.empty());
    EXPECT_EQ (store->userBankName, "Broken");
}

TEST_F (PresetOperationsTest, ImportingTheUserBankFileItselfRereadsIt)
{
    writeUserBank ({preset ("A", 0.1f)}, "Mine");
    open();
    writeUserBank ({preset ("A", 0.1f), preset ("B", 0.2f)}, "Mine"); // changed behind the store's back
    const auto before = userBankText();
    // Choosing the user bank file itself rereads it from disk, picking up B, and leaves its text
    // unchanged.
    store->importExpansion();
    answer (dialogs.pendingFile, veltrane::userBankFile());
    answer (dialogs.pendingConfirmation, true);
    EXPECT_EQ (userPresetNames(), juce::StringArray ({"A", "B"}));
    EXPECT_EQ (userBankText(), before);
}

TEST_F (PresetOperationsTest, ExportingTheExpansionCopiesTheBankFile)
{
    writeUserBank ({preset ("A", 0.1f)}, "Mine");
    open();
    downloads().createDirectory();
    const struct
    {
        const char* chosen;
        const char* written;
    } cases[] = {{"plain", "plain.vltb"}, {"UPPER.VLTB", "UPPER.VLTB"}, {"other.xml", "other.vltb"}};
    for (const auto& c : cases)
    {
        store->exportExpansion();
        EXPECT_TRUE (dialogs.fileRequests.back().forSaving);
        EXPECT_EQ (dialogs.fileRequests.back().pattern, "*.vltb");
        answer (dialogs.pendingFile, downloads().getChildFile (c.chosen));
        EXPECT_EQ (downloads().getChildFile (c.written).loadFileAsString(), userBankText()) << c.chosen;
    }
    // The chosen name without its extension is never written as a file of its own.
    EXPECT_FALSE (downloads().getChildFile ("plain").exists());

    store->exportExpansion();
    answer (dialogs.pendingFile, juce::File());
    // Cancelling adds nothing, so only the three files above remain.
    EXPECT_EQ (downloads().findChildFiles (juce::File::findFiles, false).size(), 3);
}

TEST_F (PresetOperationsTest, ExportsAskBeforeTheAddedExtensionReplacesAFile)
{
    writeUserBank ({preset ("A", 0.1f)}, "Mine");
    open();
    downloads().createDirectory();
    const auto bank = downloads().getChildFile ("x.vltb");
    const auto single = downloads().getChildFile ("x.vltp");
    const struct
    {
        std::function<void()> start;
        juce::File existing;
    } exports[] = {{[this] { store->exportExpansion(); }, bank}, {[this] { store->exportPreset(); }, single}};
    // The chosen name "x" gains an extension that lands on an existing file, so the export asks
    // first: no keeps the file and yes overwrites it.
    for (const auto& e : exports)
    {
        e.existing.replaceWithText ("theirs");
        e.start();
        answer (dialogs.pendingFile, downloads().getChildFile ("x")); // the extension is added to "x"
        ASSERT_FALSE (dialogs.confirmations.empty());
        EXPECT_EQ (dialogs.confirmations.back().title, "Replace File?");
        EXPECT_TRUE (dialogs.confirmations.back().message.contains ("\"" + e.existing.getFileName() + "\""));
        answer (dialogs.pendingConfirmation, false);
        EXPECT_EQ (e.existing.loadFileAsString(), "theirs");

        e.start();
        answer (dialogs.pendingFile, downloads().getChildFile ("x"));
        answer (dialogs.pendingConfirmation, true);
        EXPECT_NE (e.existing.loadFileAsString(), "theirs");

        // Chosen with its extension, the chooser itself has asked: no second question.
        const auto asked = dialogs.confirmations.size();
        e.existing.replaceWithText ("theirs");
        e.start();
        answer (dialogs.pendingFile, e.existing);
        EXPECT_EQ (dialogs.confirmations.size(), asked);
        EXPECT_NE (e.existing.loadFileAsString(), "theirs");
    }
    // After the exports, the bank copy matches the user bank and the preset file reads back as a
    // preset.
    EXPECT_EQ (bank.loadFileAsString(), userBankText());
    veltrane::PresetRecord read;
    EXPECT_TRUE (veltrane::readPresetTree (veltrane::loadTreeFromFile (single), read));
}

TEST_F (PresetOperationsTest, ExportingWithoutAUserBankFileWritesNothing)
{
    open();
    store->exportExpansion();
    answer (dialogs.pendingFile, downloads().getChildFile ("none.vltb"));
    // With no user bank file there is nothing to copy, so the chosen target is not created.
    EXPECT_FALSE (downloads().getChildFile ("none.vltb").exists());
}

TEST_F (PresetOperationsTest, RenamingTakesATrimmedNonEmptyName)
{
    writeUserBank ({preset ("A", 0.1f)}, "Before");
    open();
    // Whitespace-only names and a cancelled dialog keep the old name; an accepted name is trimmed
    // and reaches the store, the selector and the bank file.
    const struct
    {
        int result;
        const char* entered;
        const char* name;
    } cases[] = {{1, "   ", "Before"}, {0, "Cancelled", "Before"}, {1, "  After ", "After"}};
    for (const auto& c : cases)
    {
        store->renameExpansion();
        answer (dialogs.pendingRename, c.result, juce::String (c.entered));
        EXPECT_EQ (store->userBankName, c.name) << c.entered;
        EXPECT_EQ (bankSelector.getItemText (1), c.name) << c.entered;
        EXPECT_EQ (bankOnDisk().name, c.name) << c.entered;
    }
    // The rename dialog opens with the current bank name.
    EXPECT_EQ (dialogs.renameDialogs[0], "Before");
}

TEST_F (PresetOperationsTest, DeletingTheExpansionKeepsTheSound)
{
    writeUserBank ({preset ("A", 0.1f)}, "Mine");
    // A bank in the legacy location is removed by the delete as well.
    writeBank (veltrane::legacyUserBankFile(), "Old", {preset ("L", 0.2f)});
    open();
    bankSelector.setSelectedId (2, juce::sendNotificationSync);
    presetSelector.setSelectedId (1, juce::sendNotificationSync);
    processor.setParameterValue ("mix", 0.1f);

    store->deleteExpansion();
    answer (dialogs.pendingConfirmation, false);
    EXPECT_TRUE (veltrane::userBankFile().exists());

    store->deleteExpansion();
    answer (dialogs.pendingConfirmation, true);
    EXPECT_FALSE (veltrane::userBankFile().exists());
    EXPECT_FALSE (veltrane::legacyUserBankFile().exists());
    EXPECT_TRUE (store->userPresets.empty());
    EXPECT_EQ (store->userBankName, "User");
    // The view falls back to the factory bank, id 1, while the user bank entry is renamed "User".
    EXPECT_EQ (bankSelector.getSelectedId(), 1);
    EXPECT_EQ (bankSelector.getItemText (1), "User");
    EXPECT_EQ (presetItems(), juce::StringArray ({"Factory Init#1"}));
    // Deleting leaves the sound as it was.
    EXPECT_FLOAT_EQ (plain ("mix"), 0.1f);
}

TEST_F (PresetOperationsTest, ExportingAPresetWritesTheCurrentSettingsUnderTheShownName)
{
    writeUserBank ({preset ("Chosen", 0.1f)}, "Mine");
    open();
    bankSelector.setSelectedId (2, juce::sendNotificationSync);
    presetSelector.setSelectedId (1, juce::sendNotificationSync);
    processor.setParameterValue ("mix", 0.45f);
    processor.setParameterValue ("stereoMode", 1.0f);

    store->exportPreset();
    processor.setParameterValue ("mix", 0.9f); // the preset was taken when the export began
    const auto& request = dialogs.fileRequests.back();
    EXPECT_EQ (request.title, "Export Veltrane Preset");
    EXPECT_EQ (request.pattern, "*.vltp");
    EXPECT_TRUE (request.forSaving);
    // The suggested file is named after the selected preset.
    EXPECT_EQ (request.startingPoint.getFileName(), "Chosen.vltp");
    downloads().createDirectory();
    answer (dialogs.pendingFile, downloads().getChildFile ("mine"));

    veltrane::PresetRecord read;
    const auto tree = veltrane::loadTreeFromFile (downloads().getChildFile ("mine.vltp"));
    ASSERT_TRUE (veltrane::readPresetTree (tree, read));
    EXPECT_EQ (read.name, "Chosen");
    // The document's bank attribute is the user bank's name.
    EXPECT_EQ (tree["bank"].toString(), "Mine");
    EXPECT_FLOAT_EQ (read.params.mix, 0.45f);
    EXPECT_EQ (read.params.stereoMode, 1);
}

TEST_F (PresetOperationsTest, PresetNamesNeverLeaveTheSuggestedFolder)
{
    // One name climbs through parent folders and one is all dots; neither may move the suggested
    // file out of the documents folder or make its name start with a dot.
    writeUserBank ({preset ("../../etc/passwd", 0.1f), preset ("...", 0.2f)});
    open();
    bankSelector.setSelectedId (2, juce::sendNotificationSync);
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    for (int id : {1, 2})
    {
        presetSelector.setSelectedId (id, juce::sendNotificationSync);
        store->exportPreset();
        const auto suggestion = dialogs.fileRequests.back().startingPoint;
        EXPECT_EQ (suggestion.getParentDirectory(), documents) << id;
        EXPECT_FALSE (suggestion.getFileName().startsWithChar ('.')) << id;
    }
}

TEST_F (PresetOperationsTest, AnswersArrivingAfterTheEditorClosedAreDropped)
{
    const auto file = writePresetFile ("late.vltp", preset ("Late", 0.8f));
    open();
    store->importPreset();
    // Both pending replies are taken out before the store is destroyed, then called after it is
    // gone.
    auto pendingFile = std::exchange (dialogs.pendingFile, nullptr);
    store->deleteExpansion();
    auto pendingConfirmation = std::exchange (dialogs.pendingConfirmation, nullptr);
    store.reset();

    pendingFile (file);
    pendingConfirmation (true);
    EXPECT_FALSE (veltrane::userBankFile().exists());
    // mix keeps its earlier 0.4 instead of the late preset's 0.8, and the confirmed delete has no
    // effect.
    EXPECT_FLOAT_EQ (plain ("mix"), 0.4f);
    // Destroying the store clears the selector's change handler, so no callback into the destroyed
    // store remains.
    EXPECT_EQ (bankSelector.onChange, nullptr);
}

TEST (WithExtension, AddsOrReplacesOnlyWhenNeeded)
{
    const juce::File folder ("/tmp/exports");
    // A matching extension in any case is kept; otherwise only the part after the last dot is
    // replaced, so "my.bank" becomes "my.vltb", and a missing one is added. An empty File stays
    // empty.
    const struct
    {
        const char* name;
        const char* result;
    } cases[] = {{"bank", "bank.vltb"},     {"bank.vltb", "bank.vltb"}, {"bank.VLTB", "bank.VLTB"},
                 {"bank.xml", "bank.vltb"}, {"my.bank", "my.vltb"},     {"a.b.vltb", "a.b.vltb"}};
    for (const auto& c : cases)
        EXPECT_EQ (veltrane::withExtension (folder.getChildFile (c.name), ".vltb"), folder.getChildFile (c.result))
            << c.name;
    EXPECT_EQ (veltrane::withExtension (juce::File(), ".vltp"), juce::File());
}

TEST_F (PresetOperationsTest, TakeTheTempoTheAudioThreadPublishedAndNeverReadThePlayHead)
{
    processor.prepareToPlay (48000.0, 64);
    veltrane::test::RecordingPlayHead playHead;
    playHead.bpm = 87.0;
    processor.setPlayHead (&playHead);
    // One block processed on a separate thread reads the play head and publishes its 87 BPM; the
    // join finishes that before the store runs.
    std::thread audio (
        [this]
        {
            juce::AudioBuffer<float> buffer (2, 64);
            buffer.clear();
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        });
    const auto audioThread = audio.get_id();
    audio.join();

    open();
    processor.setParameterValue ("mix", 0.25f);
    save ("Live", "Tempo", 1);
    store->exportPreset();
    downloads().createDirectory();
    answer (dialogs.pendingFile, downloads().getChildFile ("tempo"));
    EXPECT_TRUE (downloads().getChildFile ("tempo.vltp").existsAsFile());
    ASSERT_EQ (store->userPresets.size(), 1u);
    // The saved preset carries the host tempo even though this thread never asked the play head
    // for it.
    EXPECT_EQ (store->userPresets[0].params.hostBpm, 87.0);

    // The play head records which threads read it.
    const auto readers = playHead.readingThreads();
    EXPECT_TRUE (readers.count (audioThread) == 1) << "the audio thread reads the play head";
    EXPECT_EQ (readers.count (std::this_thread::get_id()), 0u) << "but the preset operations never do";
    // The play head is a local, so the processor lets go of it before the test returns.
    processor.setPlayHead (nullptr);
}
