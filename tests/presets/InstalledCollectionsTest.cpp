// The installed collections in the bank selector, and the preset name shown always being the
// preset that plays.
#include "PresetStoreFixture.h"
#include "processor/UntrustedXml.h"

#include <thread>

namespace
{
class InstalledCollectionsTest : public PresetStoreFixture
{
protected:
    // The folder scanned for .vltb collections; on Linux it is expected under the temporary home
    // unless XDG_DATA_HOME is set.
    juce::File collectionsFolder() const { return veltrane::installedExpansionsFolder(); }

    juce::File writeCollection (const juce::String& fileName, const juce::String& name,
                                const std::vector<veltrane::PresetRecord>& presets)
    {
        return writeBank (collectionsFolder().getChildFile (fileName), name, presets);
    }

    // Each item is given as text#id, so one comparison checks both the order and the ids the tests
    // select by.
    juce::StringArray bankItems() const
    {
        juce::StringArray items;
        for (int i = 0; i < bankSelector.getNumItems(); ++i)
            items.add (bankSelector.getItemText (i) + "#" + juce::String (bankSelector.getItemId (i)));
        return items;
    }

    // What a host's state load does: the whole parameter state replaced, on its own thread.
    void loadStateWith (const veltrane::PresetRecord& record)
    {
        // A separate processor serialises the record's parameters, so the state loaded below is
        // the processor's own format.
        veltrane::VeltraneAudioProcessor other;
        other.applyEngineParameters (record.params);
        juce::MemoryBlock state;
        other.getStateInformation (state);
        // The lambda captures by reference; join returns before state goes out of scope. The store
        // only reflects the change when the test calls followParameters.
        std::thread host ([&] { processor.setStateInformation (state.getData(), (int)state.getSize()); });
        host.join();
    }
};

// The expected order is factory, the user bank under its own name, then collections by name. So
// Another Pack comes before Essentials, although Essentials was written first, and the ids run
// from 1 without gaps.
TEST_F (InstalledCollectionsTest, BankSelectorListsFactoryUserBankAndEveryReadableCollection)
{
    writeUserBank ({preset ("Mine", 0.15f)}, "My Bank");
    writeCollection ("Essentials.vltb", "Essentials", {preset ("Slapback", 0.25f), preset ("Wash", 0.35f)});
    writeCollection ("Another.vltb", "Another Pack", {preset ("Dub", 0.45f)});
    // Left out: not a bank, malformed, without presets, too large, not a .vltb file.
    writeBank (collectionsFolder().getChildFile ("Preset.vltb"), "x", {}).replaceWithText ("<VeltranePreset/>");
    collectionsFolder().getChildFile ("Broken.vltb").replaceWithText ("<VeltraneBank name=\"Broken\"><Veltr");
    writeCollection ("Empty.vltb", "Empty", {});
    {
        juce::FileOutputStream big (collectionsFolder().getChildFile ("Huge.vltb"));
        big << "<VeltraneBank name=\"Huge\">";
        const juce::String padding (juce::String::repeatedString (" ", 1 << 20));
        // Adds 1 MiB chunks until the running total passes maxDocumentBytes, so the file is over
        // the limit although its markup is valid.
        for (juce::int64 written = 0; written <= veltrane::maxDocumentBytes; written += 1 << 20)
            big << padding;
        big << "</VeltraneBank>";
    }
    // Valid bank content that is left out only because its extension is not .vltb.
    writeCollection ("Notes.txt", "Notes", {preset ("Text", 0.5f)});

    open();
    EXPECT_EQ (bankItems(), juce::StringArray ({"Factory#1", "My Bank#2", "Another Pack#3", "Essentials#4"}));
    EXPECT_EQ (bankSelector.getSelectedId(), 1);

    bankSelector.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (presetItems(), juce::StringArray ({"Slapback#1", "Wash#2"}));
    // Showing a bank leaves mix at 0.4, its value from before the bank was chosen.
    EXPECT_FLOAT_EQ (plain ("mix"), 0.4f); // showing a bank applies nothing
}

TEST_F (InstalledCollectionsTest, CollectionsAreReadFromXdgDataHomeWhenItIsSet)
{
#ifdef _WIN32
    GTEST_SKIP() << "XDG_DATA_HOME is where Linux keeps the collections";
#else
    // Without XDG_DATA_HOME the collections folder lies under the temporary HOME.
    EXPECT_EQ (collectionsFolder(), home.path().getChildFile (".local/share/Veltrane"));
    const auto dataHome = home.path().getChildFile ("data");
    writeBank (dataHome.getChildFile ("Veltrane/Pack.vltb"), "Data Pack", {preset ("One", 0.2f)});
    writeCollection ("Essentials.vltb", "Essentials", {preset ("Slapback", 0.25f)});
    ::setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
    open();
    ::unsetenv ("XDG_DATA_HOME");
    EXPECT_EQ (bankItems(), juce::StringArray ({"Factory#1", "User#2", "Data Pack#3"}));
#endif
}

TEST_F (InstalledCollectionsTest, ChoosingACollectionPresetAppliesItAndArrowsStepThroughTheCollection)
{
    const auto file =
        writeCollection ("Essentials.vltb", "Essentials",
                         {preset ("Slapback", 0.25f, 0), preset ("Wash", 0.35f, 2), preset ("Dub", 0.45f)});
    const auto before = file.loadFileAsString();
    open();
    // Id 3 is Essentials, the first collection after Factory and User.
    bankSelector.setSelectedId (3, juce::sendNotificationSync);
    presetSelector.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain ("mix"), 0.35f);
    EXPECT_FLOAT_EQ (plain ("delayType"), 2.0f);
    EXPECT_EQ (presetSelector.getText(), "Wash");
    // The test expects choosing the preset to cause exactly one sync.
    EXPECT_EQ (syncs, 1);

    const struct
    {
        int step;
        const char* name;
        float mix;
    } steps[] = {{+1, "Dub", 0.45f}, {+1, "Slapback", 0.25f}, {-1, "Dub", 0.45f}, {-1, "Wash", 0.35f}};
    // The steps wrap both ways within the collection: from Dub, the last, +1 gives Slapback, and
    // from Slapback -1 gives Dub. The bank stays selected throughout.
    for (const auto& step : steps)
    {
        store->stepPreset (step.step);
        EXPECT_EQ (presetSelector.getText(), step.name);
        EXPECT_FLOAT_EQ (plain ("mix"), step.mix) << step.name;
        EXPECT_EQ (bankSelector.getSelectedId(), 3);
    }

    // Collections are read-only: SAVE stores into the user bank, the collection's file stays.
    store->savePreset();
    // Accepts the save dialog with the preset name it suggested, then confirms the prompt that
    // follows. The preset lands in the user bank as Wash, which becomes the selected bank.
    answer (dialogs.pendingSave, 1,
            veltrane::PresetDialogs::SaveFields{2, "Mine", dialogs.saveDialogs.back().presetName, 1});
    answer (dialogs.pendingConfirmation, true);
    EXPECT_EQ (userPresetNames(), juce::StringArray ({"Wash"}));
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (bankSelector.getSelectedId(), 2);
    EXPECT_EQ (presetSelector.getText(), "Wash");
}

TEST_F (InstalledCollectionsTest, TheNameShownIsAlwaysThePresetThatPlays)
{
    writeCollection ("Essentials.vltb", "Essentials", {preset ("Slapback", 0.25f), preset ("Wash", 0.35f)});
    open();
    EXPECT_EQ (presetSelector.getText(), "Factory Init"); // the default values are the factory program's

    bankSelector.setSelectedId (3, juce::sendNotificationSync);
    presetSelector.setSelectedId (1, juce::sendNotificationSync);
    ASSERT_EQ (presetSelector.getText(), "Slapback");

    // A host or the user moves a parameter: the name shows it modified, and plain again once
    // the value is back.
    processor.setParameterValue ("width", 0.5f);
    store->followParameters();
    EXPECT_EQ (presetSelector.getText(), "Slapback *");
    EXPECT_EQ (store->appliedPresetText(), "Slapback *");
    store->stepPreset (+1);
    EXPECT_EQ (presetSelector.getText(), "Wash");
    store->stepPreset (-1);
    EXPECT_EQ (presetSelector.getText(), "Slapback");
    // Moving width away and then to 1.5 clears the modified mark, so 1.5 is the value Slapback
    // holds.
    processor.setParameterValue ("width", 0.5f);
    store->followParameters();
    processor.setParameterValue ("width", 1.5f);
    store->followParameters();
    EXPECT_EQ (presetSelector.getText(), "Slapback");

    // A state load: the preset it holds is found in whichever bank it is; a state that is no
    // preset shows no name at all.
    loadStateWith (preset ("Wash", 0.35f));
    store->followParameters();
    EXPECT_EQ (presetSelector.getText(), "Wash");
    EXPECT_EQ (bankSelector.getSelectedId(), 3);
    // An empty record holds the defaults, which match Factory Init, so the factory bank is
    // selected again.
    loadStateWith (veltrane::PresetRecord{});
    store->followParameters();
    EXPECT_EQ (presetSelector.getText(), "Factory Init");
    EXPECT_EQ (bankSelector.getSelectedId(), 1);
    // A mix of 0.77 matches no preset in any bank, so no name is shown and the applied text is
    // empty.
    loadStateWith (preset ("Unsaved", 0.77f));
    store->followParameters();
    EXPECT_EQ (presetSelector.getText(), "");
    EXPECT_EQ (store->appliedPresetText(), "");
}
} // namespace
