#pragma once

#include "lv2/HostTransport.h"
#include "lv2/PortValues.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <memory>

namespace juce
{
class MessageThread;
}

namespace veltrane::lv2
{
// One LV2 instance: the processor, its ports and its state. JUCE's own message thread runs
// while any instance lives, as JUCE's timers and asynchronous updates need one; a window
// takes it over for the host's thread while open (lv2/Ui.cpp).
class PluginInstance
{
public:
    PluginInstance (double sampleRate, const LV2_URID_Map& map);
    ~PluginInstance();

    void connect (uint32_t port, void* data) noexcept;
    void activate();
    void deactivate();
    // Audio thread: the control ports are read once per call, so a host that splits its block
    // where a value changes has it take effect on that sample.
    void run (uint32_t frames) noexcept;

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    VeltraneAudioProcessor& getProcessor() noexcept { return *processor; }
    PortValues& getPortValues() noexcept { return portValues; }

private:
    // The longest piece handed to the processor at once; longer host blocks are cut.
    static constexpr int chunkFrames = 1024;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::SharedResourcePointer<juce::MessageThread> messageThread;
    std::unique_ptr<VeltraneAudioProcessor> processor;
    PortValues portValues;
    HostTransport transport;
    const double sampleRate;
    const LV2_URID stringType, stateKeyUrid;

    std::array<const float*, audioChannels> inputs{};
    std::array<float*, audioChannels> outputs{};
    const LV2_Atom_Sequence* transportEvents = nullptr;
    juce::AudioBuffer<float> spare; // stands in for outputs the host did not connect
    juce::AudioBuffer<float> view;
    juce::MidiBuffer midi;
};
} // namespace veltrane::lv2
