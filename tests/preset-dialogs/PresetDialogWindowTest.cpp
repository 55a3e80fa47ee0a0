// Drives the save, rename, confirmation and About boxes through the real message loop on the
// X display given by DISPLAY, pressing their buttons as a user would.

#include "editor/VeltraneAudioProcessorEditor.h"
#include "presets/TemporaryHome.h"
#include "presets/UserBankFiles.h"
#include "processor/VeltraneAudioProcessor.h"
#include "support/MessageLoopScript.h"

#include <gtest/gtest.h>

namespace
{
using veltrane::test::Script;

// The modal alert window with this title, if it is the one in front.
juce::AlertWindow* modalBox (const juce::String& title)
{
    // Null unless the front modal component is an AlertWindow with exactly this title and is on
    // screen, so step conditions can poll it until the box appears.
    auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    return box != nullptr && box->getName() == title && box->isShowing() ? box : nullptr;
}

// The button captions in child order, which the tests compare with the expected order.
juce::StringArray buttonTexts (juce::Component& box)
{
    juce::StringArray texts;
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.add (button->getButtonText());
    return texts;
}

// Clicks every TextButton whose caption matches; a caption that matches none does nothing.
void press (juce::Component& box, const juce::String& text)
{
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == text)
            button->triggerClick();
}

// Depth first: each child is checked before its own children, and the first match is returned; a
// null matches accepts any Wanted.
template <typename Wanted> Wanted* findChild (juce::Component& parent, std::function<bool (Wanted&)> matches = nullptr)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* wanted = dynamic_cast<Wanted*> (child);
            wanted != nullptr && (matches == nullptr || matches (*wanted)))
            return wanted;
        if (auto* deeper = findChild<Wanted> (*child, matches))
            return deeper;
    }
    return nullptr;
}

class PresetDialogWindowTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so the GUI runtime and temporary home exist before
    // the processor and editor, and are destroyed after them.
    juce::ScopedJuceInitialiser_GUI gui;
    TemporaryHome home;
    veltrane::VeltraneAudioProcessor processor;
    std::unique_ptr<veltrane::VeltraneAudioProcessorEditor> editor;

    void SetUp() override
    {
        // The boxes need a real window system, so without DISPLAY the test is skipped before any
        // editor is made.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display";
        editor = std::make_unique<veltrane::VeltraneAudioProcessorEditor> (processor);
        // Gives the editor its own window on the desktop, so the boxes it opens come up over a
        // shown window.
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    }

    void TearDown() override { editor.reset(); }

    // presetStore belongs to the editor, so this is usable only while editor is alive.
    veltrane::PresetStore& store() { return *editor->presetStore; }
};
} // namespace

TEST_F (PresetDialogWindowTest, SaveDialogStoresThePresetAfterConfirmation)
{
    // Checked later as the saved preset's mix.
    processor.setParameterValue ("mix", 0.35f);
    juce::StringArray saveButtons, confirmButtons, bankTypes;
    Script script;
    script.steps = {
        {"open the save dialog", [] { return true; }, [this] { editor->savePresetButton.onClick(); }},
        {"save dialog shown", [] { return modalBox ("Save Preset") != nullptr; },
         [&]
         {
             auto& box = *modalBox ("Save Preset");
             saveButtons = buttonTexts (box);
             auto* bankType = box.getComboBoxComponent ("bankType");
             for (int i = 0; i < bankType->getNumItems(); ++i)
                 bankTypes.add (bankType->getItemText (i));
             // The padded name must come back trimmed as "Window Save".
             box.getTextEditor ("presetName")->setText ("  Window Save ");
             box.getTextEditor ("bankName")->setText ("Desk");
             // Selected id 4 is stored as delay type 3, as the check below expects.
             box.getComboBoxComponent ("delayType")->setSelectedId (4);
             press (box, "Save");
         }},
        {"confirmation shown", [] { return modalBox ("Confirm Save") != nullptr; },
         [&]
         {
             auto& box = *modalBox ("Confirm Save");
             confirmButtons = buttonTexts (box);
             press (box, "Yes");
         }},
        {"preset stored", [this] { return !store().userPresets.empty(); }, [] {}},
    };
    script.run (20000);
    ASSERT_EQ (script.stuckAt, nullptr) << script.stuckAt;

    EXPECT_EQ (saveButtons, juce::StringArray ({"Save", "Cancel"}));
    EXPECT_EQ (bankTypes, juce::StringArray ({"Factory", "User"}));
    EXPECT_EQ (confirmButtons, juce::StringArray ({"Yes", "No"}));
    ASSERT_EQ (store().userPresets.size(), 1u);
    EXPECT_EQ (store().userPresets[0].name, "Window Save");
    EXPECT_EQ (store().userPresets[0].delayType, 3);
    EXPECT_FLOAT_EQ (store().userPresets[0].params.mix, 0.35f);
    EXPECT_EQ (editor->bankSelector.getText(), "Desk");
    EXPECT_EQ (editor->presetSelector.getText(), "Window Save");
    EXPECT_TRUE (veltrane::userBankFile().existsAsFile());
}

TEST_F (PresetDialogWindowTest, FactoryBankTypeIsRefusedAndRenameTakesTheNewName)
{
    bool refusedShown = false;
    Script script;
    script.steps = {
        {"open the save dialog", [] { return true; }, [this] { editor->savePresetButton.onClick(); }},
        {"save dialog shown", [] { return modalBox ("Save Preset") != nullptr; },
         []
         {
             auto& box = *modalBox ("Save Preset");
             // Id 1 is the first bank type, "Factory", which the save must refuse.
             box.getComboBoxComponent ("bankType")->setSelectedId (1);
             press (box, "Save");
         }},
        {"refusal shown", [] { return modalBox ("Factory Bank Is Read Only") != nullptr; },
         [&]
         {
             refusedShown = buttonTexts (*modalBox ("Factory Bank Is Read Only")) == juce::StringArray ({"OK"});
             press (*modalBox ("Factory Bank Is Read Only"), "OK");
         }},
        {"refusal closed", [] { return juce::Component::getCurrentlyModalComponent() == nullptr; },
         [this] { store().renameExpansion(); }},
        {"rename dialog shown", [] { return modalBox ("Rename Expansion") != nullptr; },
         []
         {
             auto& box = *modalBox ("Rename Expansion");
             // The padded name must be stored trimmed, as "Touring".
             box.getTextEditor ("bankName")->setText (" Touring ");
             press (box, "Rename");
         }},
        {"renamed", [this] { return store().userBankName == "Touring"; }, [] {}},
    };
    script.run (20000);
    ASSERT_EQ (script.stuckAt, nullptr) << script.stuckAt;
    EXPECT_TRUE (refusedShown);
    EXPECT_TRUE (store().userPresets.empty());
    // The user bank is item 1 of the bank selector, which must show the new name.
    EXPECT_EQ (editor->bankSelector.getItemText (1), "Touring");
}

TEST_F (PresetDialogWindowTest, ClosingTheEditorWithDialogsOpenDropsTheirAnswers)
{
    const auto bank = veltrane::userBankFile();
    bank.getParentDirectory().createDirectory();
    // A user bank file exists, so a deletion carried out after the editor closed would show as a
    // missing file.
    bank.replaceWithText ("<VeltraneBank name=\"Kept\"/>");
    Script script;
    script.steps = {
        {"open dialogs", [] { return true; }, [this] { editor->savePresetButton.onClick(); }},
        {"save dialog shown", [] { return modalBox ("Save Preset") != nullptr; },
         [this]
         {
             // The save dialog and the delete confirmation are both open when the editor is
             // destroyed.
             store().deleteExpansion(); // a confirmation box on top, owned by no one
             editor.reset();
         }},
        {"confirmation shown", [] { return modalBox ("Confirm Delete Expansion") != nullptr; },
         [] { press (*modalBox ("Confirm Delete Expansion"), "Yes"); }},
        {"all closed", [] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, [] {}},
    };
    script.run (20000);
    ASSERT_EQ (script.stuckAt, nullptr) << script.stuckAt;
    // No window is left on the desktop, the editor's included.
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0);
    EXPECT_TRUE (bank.existsAsFile()); // the late "Yes" deleted nothing
}

TEST_F (PresetDialogWindowTest, ABrokenFileChosenInTheFileDialogIsReported)
{
    const auto downloads = home.path().getChildFile ("Downloads");
    downloads.createDirectory();
    // The closing tag lacks its ">", so the file does not parse.
    downloads.getChildFile ("broken.vltp").replaceWithText ("<VeltranePreset><Parameters></VeltranePreset");
    juce::String chooserTitle;
    juce::StringArray failureButtons;
    Script script;
    script.steps = {
        {"press LOAD", [] { return true; }, [this] { editor->loadPresetButton.onClick(); }},
        {"file dialog shown",
         [] { return dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent()); },
         [&]
         {
             auto& dialog = *juce::Component::getCurrentlyModalComponent();
             chooserTitle = dialog.getName();
             auto* browser = findChild<juce::FileBrowserComponent> (dialog);
             // Points the browser at the Downloads folder and names the file, as a user typing it
             // would, then presses Open.
             browser->setRoot (downloads);
             browser->setFileName ("broken.vltp");
             findChild<juce::TextButton> (dialog, [] (juce::TextButton& b) { return b.getButtonText() == "Open"; })
                 ->triggerClick();
         }},
        {"failure shown", [] { return modalBox ("Import Failed") != nullptr; },
         [&]
         {
             failureButtons = buttonTexts (*modalBox ("Import Failed"));
             press (*modalBox ("Import Failed"), "OK");
         }},
        {"all closed", [] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, [] {}},
    };
    script.run (20000);
    ASSERT_EQ (script.stuckAt, nullptr) << script.stuckAt;
    EXPECT_EQ (chooserTitle, "Import Veltrane Preset");
    EXPECT_EQ (failureButtons, juce::StringArray ({"OK"}));
    EXPECT_TRUE (store().userPresets.empty());
    // The failed import leaves no user bank file behind.
    EXPECT_FALSE (veltrane::userBankFile().exists());
}

// The windows on the screen besides the editor.
int otherWindowsShowing (juce::Component& editor)
{
    int showing = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != &editor && window->isShowing())
            ++showing;
    return showing;
}

TEST_F (PresetDialogWindowTest, TheMenuIsGoneBeforeTheFileDialogOpens)
{
    int windowsWithTheDialog = -1;
    Script script;
    script.steps = {
        {"press MENU", [] { return true; }, [this] { editor->menuButton.onClick(); }},
        {"menu shown", [this] { return otherWindowsShowing (*editor) == 1; },
         [this] { store().importExpansion(); }}, // what choosing "Import Expansion" runs
        {"file dialog shown",
         [] { return dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent()); },
         [&]
         {
             // While the file dialog is up, the count must be 1: the dialog alone, with the menu
             // gone.
             windowsWithTheDialog = otherWindowsShowing (*editor);
             // Closes the chooser with result 0 so the script ends with no modal box left open.
             juce::Component::getCurrentlyModalComponent()->exitModalState (0);
         }},
    };
    script.run (20000);
    ASSERT_EQ (script.stuckAt, nullptr) << script.stuckAt;
    EXPECT_EQ (windowsWithTheDialog, 1) << "the menu is still on the screen beside the file dialog";
}
