/*
 * Checks how the preset store drives the bank and preset selectors: what each bank lists, what
 * choosing, stepping or Init applies to the processor, and how undo and redo rename the selection.
 * Each test writes the user bank file into the temporary home before open(), because open() reads
 * it. Selectors are then changed with synchronous notifications, so the store has reacted before
 * the next expectation. Presets are told apart by their mix, and the fixture's syncs and repaints
 * counters show how often the store reported an applied preset.
 */
#include "PresetStoreFixture.h"

namespace
{
using PresetSelectionTest = PresetStoreFixture;

// Five presets named P1 to P5 whose mix is 0.1 times their number, so P3 carries 0.3; the arrow
// tests compute the expected mix from the expected id this way.
std::vector<veltrane::PresetRecord> fivePresets()
{
    std::vector<veltrane::PresetRecord> presets;
    for (int i = 0; i < 5; ++i)
        presets.push_back (PresetStoreFixture::preset ("P" + juce::String (i + 1), 0.1f * (float)(i + 1)));
    return presets;
}
} // namespace

TEST_F (PresetSelectionTest, OpensOnTheFactoryBank)
{
    writeUserBank (fivePresets(), "Mine");
    open();
    // The factory bank has id 1 and the user bank id 2, and the user bank's item shows the name
    // stored in the file.
    EXPECT_EQ (bankSelector.getNumItems(), 2);
    EXPECT_EQ (bankSelector.getItemText (0), "Factory");
    EXPECT_EQ (bankSelector.getItemId (0), 1);
    EXPECT_EQ (bankSelector.getItemText (1), "Mine");
    EXPECT_EQ (bankSelector.getItemId (1), 2);
    EXPECT_EQ (bankSelector.getSelectedId(), 1);
    // presetItems() joins text and id as "text#id". The factory bank lists only Factory Init,
    // selected because it is what the processor plays on open.
    EXPECT_EQ (presetItems(), juce::StringArray ({"Factory Init#1"}));
    EXPECT_EQ (presetSelector.getSelectedId(), 1);
}

TEST_F (PresetSelectionTest, ShowingTheUserBankListsItsPresetsWithoutSelectingOrApplyingOne)
{
    writeUserBank (fivePresets());
    open();
    // Showing the user bank with a synchronous notification makes the store swap the preset list
    // before the checks below run.
    bankSelector.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (store->isUserBankShown());
    EXPECT_EQ (presetItems(), juce::StringArray ({"P1#1", "P2#2", "P3#3", "P4#4", "P5#5"}));
    // "Factory Init" still plays, and it is not in this bank.
    EXPECT_EQ (presetSelector.getSelectedId(), 0);
    EXPECT_EQ (presetSelector.getText(), "");
    // Showing a bank applies nothing: mix keeps the factory value 0.4 and no sync is reported.
    EXPECT_FLOAT_EQ (plain ("mix"), 0.4f);
    EXPECT_EQ (syncs, 0);

    bankSelector.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (store->isUserBankShown());
    EXPECT_EQ (presetItems(), juce::StringArray ({"Factory Init#1"}));
    // Going back to the factory bank selects Factory Init again, since it is still what plays.
    EXPECT_EQ (presetSelector.getSelectedId(), 1);
}

TEST_F (PresetSelectionTest, NamelessPresetsHaveNoEntryButKeepTheirPlace)
{
    writeUserBank ({preset ("A", 0.1f), preset ("B", 0.2f), preset ("C", 0.3f)});
    // Blanks the second preset's name in the file after the bank was written, so the store reads a
    // nameless preset.
    auto tree = veltrane::loadTreeFromFile (veltrane::userBankFile());
    tree.getChild (1).setProperty ("name", "", nullptr);
    veltrane::writeTreeToFile (tree, veltrane::userBankFile());
    open();
    bankSelector.setSelectedId (2, juce::sendNotificationSync);
    // B gets no entry, yet C keeps id 3: ids follow a preset's position in the bank, not its row
    // in the selector.
    EXPECT_EQ (presetItems(), juce::StringArray ({"A#1", "C#3"}));

    // With only nameless presets the selector stays empty and selects nothing.
    store->userPresets = {preset ("", 0.5f)};
    // userPresets is set directly and the selector refreshed, without going through a file.
    store->refreshPresetSelector();
    EXPECT_EQ (presetSelector.getNumItems(), 0);
    EXPECT_EQ (presetSelector.getSelectedId(), 0);
}

TEST_F (PresetSelectionTest, ChoosingAUserPresetAppliesItWithFeedbackFixed)
{
    // Loud uses delay type 3 and extreme feedback and repeat, so every applied value can be
    // checked.
    auto loud = preset ("Loud", 0.9f, 3);
    loud.params.feedback = 0.95f;
    loud.params.repeat = 20;
    writeUserBank ({preset ("Quiet", 0.1f), loud});
    open();
    bankSelector.setSelectedId (2, juce::sendNotificationSync);
    presetSelector.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain ("mix"), 0.9f);
    EXPECT_FLOAT_EQ (plain ("repeat"), 20.0f);
    EXPECT_FLOAT_EQ (plain ("delayType"), 3.0f);
    // The preset stores feedback 0.95, but 0.6 arrives, the same value Init gives, so a preset's
    // feedback is not applied.
    EXPECT_FLOAT_EQ (plain ("feedback"), 0.6f);
    // Applying one preset reports exactly one sync and one repaint.
    EXPECT_EQ (syncs, 1);
    EXPECT_EQ (repaints, 1);

    // None of these ids names a preset in this two-preset bank, so selectPreset ignores them: mix
    // and the sync count stay as they were.
    for (int id : {0, 3, -1, 99})
        store->selectPreset (id);
    EXPECT_FLOAT_EQ (plain ("mix"), 0.9f);
    EXPECT_EQ (syncs, 1);
}

TEST_F (PresetSelectionTest, ArrowsWrapAroundTheUserBank)
{
    writeUserBank (fivePresets());
    const struct
    {
        // Each case gives the id playing before the arrow, the step and the id expected after it;
        // for example {5, +1, 1} wraps from P5 to P1 and {0, -1, 5} goes back to the last preset
        // when none of the bank plays.
        int selectedId, step, expectedId; // 0: nothing of the bank plays yet
    } cases[] = {{5, +1, 1}, {1, -1, 5}, {0, -1, 5}, {3, +1, 4}, {3, -1, 2}, {0, +1, 1}};
    for (const auto& c : cases)
    {
        // A fresh store and the factory program per case keep one case's selection from leaking
        // into the next.
        store.reset();
        processor.loadFactoryProgram (0);
        open();
        bankSelector.setSelectedId (2, juce::sendNotificationSync);
        if (c.selectedId > 0)
            presetSelector.setSelectedId (c.selectedId, juce::sendNotificationSync);
        // Zeroing mix proves the arrow applies the target preset instead of only moving the
        // selection; {3, +1, 4} must end with mix 0.4.
        processor.setParameterValue ("mix", 0.0f);
        store->stepPreset (c.step);
        EXPECT_EQ (presetSelector.getSelectedId(), c.expectedId) << c.selectedId << " " << c.step;
        EXPECT_FLOAT_EQ (plain ("mix"), 0.1f * (float)c.expectedId) << c.selectedId << " " << c.step;
    }
}

TEST_F (PresetSelectionTest, ArrowsDoNothingOnAnEmptyUserBankAndNothingNewWithOnePreset)
{
    // No bank file was written, so the user bank is empty.
    open();
    bankSelector.setSelectedId (2, juce::sendNotificationSync);
    processor.setParameterValue ("mix", 0.77f);
    for (int step : {-1, +1})
        store->stepPreset (step);
    EXPECT_FLOAT_EQ (plain ("mix"), 0.77f);
    EXPECT_EQ (syncs, 0);

    // With one preset both arrows apply it again.
    store->userPresets = {preset ("Only", 0.2f)};
    store->refreshPresetSelector();
    for (int step : {-1, +1})
    {
        processor.setParameterValue ("mix", 0.77f);
        store->stepPreset (step);
        EXPECT_EQ (presetSelector.getSelectedId(), 1);
        // With a single preset, both directions land on id 1 and apply its mix 0.2 over the 0.77
        // set before each step.
        EXPECT_FLOAT_EQ (plain ("mix"), 0.2f);
    }
}

TEST_F (PresetSelectionTest, ArrowsOnTheFactoryBankReapplyTheFactoryProgram)
{
    open();
    for (int step : {-1, +1})
    {
        processor.setParameterValue ("mix", 0.9f);
        processor.setParameterValue ("delayMs", 1000.0f);
        store->stepPreset (step);
        // On the factory bank each arrow restores the factory mix 0.4 and delay 375 ms, and the
        // list stays the same.
        EXPECT_FLOAT_EQ (plain ("mix"), 0.4f);
        EXPECT_FLOAT_EQ (plain ("delayMs"), 375.0f);
        EXPECT_EQ (presetItems(), juce::StringArray ({"Factory Init#1"}));
    }
    // One sync per arrow, two in all.
    EXPECT_EQ (syncs, 2);

    // Choosing "Factory Init" applies it too.
    processor.setParameterValue ("mix", 0.9f);
    store->selectPreset (1);
    EXPECT_FLOAT_EQ (plain ("mix"), 0.4f);
}

TEST_F (PresetSelectionTest, InitRestoresTheFactoryValuesAndShowsTheFactoryBank)
{
    writeUserBank (fivePresets());
    open();
    bankSelector.setSelectedId (2, juce::sendNotificationSync);
    presetSelector.setSelectedId (4, juce::sendNotificationSync);
    processor.setParameterValue ("width", 0.2f);
    // Init after choosing P4 and changing width restores every factory value, width 1.5 included.
    store->initPreset();
    EXPECT_FLOAT_EQ (plain ("mix"), 0.4f);
    EXPECT_FLOAT_EQ (plain ("width"), 1.5f);
    EXPECT_FLOAT_EQ (plain ("feedback"), 0.6f);
    EXPECT_FALSE (store->isUserBankShown());
    EXPECT_EQ (bankSelector.getSelectedId(), 1);
    EXPECT_EQ (presetSelector.getText(), "Factory Init");
    // Two syncs: one for choosing P4, one for Init.
    EXPECT_EQ (syncs, 2);
}

TEST_F (PresetSelectionTest, ApplyingLeavesBypassAlone)
{
    writeUserBank ({preset ("A", 0.3f)});
    open();
    processor.setParameterValue ("bypass", 1.0f);
    bankSelector.setSelectedId (2, juce::sendNotificationSync);
    store->selectPreset (1);
    store->initPreset();
    // Neither selecting a preset nor Init changes the bypass that was switched on before.
    EXPECT_FLOAT_EQ (plain ("bypass"), 1.0f);
}

// Undo and redo bring back the values of an earlier preset, or of an edit; the selector then
// names the preset that plays: the one the step brought back, marked when edited, or the
// preset whose values the parameters hold, or nothing when no preset holds them.
TEST_F (PresetSelectionTest, UndoAndRedoAcrossPresetChangesNameThePresetThatPlays)
{
    writeUserBank (fivePresets());
    // Mix 0.77 matches no preset, so on open the selector names nothing.
    processor.setParameterValue ("mix", 0.77f); // no preset's values: nothing is named
    processor.parameters.copyState();           // the tree records it, as its timer would
    open();
    EXPECT_EQ (presetSelector.getSelectedId(), 0);

    auto& history = processor.undoManager;
    // One undo step per user action, as the editor's timer makes them.
    const auto step = [&] (auto action)
    {
        // Each action gets its own transaction, so one undo reverts exactly that action;
        // followParameters runs after the tree has recorded the change.
        history.beginNewTransaction();
        action();
        processor.parameters.copyState(); // the tree records the change, as its timer would
        store->followParameters();
    };
    const auto choose = [&] (int id) { step ([&] { presetSelector.setSelectedId (id, juce::sendNotificationSync); }); };
    const auto undo = [&]
    {
        history.beginNewTransaction();
        EXPECT_TRUE (processor.undo());
        // followHistory lets the store rename the selection from the values the undo brought back.
        store->followHistory();
    };
    const auto redo = [&]
    {
        EXPECT_TRUE (processor.redo());
        store->followHistory();
    };
    // Turns "no selection" into the text "No preset" so the expectations below can compare
    // strings.
    const auto named = [&]
    { return presetSelector.getSelectedId() == 0 ? juce::String ("No preset") : presetSelector.getText(); };

    bankSelector.setSelectedId (veltrane::PresetStore::userBankId, juce::sendNotificationSync);
    choose (1);
    step ([&] { processor.setParameterValue ("mix", 0.55f); }); // P1 edited
    // Editing a chosen preset names it with a trailing " *".
    EXPECT_EQ (named(), "P1 *");
    choose (3);
    choose (2);
    EXPECT_EQ (named(), "P2");

    // The history is start (0.77), P1 (0.1), P1 edited (0.55), P3 (0.3), P2 (0.2); undoing walks
    // it backwards to the start and redoing walks it forwards again.
    const struct
    {
        bool isUndo;
        const char* named;
        float mix;
    } steps[] = {
        {true, "P3", 0.3f},  {true, "P1 *", 0.55f},  {true, "P1", 0.1f},  {true, "No preset", 0.77f},
        {false, "P1", 0.1f}, {false, "P1 *", 0.55f}, {false, "P3", 0.3f}, {false, "P2", 0.2f},
    };
    for (const auto& s : steps)
    {
        if (s.isUndo)
            undo();
        else
            redo();
        EXPECT_EQ (named(), s.named) << (s.isUndo ? "undo to " : "redo to ") << s.named;
        EXPECT_NEAR (plain ("mix"), s.mix, 1e-6f) << s.named;
        // Undo and redo never switch the shown bank away from the user bank.
        EXPECT_TRUE (store->isUserBankShown()) << s.named;
    }

    // A step whose values are a preset's own names that preset, even when the history was
    // made before this store existed (the editor was closed and opened again in between).
    open();
    // A store opened afresh names P2 from the parameter values alone, and still names each preset
    // the history steps back to.
    EXPECT_EQ (named(), "P2");
    undo();
    EXPECT_EQ (named(), "P3");
    redo();
    EXPECT_EQ (named(), "P2");
}
