/*
 * Helpers shared by the VST3 tests. They find the built bundle, load its single plug-in already
 * prepared at the suite's sample rate and block size, and look parameters up by name. They also
 * drive rendering block by block and build test signals and host-style state. loadVeltrane goes
 * through scanVeltrane, which goes through bundlePath, so every test loads the same module.
 */
#include "Vst3Session.h"

#include <gtest/gtest.h>

namespace vst3_test
{
juce::String bundlePath()
{
    // The environment variable, when set, overrides the path compiled in as VELTRANE_VST3_PATH.
    auto path = juce::SystemStats::getEnvironmentVariable ("VELTRANE_VST3_PATH", VELTRANE_VST3_PATH);
#ifdef _WIN32
    path = path.replaceCharacter ('/', '\\');
#endif
    // The Windows build names the module relative to the folder its tests run in.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path).getFullPathName();
}

juce::OwnedArray<juce::PluginDescription> scanVeltrane()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath());
    return found;
}

std::unique_ptr<juce::AudioPluginInstance> loadVeltrane()
{
    auto found = scanVeltrane();
    // When the bundle offers no plug-in or several, the failure is recorded and an empty pointer
    // returned, so the caller's ASSERT_NE stops the test.
    if (found.size() != 1)
    {
        ADD_FAILURE() << "the bundle at " << bundlePath() << " offers " << found.size() << " plug-ins";
        return {};
    }
    juce::VST3PluginFormat format;
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    if (plugin == nullptr)
    {
        ADD_FAILURE() << "could not create the plug-in: " << error;
        return {};
    }
    // Two inputs and two outputs, then prepared, so a test can render at once without its own
    // setup.
    plugin->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);
    return plugin;
}

juce::AudioProcessorParameter& parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (128) == name)
            return *parameter;
    // Throws rather than returning null because callers bind the result to a reference.
    throw std::runtime_error ("no parameter named " + name.toStdString());
}

void setFromText (juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    // getValueForText turns the text, such as "250 ms", into the parameter's normalised value,
    // which is then set as an automation change would be.
    parameter.setValueNotifyingHost (parameter.getValueForText (text));
}

juce::Optional<juce::AudioPlayHead::PositionInfo> PlayingTransport::getPosition() const
{
    PositionInfo position;
    position.setBpm (bpm);
    position.setIsPlaying (true);
    position.setTimeSignature (TimeSignature{4, 4});
    return position;
}

juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                 const std::function<void (int)>& beforeBlock, int framesPerBlock)
{
    juce::AudioBuffer<float> output (2, input.getNumSamples());
    juce::AudioBuffer<float> block (2, framesPerBlock);
    juce::MidiBuffer midi;
    // With 250 input samples and 100 frames per block, blocks of 100, 100 and 50 run, and
    // beforeBlock sees indices 0, 1 and 2.
    for (int start = 0, index = 0; start < input.getNumSamples(); start += framesPerBlock, ++index)
    {
        const int length = std::min (framesPerBlock, input.getNumSamples() - start);
        if (beforeBlock)
            beforeBlock (index);
        block.setSize (2, length, false, false, true);
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, input, channel, start, length);
        // The plug-in processes in place, so the block then holds the output.
        plugin.processBlock (block, midi);
        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }
    return output;
}

juce::AudioBuffer<float> impulse (int length, int at)
{
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    buffer.setSample (0, at, 1.0f);
    buffer.setSample (1, at, 1.0f);
    return buffer;
}

juce::AudioBuffer<float> noise (int length, int burstLength)
{
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    // A fixed seed gives every call the same burst, so two renders compare sample for sample;
    // values lie in [-0.8, 0.8).
    juce::Random random (20261213);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < std::min (length, burstLength); ++i)
            buffer.setSample (channel, i, random.nextFloat() * 1.6f - 0.8f);
    return buffer;
}

juce::MemoryBlock asHostedComponentState (const juce::MemoryBlock& pluginState)
{
    // Puts the plug-in's state, as base64 text, in the XML shape that JUCE's VST3 hosting reads
    // back in setStateInformation.
    juce::XmlElement hosted ("VST3PluginState");
    hosted.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (hosted, wrapped);
    return wrapped;
}
} // namespace vst3_test
