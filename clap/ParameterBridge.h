#pragma once

#include "clap/HostExtensions.h"
#include "clap/OutgoingEventQueue.h"
#include "clap/abi/ParamIndication.h"
#include "clap/abi/Params.h"
#include "engine/controls/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace veltrane
{
class PlainFloatParameter;
class VeltraneAudioProcessor;
} // namespace veltrane

namespace veltrane::clap
{
// The host's stable id for a parameter: a hash of its string id, so ids survive
// reordering and additions.
clap_abi::clap_id parameterIdFor (const juce::String& parameterId) noexcept;

// What hosts may do with a parameter: hidden when the engine never hears it, stepped unless
// continuous, modulatable when continuous and heard.
uint32_t paramFlagsFor (const engine::ParameterRow& row) noexcept;

// Connects the processor's parameters to the host: describes them, applies the host's
// values lock-free on the audio thread, and reports edits made on the plug-in side
// (editor, presets) to the host as gesture-begin, value and gesture-end events.
class ParameterBridge : private juce::AudioProcessorListener
{
public:
    ParameterBridge (VeltraneAudioProcessor& processor, const HostExtensions& host);
    ~ParameterBridge() override;

    // Main thread.
    uint32_t count() const noexcept { return (uint32_t)entries.size(); }
    bool getInfo (uint32_t index, clap_abi::clap_param_info& info) const;
    bool getValue (clap_abi::clap_id id, double& plainValue) const noexcept;
    bool valueToText (clap_abi::clap_id id, double plainValue, char* text, uint32_t capacity) const;
    bool textToValue (clap_abi::clap_id id, const char* text, double& plainValue) const;

    // Audio thread (or main thread when not active). Stores the value where the audio
    // callback reads it; the editor and the parameter tree follow in syncHostValues.
    void applyHostValue (const clap_abi::clap_event_param_value& event) noexcept;
    // Audio thread (or main thread when not active): a host's modulation of a parameter, in
    // plain units on top of its value. Modulation aimed at one voice (a note id, port, channel
    // or key) is ignored: the effect has no voices.
    void applyHostModulation (const clap_abi::clap_event_param_mod& event) noexcept;
    // Hands queued plug-in edits to the host; stops early when the host's list is full.
    void sendEditsToHost (const clap_abi::clap_output_events* out) noexcept;

    // Main thread: what the host shows of a parameter (a mapped hardware control's colour, the
    // state of its automation), kept for the editor to draw. Calls from other threads are ignored.
    void setHostMapping (clap_abi::clap_id id, bool mapped, const clap_abi::clap_color* colour);
    void setHostAutomation (clap_abi::clap_id id, uint32_t state, const clap_abi::clap_color* colour);

    // Main thread: tells the editor and the parameter tree about values the host set,
    // without reporting them back to the host as edits.
    void syncHostValues();
    bool hasUnsentEdits() const noexcept { return !outgoing.empty(); }

    // Main thread: changes made while this lives are the host's or the saved state's,
    // not the user's, and are not reported.
    class ScopedHostChange
    {
    public:
        explicit ScopedHostChange (ParameterBridge& b) : bridge (b), previous (b.hostIsChanging)
        {
            bridge.hostIsChanging = true;
        }
        ~ScopedHostChange() { bridge.hostIsChanging = previous; }

    private:
        ParameterBridge& bridge;
        bool previous;
    };

private:
    struct Entry
    {
        clap_abi::clap_id id;
        juce::RangedAudioParameter* parameter;
        PlainFloatParameter* exact;     // the same parameter when it holds its plain value, else null
        std::atomic<float>* plainValue; // what the audio callback reads
    };

    int indexOf (clap_abi::clap_id id) const noexcept;
    const Entry* find (clap_abi::clap_id id) const noexcept;
    void enqueue (OutgoingEvent::Kind kind, int index);
    bool acceptsPluginEdits() const noexcept;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    VeltraneAudioProcessor& processor;
    const HostExtensions& host;
    std::vector<Entry> entries;                          // in layout order
    std::vector<std::pair<clap_abi::clap_id, int>> byId; // sorted for lookup on the audio thread
    std::unique_ptr<std::atomic<bool>[]> setByHost;
    std::vector<bool> gestureOpen; // main thread
    bool hostIsChanging = false;   // main thread
    OutgoingEventQueue outgoing;
};
} // namespace veltrane::clap
