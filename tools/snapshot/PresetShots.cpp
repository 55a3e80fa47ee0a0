/*
 * Renders the preset screenshots against a bank written for the occasion: the preset bar stepped
 * onto a user-bank preset, then the save dialog and the menu as windows of their own. Each render
 * installs a ScopedHome and writes the three-preset Stage Pack before building the processor and
 * editor, so the editor reads that bank and not the user's own.
 */
#include "PresetShots.h"

#include "PendingUpdates.h"

#include "editor/VeltraneAudioProcessorEditor.h"
#include "presets/BankDocument.h"
#include "presets/DocumentFiles.h"
#include "presets/JucePresetDialogs.h"
#include "presets/UserBankFiles.h"
#include "processor/VeltraneAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace veltrane::snapshot
{
namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    // Deletes any earlier file first, since a FileOutputStream opened on an existing file writes
    // after its old contents.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    const bool written = image.isValid() && stream.openedOk() && png.writeImageToStream (image, stream);
    std::cout << (written ? "wrote " : "could not write ") << file.getFullPathName() << '\n';
    return written;
}

// Points HOME at a temporary folder while it lives, so the pictures never show the user's own bank.
class ScopedHome
{
public:
    ScopedHome()
    {
        // Both variables are saved before being changed; XDG_DATA_HOME is kept only when set, and
        // the destructor puts it back only then.
        if (const char* home = std::getenv ("HOME"))
            previous = home;
        if (const char* data = std::getenv ("XDG_DATA_HOME"))
            previousData = data;
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_DATA_HOME"); // nor the collections installed on this machine
    }
    ~ScopedHome()
    {
        ::setenv ("HOME", previous.toRawUTF8(), 1);
        if (previousData.isNotEmpty())
            ::setenv ("XDG_DATA_HOME", previousData.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

private:
    // A fresh folder under the temp directory, named with the process id plus a suffix if that
    // name is taken.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("veltrane-snapshot-home-" + juce::String (::getpid()), "", false);
    juce::String previous, previousData;
};

// Every other parameter keeps its default; the delay type goes into both the record and its
// parameters.
PresetRecord stagePreset (const char* name, int delayType, float mix, float diffusion, float bloom)
{
    PresetRecord record;
    record.name = name;
    record.delayType = delayType;
    record.params.delayType = delayType;
    record.params.mix = mix;
    record.params.diffusion = diffusion;
    record.params.bloom = bloom;
    return record;
}

void writeStageBank()
{
    writeTreeToFile (buildBankTree ("Stage Pack", {stagePreset ("Tape Slap", 1, 0.3f, 0.1f, 0.0f),
                                                   stagePreset ("Wide Cloud", 2, 0.55f, 0.9f, 0.4f),
                                                   stagePreset ("Bloom Wash", 3, 0.7f, 0.6f, 0.95f)}),
                     userBankFile());
}
} // namespace

bool renderUserBankShot (const juce::File& folder)
{
    ScopedHome home;
    writeStageBank();
    VeltraneAudioProcessor processor;
    VeltraneAudioProcessorEditor editor (processor);
    editor.setSize (980, 640);
    // Sent synchronously, so the bank switch has happened before the preset buttons are clicked.
    editor.bankSelector.setSelectedId (2, juce::sendNotificationSync);
    editor.nextPresetButton.onClick(); // "Tape Slap", the first
    editor.nextPresetButton.onClick(); // "Wide Cloud", applied
    // Syncs the controls to the applied preset, then settle delivers the updates that posted.
    editor.syncEditorFromParameters();
    settle (editor);
    return writePng (editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f),
                     folder.getChildFile ("editor-user-bank.png"));
}

bool renderPresetDialogShots (const juce::File& folder)
{
    ScopedHome home;
    writeStageBank();
    VeltraneAudioProcessor processor;
    VeltraneAudioProcessorEditor editor (processor);
    editor.setSize (980, 640);
    editor.addToDesktop (0);
    editor.setVisible (true);

    PresetDialogs::SaveFields fields;
    fields.bankName = "Stage Pack";
    fields.presetName = "Night Drive";
    fields.delayTypeId = 3;
    auto dialog = JucePresetDialogs::createSaveDialog (fields);
    // The dialog borrows the editor's look and feel and drops it again before it is destroyed.
    dialog->setLookAndFeel (&editor.getLookAndFeel());
    bool ok = writePng (dialog->createComponentSnapshot (dialog->getLocalBounds(), true, 1.0f),
                        folder.getChildFile ("save-dialog.png"));
    dialog->setLookAndFeel (nullptr);
    dialog.reset();

    // The menu as the MENU button opens it, found among the desktop's windows.
    auto& desktop = juce::Desktop::getInstance();
    const int windowsBefore = desktop.getNumComponents();
    JucePresetDialogs::createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&editor.menuButton));
    juce::Component* menuWindow = nullptr;
    // Takes the last desktop window other than the editor from index windowsBefore - 1 on: with
    // only the editor open before, windowsBefore is 1 and the menu at index 1 is found.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != &editor && i >= windowsBefore - 1)
            menuWindow = window;
    // The menu picture is written only if its window was found, and the save dialog's result is
    // kept either way.
    ok = menuWindow != nullptr &&
         writePng (menuWindow->createComponentSnapshot (menuWindow->getLocalBounds(), true, 1.0f),
                   folder.getChildFile ("expansion-menu.png")) &&
         ok;
    // Closes the menu before the editor it is anchored to leaves the desktop.
    juce::PopupMenu::dismissAllActiveMenus();
    editor.removeFromDesktop();
    return ok;
}
} // namespace veltrane::snapshot
