/*
 * Checks where the user bank file lives and how open() loads it: an empty bank when there is no
 * file, a one-time copy from the legacy XML file, dropping invalid children, and leaving
 * unreadable files untouched. It also checks that saveUserBank writes the real count and the bank
 * name into every child, and that a saved bank reads back and saves again to the same text.
 */
#include "PresetStoreFixture.h"

namespace
{
using UserBankTest = PresetStoreFixture;
}

TEST_F (UserBankTest, LivesInTheVeltraneFolderOfTheConfigDirectory)
{
    // Both files sit in the Veltrane folder under the temporary config directory, the current one
    // with extension .vltb and the legacy one with .xml.
    EXPECT_EQ (veltrane::userBankFile(), home.bankFolder().getChildFile ("UserBank.vltb"));
    EXPECT_EQ (veltrane::legacyUserBankFile(), home.bankFolder().getChildFile ("UserBank.xml"));
}

TEST_F (UserBankTest, NoFilesGiveAnEmptyBankAndWriteNothing)
{
    open();
    EXPECT_EQ (store->userBankName, "User");
    EXPECT_TRUE (store->userPresets.empty());
    // Loading alone writes nothing, not even the bank folder.
    EXPECT_FALSE (home.bankFolder().exists());
}

TEST_F (UserBankTest, LegacyFileIsMigratedOnceAndKept)
{
    const auto legacy = writeBank (veltrane::legacyUserBankFile(), "Old", {preset ("A", 0.1f), preset ("B", 0.2f)});
    const auto legacyText = legacy.loadFileAsString();
    open();
    EXPECT_EQ (userPresetNames(), juce::StringArray ({"A", "B"}));
    EXPECT_EQ (store->userBankName, "Old");
    ASSERT_TRUE (veltrane::userBankFile().existsAsFile());
    EXPECT_EQ (bankOnDisk().presets.size(), 2u);
    EXPECT_EQ (bankOnDisk().name, "Old");
    // The legacy file is copied into the new file and left byte for byte as it was.
    EXPECT_EQ (legacy.loadFileAsString(), legacyText);
}

TEST_F (UserBankTest, LegacyFileWithoutValidPresetsIsNotMigrated)
{
    auto tree = veltrane::buildBankTree ("Old", {});
    // A preset child without Parameters is invalid, so the legacy bank holds no valid preset: no
    // new file is written, though its name is still taken.
    tree.appendChild (juce::ValueTree ("VeltranePreset"), nullptr); // no Parameters
    veltrane::writeTreeToFile (tree, veltrane::legacyUserBankFile());
    open();
    EXPECT_TRUE (store->userPresets.empty());
    EXPECT_EQ (store->userBankName, "Old");
    EXPECT_FALSE (veltrane::userBankFile().exists());
}

TEST_F (UserBankTest, WithBothFilesOnlyTheNewOneIsRead)
{
    writeBank (veltrane::legacyUserBankFile(), "Old", {preset ("Legacy", 0.1f)});
    writeUserBank ({preset ("Current", 0.3f)}, "New");
    open();
    EXPECT_EQ (userPresetNames(), juce::StringArray ({"Current"}));
    EXPECT_EQ (store->userBankName, "New");
}

TEST_F (UserBankTest, InvalidChildrenAreDroppedAndTheCountIsNotTrusted)
{
    auto tree = veltrane::buildBankTree ("Mixed", {preset ("A", 0.1f), preset ("B", 0.2f), preset ("C", 0.3f)});
    // The stored count and an extra child at index 1 must both be ignored when reading.
    tree.setProperty ("presetCount", 5, nullptr);
    tree.addChild (juce::ValueTree ("Garbage"), 1, nullptr);
    veltrane::writeTreeToFile (tree, veltrane::userBankFile());
    open();
    EXPECT_EQ (userPresetNames(), juce::StringArray ({"A", "B", "C"}));

    store->saveUserBank();
    const auto saved = veltrane::loadTreeFromFile (veltrane::userBankFile());
    // Saving writes the number of presets actually kept, 3, not the 5 from the file.
    EXPECT_EQ ((int)saved["presetCount"], 3);
    EXPECT_EQ (saved.getNumChildren(), 3);
}

TEST_F (UserBankTest, UnreadableBankFilesGiveAnEmptyBankAndStayUntouched)
{
    const struct
    {
        const char* name;
        std::string content;
    } cases[] = {
        {"preset root", "<VeltranePreset name=\"A\"><Parameters/></VeltranePreset>"},
        {"malformed", "<VeltraneBank name=\"X\"><VeltranePreset>"},
        {"binary", std::string ("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"latin1", "<VeltraneBank name=\"Caf\xE9\"/>"},
    };
    home.bankFolder().createDirectory();
    for (const auto& c : cases)
    {
        // Each case overwrites the bank file, and open() must fall back to an empty "User" bank
        // without rewriting it.
        veltrane::userBankFile().replaceWithData (c.content.data(), c.content.size());
        open();
        EXPECT_EQ (store->userBankName, "User") << c.name;
        EXPECT_TRUE (store->userPresets.empty()) << c.name;
        juce::MemoryBlock after;
        veltrane::userBankFile().loadFileAsData (after);
        EXPECT_EQ (after, juce::MemoryBlock (c.content.data(), c.content.size())) << c.name;
    }
}

TEST_F (UserBankTest, EmptyBankNameIsShownAndWrittenAsUser)
{
    auto tree = veltrane::buildBankTree ("", {preset ("A", 0.1f)});
    tree.setProperty ("name", "", nullptr);
    veltrane::writeTreeToFile (tree, veltrane::userBankFile());
    open();
    // The empty name is kept as it is in memory but displayed as "User".
    EXPECT_EQ (store->userBankName, "");
    EXPECT_EQ (bankSelector.getItemText (1), "User");
    store->saveUserBank();
    const auto saved = veltrane::loadTreeFromFile (veltrane::userBankFile());
    EXPECT_EQ (saved["name"].toString(), "User");
    // Each preset child carries the bank's name, written as "User" here too.
    EXPECT_EQ (saved.getChild (0)["bank"].toString(), "User");
}

TEST_F (UserBankTest, SavedBanksReadBackIdenticallyAndChildrenCarryTheBankName)
{
    auto unusual = preset ("Odd", 0.77f, 3);
    unusual.params.tempoSync = false;
    unusual.params.delayMs = 1234.5f;
    unusual.params.eqMidGainDb = -7.25f;
    unusual.params.throwActive = true;
    unusual.params.repeat = 31;
    open();
    store->userBankName = "Stage";
    // A nameless preset with delay type 0 checks how names and edge values survive a save.
    store->userPresets = {preset ("First", 0.1f), unusual, preset ("", 0.5f, 0)};
    store->saveUserBank();

    const auto saved = veltrane::loadTreeFromFile (veltrane::userBankFile());
    EXPECT_EQ (saved["format"].toString(), "VLTB");
    EXPECT_EQ (saved["type"].toString(), "User");
    EXPECT_EQ ((int)saved["presetCount"], 3);
    for (const auto& child : saved)
        EXPECT_EQ (child["bank"].toString(), "Stage");

    const auto written = veltrane::userBankFile().loadFileAsString();
    open();
    ASSERT_EQ (store->userPresets.size(), 3u);
    EXPECT_EQ (store->userBankName, "Stage");
    EXPECT_EQ (store->userPresets[1].params.delayMs, 1234.5f);
    EXPECT_EQ (store->userPresets[1].params.eqMidGainDb, -7.25f);
    EXPECT_TRUE (store->userPresets[1].params.throwActive);
    // The nameless preset reads back named "User Preset".
    EXPECT_EQ (store->userPresets[2].name, "User Preset");
    store->saveUserBank();
    // Saving the reloaded bank gives exactly the text of the first save.
    EXPECT_EQ (veltrane::userBankFile().loadFileAsString(), written);
}
