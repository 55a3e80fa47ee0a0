#pragma once

#include "clap/BlockRenderer.h"
#include "clap/EditorHost.h"
#include "clap/HostEventLoop.h"
#include "clap/HostExtensions.h"
#include "clap/HostPlayHead.h"
#include "clap/ParameterBridge.h"
#include "clap/abi/AudioPorts.h"
#include "clap/abi/Process.h"
#include "clap/abi/Stream.h"

#include <atomic>
#include <memory>

namespace veltrane
{
class VeltraneAudioProcessor;
} // namespace veltrane

namespace veltrane::clap
{
// One plug-in instance as the host sees it: the processor, its parameters, its audio
// callback and its editor, behind the calls of the CLAP plug-in interface. Threads as
// the interface prescribes: lifecycle, state, parameters' texts and the window on the
// main thread, process on the audio thread.
class PluginInstance
{
public:
    explicit PluginInstance (const clap_abi::clap_host& host);
    ~PluginInstance();

    static PluginInstance* from (const clap_abi::clap_plugin* plugin) noexcept;
    const clap_abi::clap_plugin* clapPlugin() const noexcept { return &plugin; }
    VeltraneAudioProcessor* getProcessor() const noexcept { return processor.get(); }

    bool init();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing() noexcept;
    void stopProcessing() noexcept;
    void reset() noexcept;
    int32_t process (const clap_abi::clap_process* process) noexcept;
    const void* getExtension (const char* id) const noexcept;
    void onMainThread();

    uint32_t audioPortCount (bool isInput) const;
    bool audioPortInfo (uint32_t index, bool isInput, clap_abi::clap_audio_port_info& info) const;
    uint32_t portsConfigCount() const noexcept;
    bool portsConfig (uint32_t index, clap_abi::clap_audio_ports_config& config) const;
    bool selectPortsConfig (clap_abi::clap_id id);

    ParameterBridge& parameters() noexcept { return *parameterBridge; }
    void flushParameters (const clap_abi::clap_input_events* in, const clap_abi::clap_output_events* out) noexcept;

    bool saveState (const clap_abi::clap_ostream& stream);
    bool loadState (const clap_abi::clap_istream& stream);

    // Loads a preset the host found through preset discovery, as the editor's LOAD would;
    // the host hears of success or failure through its preset-load extension.
    bool loadPreset (uint32_t locationKind, const char* location, const char* loadKey);

    uint32_t latencySamples() const;
    uint32_t tailSamples() const;

    bool guiApiSupported (const char* api, bool isFloating) const;
    bool createGui (const char* api, bool isFloating);
    void destroyGui();
    EditorHost* gui() noexcept { return editor.get(); }

    void onTimer (clap_abi::clap_id timerId);
    void onFd (int fd, uint32_t flags);

private:
    void dispatchMessagesWithoutEditor();
    void requestSyncOfHostValues() noexcept;

    clap_abi::clap_plugin plugin;
    const clap_abi::clap_host& clapHost;
    HostExtensions host;
    std::unique_ptr<HostEventLoop> eventLoop;
    HostPlayHead playHead;
    std::unique_ptr<VeltraneAudioProcessor> processor;
    std::unique_ptr<ParameterBridge> parameterBridge;
    std::unique_ptr<BlockRenderer> renderer;
    std::unique_ptr<EditorHost> editor;

    double currentSampleRate = 0.0;
    bool active = false;
    std::atomic<bool> syncRequested{false};
};
} // namespace veltrane::clap
