// Renders the real editor, headless, to PNG files: the default window, the smallest and the
// largest window, free-time mode, the feedback engine switched on, and the default window with
// its areas labelled. Every picture shows the meters after a few blocks of a test tone.
//
// Usage: veltrane-snapshot OUTPUT_FOLDER
// Every text is drawn in the embedded typeface, so the pictures do not depend on installed fonts.

#include "LabelledShot.h"
#include "PendingUpdates.h"
#include "PresetShots.h"
#include "editor/EmbeddedTypeface.h"
#include "editor/VeltraneAudioProcessorEditor.h"
#include "processor/ParameterIds.h"
#include "processor/VeltraneAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <iostream>

namespace veltrane::snapshot
{
namespace
{
struct Shot
{
    const char* fileName;
    int width, height;
    std::function<void (VeltraneAudioProcessor&)> prepare;
    const char* labelledFileName = nullptr; // also write the picture with its areas labelled
};

// A stereo tone, louder on the left, so both meter groups show different bars and readouts.
void playTone (VeltraneAudioProcessor& processor)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const double t = (block * blockSize + i) / sampleRate;
            const auto sample = (float)std::sin (juce::MathConstants<double>::twoPi * 220.0 * t);
            buffer.setSample (0, i, 0.5f * sample);
            buffer.setSample (1, i, 0.25f * sample);
        }
        processor.processBlock (buffer, midi);
    }
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    const bool written = stream.openedOk() && png.writeImageToStream (image, stream);
    std::cout << (written ? "wrote " : "could not write ") << file.getFullPathName() << '\n';
    return written;
}

bool render (const Shot& shot, const juce::File& folder)
{
    VeltraneAudioProcessor processor;
    if (shot.prepare)
        shot.prepare (processor);
    playTone (processor);

    bool written = false;
    {
        VeltraneAudioProcessorEditor editor (processor);
        editor.setSize (shot.width, shot.height);
        editor.syncEditorFromParameters();
        settle (editor); // its refresh tick also raises the meter bars at once
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        written = writePng (image, folder.getChildFile (shot.fileName));
        if (shot.labelledFileName != nullptr)
        {
            const bool sync = processor.captureEngineParameters().tempoSync;
            written = writePng (labelAreas (image, sync), folder.getChildFile (shot.labelledFileName)) && written;
        }
    }
    processor.releaseResources();
    return written;
}
} // namespace

int runCommandLine (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: veltrane-snapshot OUTPUT_FOLDER\n";
        return 2;
    }
    // Without a display, JUCE would try display :0 all the same and could borrow (and then lose)
    // someone else's X server; a name that cannot connect keeps the run headless.
    const char* display = std::getenv ("DISPLAY");
    const bool hasDisplay = display != nullptr && *display != '\0';
    if (!hasDisplay)
        ::setenv ("DISPLAY", "headless", 1);
    juce::ScopedJuceInitialiser_GUI gui;
    const fonts::DefaultTypefaceScope typeface; // also for the labels drawn outside the editor
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (!folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << '\n';
        return 1;
    }

    const auto set = [] (const char* id, float value)
    { return [=] (VeltraneAudioProcessor& p) { p.setParameterValue (id, value); }; };
    using param::id;
    const Shot shots[] = {
        {"editor.png", 980, 640, nullptr, "editor-labelled.png"},
        {"editor-860x560.png", 860, 560, nullptr},
        {"editor-1600x1040.png", 1600, 1040, nullptr},
        {"editor-free-time.png", 980, 640, set (id ("tempoSync"), 0.0f)},
        {"editor-feedback-engine.png", 980, 640, set (id ("feedbackEngine"), 1.0f)},
    };

    bool ok = true;
    for (const auto& shot : shots)
        ok = render (shot, folder) && ok;
    ok = renderUserBankShot (folder) && ok;
    // The dialogs are windows of their own and need a display.
    if (hasDisplay)
        ok = renderPresetDialogShots (folder) && ok;
    return ok ? 0 : 1;
}
} // namespace veltrane::snapshot

// A program's entry point is global.
int main (int argc, char* argv[]) { return veltrane::snapshot::runCommandLine (argc, argv); }
