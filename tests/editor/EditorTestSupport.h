#pragma once

#include "editor/VeltraneAudioProcessorEditor.h"
#include "processor/PlainFloatParameter.h"
#include "processor/VeltraneAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace veltrane::test
{
// A play head that reports a chosen tempo, or none.
class TempoPlayHead : public juce::AudioPlayHead
{
public:
    std::optional<double> bpm;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        return info;
    }
};

// A processor with an open editor, on the test thread as message thread.
class EditorTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    TempoPlayHead playHead;
    VeltraneAudioProcessor processor;
    std::unique_ptr<VeltraneAudioProcessorEditor> editor;

    void SetUp() override
    {
        processor.setPlayHead (&playHead);
        openEditor();
    }

    void TearDown() override { editor.reset(); }

    void openEditor()
    {
        editor.reset();
        editor = std::make_unique<VeltraneAudioProcessorEditor> (processor);
    }

    // The host reports a tempo (or none) for one audio block; the editor sees what that block
    // published.
    void reportTempo (std::optional<double> bpm)
    {
        playHead.bpm = bpm;
        processor.prepareToPlay (48000.0, 16);
        juce::AudioBuffer<float> block (2, 16);
        block.clear();
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
    }

    float plain (const char* id) { return veltrane::plainValueSource (processor.parameters, id)->load(); }
    void set (const char* id, float value) { processor.setParameterValue (id, value); }

    // What a mouse click does: flip a toggling button's state (which its attachment follows),
    // then run its click callback.
    static void click (juce::Button& button)
    {
        if (button.getClickingTogglesState())
            button.setToggleState (!button.getToggleState(), juce::sendNotificationSync);
        if (button.onClick)
            button.onClick();
    }

    static void choose (juce::ComboBox& box, int itemId) { box.setSelectedId (itemId, juce::sendNotificationSync); }

    // Runs the timer until its slow refresh (every 15th tick) has happened once more.
    void runSlowRefresh()
    {
        for (int i = 0; i < 15; ++i)
            editor->timerCallback();
    }
};
} // namespace veltrane::test
