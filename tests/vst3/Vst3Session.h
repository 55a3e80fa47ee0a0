#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace vst3_test
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;

// The build's bundle, or the one named by the environment variable VELTRANE_VST3_PATH.
juce::String bundlePath();

// What the VST3 bundle declares, scanned as a host's plug-in scanner sees it:
// every class the module offers.
juce::OwnedArray<juce::PluginDescription> scanVeltrane();

// A new instance of the plug-in from the built bundle, through JUCE's own VST3 hosting,
// prepared for stereo at sampleRate and blockSize.
std::unique_ptr<juce::AudioPluginInstance> loadVeltrane();

juce::AudioProcessorParameter& parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name);

// Sets a parameter from the text a user would type, through the plug-in's own text parser.
void setFromText (juce::AudioProcessorParameter& parameter, const juce::String& text);

// A host's transport, playing at a fixed tempo.
struct PlayingTransport final : juce::AudioPlayHead
{
    double bpm = 120.0;
    juce::Optional<PositionInfo> getPosition() const override;
};

// Runs input through the plug-in in blocks of framesPerBlock; beforeBlock(index) runs before
// each block, where a host would apply its automation.
juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                 const std::function<void (int)>& beforeBlock = {}, int framesPerBlock = blockSize);

juce::AudioBuffer<float> impulse (int length, int at = 0);
juce::AudioBuffer<float> noise (int length, int burstLength);

// The plug-in's own state (what it saves for a CLAP host as well) wrapped as JUCE's VST3 host
// keeps a component's state, so it can be given to a hosted instance.
juce::MemoryBlock asHostedComponentState (const juce::MemoryBlock& pluginState);
} // namespace vst3_test
