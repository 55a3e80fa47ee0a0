// Runs the processor as one LV2 instance. The constructor builds the processor, makes the host
// transport its play head and sets its rate. connect files each host buffer by port index, and
// activate prepares the processor. run applies the control ports, reads the transport, copies
// input into output and hands the processor slices of at most chunkFrames. save and restore keep
// the processor's state as one base64 string property, and restore leaves the ports' next values
// to be adopted rather than applied.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1 // JUCE's message thread needs its X11 declarations

#include "lv2/PluginInstance.h"

#include "processor/VeltraneAudioProcessor.h"

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <lv2/atom/atom.h>

#include <algorithm>

namespace veltrane::lv2
{
namespace
{
// Returns empty when the created processor is not a VeltraneAudioProcessor; the unique_ptr then
// deletes it.
std::unique_ptr<VeltraneAudioProcessor> createProcessor()
{
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    auto* veltrane = dynamic_cast<VeltraneAudioProcessor*> (created.get());
    if (veltrane == nullptr)
        return {};
    // Released only after the cast succeeds, so the object has exactly one owner and is not
    // deleted twice.
    created.release();
    return std::unique_ptr<VeltraneAudioProcessor> (veltrane);
}
} // namespace

// Members start in their declared order: the JUCE initialiser and message thread exist before the
// processor is created, and the processor exists before portValues takes a reference to it.
PluginInstance::PluginInstance (double rate, const LV2_URID_Map& map)
    : processor (createProcessor()), portValues (*processor), transport (map), sampleRate (rate),
      stringType (map.map (map.handle, LV2_ATOM__String)), stateKeyUrid (map.map (map.handle, stateKey))
{
    processor->setPlayHead (&transport);
    processor->setRateAndBufferSizeDetails (sampleRate, chunkFrames);
}

// Cleared in the body, before members are destroyed in reverse order: transport goes before
// processor, which would otherwise keep a dangling play head.
PluginInstance::~PluginInstance() { processor->setPlayHead (nullptr); }

void PluginInstance::connect (uint32_t port, void* data) noexcept
{
    // With two channels, ports 0–1 are inputs, 2–3 outputs, 4 up to transportPort−1 controls, then
    // the transport atom port; higher indices are ignored.
    if (port < firstAudioOutput)
        inputs[port - firstAudioInput] = static_cast<const float*> (data);
    else if (port < firstControlPort)
        outputs[port - firstAudioOutput] = static_cast<float*> (data);
    else if (port < transportPort)
        portValues.connect (port - firstControlPort, static_cast<const float*> (data));
    else if (port == transportPort)
        transportEvents = static_cast<const LV2_Atom_Sequence*> (data);
}

void PluginInstance::activate()
{
    // Values the host set before activating are in force from the first sample, not ramped to.
    portValues.applyChanges();
    // channels × chunkFrames, so any slice of an unconnected output fits without allocating in
    // run.
    spare.setSize ((int)audioChannels, chunkFrames);
    processor->setRateAndBufferSizeDetails (sampleRate, chunkFrames);
    processor->prepareToPlay (sampleRate, chunkFrames);
}

void PluginInstance::deactivate() { processor->releaseResources(); }

void PluginInstance::run (uint32_t frames) noexcept
{
    portValues.applyChanges();
    transport.read (transportEvents);

    // The processor works in place on the output, starting from a copy of the input.
    std::array<float*, audioChannels> channels{};
    // A missing input gives silence; when the host passes the same buffer for input and output,
    // nothing needs copying.
    for (uint32_t ch = 0; ch < audioChannels; ++ch)
    {
        channels[ch] = outputs[ch];
        if (outputs[ch] == nullptr)
            continue;
        if (inputs[ch] == nullptr)
            std::fill_n (outputs[ch], frames, 0.0f);
        else if (inputs[ch] != outputs[ch])
            std::copy_n (inputs[ch], frames, outputs[ch]);
    }
    // A 2500-frame block becomes slices of 1024, 1024 and 452 frames.
    for (uint32_t start = 0; start < frames;)
    {
        const auto length = std::min<uint32_t> (frames - start, chunkFrames);
        std::array<float*, audioChannels> segment{};
        for (uint32_t ch = 0; ch < audioChannels; ++ch)
        {
            // An unconnected output processes the zeroed spare buffer, so the processor always
            // sees every channel and its result is discarded.
            segment[ch] = channels[ch] != nullptr ? channels[ch] + start : spare.getWritePointer ((int)ch);
            if (channels[ch] == nullptr)
                std::fill_n (segment[ch], length, 0.0f);
        }
        // The view only points at existing memory; nothing is copied or allocated.
        view.setDataToReferTo (segment.data(), (int)audioChannels, 0, (int)length);
        processor->processBlock (view, midi);
        start += length;
    }
}

LV2_State_Status PluginInstance::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    // A value the host set since the last block is part of what it saves.
    portValues.applyChanges();
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    const auto text = block.toBase64Encoding();
    // The stored size counts the terminating zero, hence the +1.
    return store (handle, stateKeyUrid, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, stringType,
                  LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status PluginInstance::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const auto* data = retrieve (handle, stateKeyUrid, &size, &type, &flags);
    if (data == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;
    if (type != stringType)
        return LV2_STATE_ERR_BAD_TYPE;
    juce::MemoryBlock block;
    // The string's size counts its terminating zero.
    const auto* text = static_cast<const char*> (data);
    // strnlen stops at size, so a string without its terminator is not read past its end.
    if (!block.fromBase64Encoding (juce::String::fromUTF8 (text, (int)strnlen (text, size))))
        return LV2_STATE_ERR_UNKNOWN;
    processor->setStateInformation (block.getData(), (int)block.getSize());
    // Without this, the next block would overwrite the restored values with whatever the ports
    // hold.
    portValues.keepRestoredValues();
    return LV2_STATE_SUCCESS;
}
} // namespace veltrane::lv2
