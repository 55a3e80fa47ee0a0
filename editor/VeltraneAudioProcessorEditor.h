#pragma once

#include "editor/CeruvanLookAndFeel.h"
#include "editor/EmbeddedTypeface.h"
#include "editor/Meters.h"
#include "editor/ParameterSlider.h"
#include "editor/PlainSliderAttachment.h"
#include "editor/TitledComboBox.h"
#include "presets/PresetStore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace veltrane
{
class VeltraneAudioProcessor;

// A rotary knob with its caption label above it.
struct LabelledKnob
{
    juce::Label caption;
    ParameterSlider knob;
};

// The plug-in window. Everything runs on the message thread. The children are public so that
// the preset bar's wiring, the tests and the snapshot tool can reach them by name.
class VeltraneAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit VeltraneAudioProcessorEditor (VeltraneAudioProcessor& processor);
    ~VeltraneAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    // Every 66 ms: meters, the feedback-engine switch and, every 15th tick, tempo and time mode.
    void timerCallback() override;

    // Writes a plain value as one host change gesture; unknown ids and non-finite values do nothing.
    void setParameterAsGesture (const juce::String& parameterId, float plainValue);
    // Host tempo in 20..300 BPM; 120 when the host reports none or a non-finite one.
    double readHostBpm() const;

    // Time controls, feedback-engine switch and delay-type side effects.
    void syncEditorFromParameters();
    // Where the note below the note selector goes (see noteLengthNote).
    void placeNoteLengthNote();
    void applyNoteSelection();
    void switchTimeMode();
    void refreshFeedbackEngineControls();
    void applyDelayTypeChoice();
    // A right-click on a control: the host's menu for its parameter merged with the plug-in's
    // own items, or the plug-in's own alone when the host offers none.
    void showParameterMenu (const juce::String& parameterId, juce::Component& control, juce::Point<int> position);

    double getDisplayBpm() const noexcept { return displayBpm; }
    bool isMsModeShown() const noexcept { return msModeShown; }
    const MeterDisplay& getMeterDisplay() const noexcept { return meters; }
    // What a meter tick repaints: the input group's area, then the output group's.
    std::array<juce::Rectangle<int>, 2> getMeterRepaintAreas() const noexcept
    {
        return {inputMeterArea, outputMeterArea};
    }
    // The text under the time block, such as "120 BPM GRID".
    juce::String getTempoText() const;

private:
    VeltraneAudioProcessor& processor;
    // First, so every text the editor and its dialogs measure or draw uses the embedded face.
    fonts::DefaultTypefaceScope typefaceScope;
    CeruvanLookAndFeel lookAndFeel;

public:
    // Preset bar (actions belong to the preset system)
    juce::Label presetCaption;
    TitledComboBox bankSelector, presetSelector;
    juce::TextButton previousPresetButton{"<"}, nextPresetButton{">"};
    juce::TextButton savePresetButton{"SAVE"}, loadPresetButton{"LOAD"}, initPresetButton{"INIT"};
    juce::TextButton undoButton{"UNDO"}, redoButton{"REDO"}, bypassButton{"BYPASS"}, menuButton{"MENU"};
    // The banks and the preset operations behind the bar; declared after the controls it drives.
    std::unique_ptr<PresetStore> presetStore;

    // Left column
    TitledComboBox delayTypeSelector, stereoModeSelector;
    LabelledKnob drive, lowCut, highCut;

    // FEEDBACK ENGINE
    juce::TextButton feedbackEngineSwitch{"OFF"};
    LabelledKnob bloom, density, smear;
    juce::TextButton killButton{"KILL"};

    // EPIC ENGINE
    juce::TextButton timeModeSwitch;
    TitledComboBox noteSelector;
    juce::ToggleButton noteDotButton{"Dot"}, noteTripletButton{"Tri"};
    // Below the note selector while the tempo makes the chosen note longer than the 8 s the
    // lines hold: the echo stays at 8 s.
    juce::Label noteLengthNote;
    LabelledKnob delayMs, epic, repeat;
    juce::TextButton freezeButton{"FREEZE"}, throwButton{"THROW"}, panicButton{"PANIC"};

    // SPACE / SAFETY / MIX
    LabelledKnob width, diffusion, lowGuard, damping, mix;

    // TAIL / OUTPUT
    LabelledKnob tail, duck;
    juce::Label outputGainCaption;
    ParameterSlider outputGainFader;

    // Shown by the standalone program while it has no audio device, saying where to choose one.
    juce::Label audioDeviceNotice;
    std::function<bool()> audioDeviceMissing;
    void refreshAudioDeviceNotice();

private:
    using Apvts = juce::AudioProcessorValueTreeState;
    std::vector<std::unique_ptr<PlainSliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<Apvts::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<Apvts::ComboBoxAttachment>> comboBoxAttachments;

    double displayBpm = 120.0;
    bool msModeShown = false;
    bool lastTempoSync = true;
    int lastNoteDivision = -1;
    bool updatingTempoControls = false;
    bool restoringHistory = false; // set while undo or redo runs
    int lastFeedbackEngine = -1;
    int timerTicks = 0;
    juce::Rectangle<int> inputMeterArea, outputMeterArea;
    MeterDisplay meters;

    // Knobs with the parameter each one is attached to, in attachment order.
    std::vector<std::pair<ParameterSlider*, const char*>> attachedSliders();
    std::vector<std::pair<LabelledKnob*, const char*>> captionedKnobs();
    void configurePresetBar();
    void configureKnobs();
    void configureSwitchesAndSelectors();
    void connectActions();
    void addChildren();
    void installValueTexts();
    void createAttachments();
    void connectPresetBar();
    void configureAccessibility();

public:
    // Every control in keyboard order, with its title or the parameter whose name is its title.
    struct AccessibleControl
    {
        juce::Component* component;
        const char* title;
        const char* parameterId;
    };
    std::vector<AccessibleControl> accessibleControls();

private:
    float readRaw (const char* parameterId) const;
    bool readTempoSync() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeltraneAudioProcessorEditor)
};
} // namespace veltrane
