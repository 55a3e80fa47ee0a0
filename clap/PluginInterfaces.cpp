/*
 * Builds the C function tables the host calls: one lifecycle table for the plug-in and one static
 * table for each extension. Every entry is a lambda that turns the host's clap_plugin pointer back
 * into its PluginInstance through PluginInstance::from. It checks the host's out-pointers for null
 * and then forwards to the matching PluginInstance, ParameterBridge or EditorHost method through
 * the on helper. The extension tables hold no state, so every instance shares them, and
 * extensionInterface maps an extension id string to one of them.
 */
#include "clap/PluginInterfaces.h"

#include "clap/ContextMenu.h"
#include "clap/Descriptor.h"
#include "clap/NativeWindow.h"
#include "clap/PluginInstance.h"
#include "clap/RemoteControlPages.h"
#include "clap/abi/ParamIndication.h"
#include "clap/abi/PresetLoad.h"
#include "clap/abi/RemoteControls.h"
#include "clap/abi/Render.h"
#include "clap/abi/StateContext.h"
#include "processor/VeltraneAudioProcessor.h"

#include <cstring>

namespace veltrane::clap
{
using namespace clap_abi;

namespace
{
// Runs a call on the instance behind `plugin`, or answers `fallback` when there is none
// or when the call throws: nothing may unwind into the host.
template <typename Result, typename Call> Result on (const clap_plugin* plugin, Result fallback, Call&& call) noexcept
{
    // A null instance, whatever makes from return one, ends the call with fallback, so every call
    // lambda may assume a live PluginInstance.
    auto* instance = PluginInstance::from (plugin);
    if (instance == nullptr)
        return fallback;
    // The catch-all is what lets this wrapper be noexcept: any exception from the member becomes
    // fallback (false, 0, nullptr or processError) and does not terminate the host.
    try
    {
        return call (*instance);
    }
    catch (...)
    {
        return fallback;
    }
}

// This overload is for calls with no result. It wraps call in a lambda that returns a dummy 0, so
// the same null check and catch-all apply, and then drops that 0.
template <typename Call> void on (const clap_plugin* plugin, Call&& call) noexcept
{
    on (plugin, 0,
        [&] (PluginInstance& instance)
        {
            call (instance);
            return 0;
        });
}

// Out-pointers are tested before on runs, and && short-circuits, so a null info answers false
// without the instance ever being reached.
const clap_plugin_audio_ports audioPorts{
    [] (const clap_plugin* p, bool isInput)
    { return on (p, 0u, [=] (auto& i) { return i.audioPortCount (isInput); }); },
    [] (const clap_plugin* p, uint32_t index, bool isInput, clap_audio_port_info* info)
    { return info != nullptr && on (p, false, [=] (auto& i) { return i.audioPortInfo (index, isInput, *info); }); },
};

const clap_plugin_audio_ports_config audioPortsConfig{
    [] (const clap_plugin* p) { return on (p, 0u, [] (auto& i) { return i.portsConfigCount(); }); },
    [] (const clap_plugin* p, uint32_t index, clap_audio_ports_config* config)
    { return config != nullptr && on (p, false, [=] (auto& i) { return i.portsConfig (index, *config); }); },
    [] (const clap_plugin* p, clap_id id) { return on (p, false, [=] (auto& i) { return i.selectPortsConfig (id); }); },
};

// Each entry forwards to the instance's ParameterBridge. Only the double out-pointers are tested
// here; text and capacity pass through as given, and flush uses the void overload, so an exception
// there is dropped.
const clap_plugin_params params{
    [] (const clap_plugin* p) { return on (p, 0u, [] (auto& i) { return i.parameters().count(); }); },
    [] (const clap_plugin* p, uint32_t index, clap_param_info* info)
    { return info != nullptr && on (p, false, [=] (auto& i) { return i.parameters().getInfo (index, *info); }); },
    [] (const clap_plugin* p, clap_id id, double* value)
    { return value != nullptr && on (p, false, [=] (auto& i) { return i.parameters().getValue (id, *value); }); },
    [] (const clap_plugin* p, clap_id id, double value, char* text, uint32_t capacity)
    { return on (p, false, [=] (auto& i) { return i.parameters().valueToText (id, value, text, capacity); }); },
    [] (const clap_plugin* p, clap_id id, const char* text, double* value) {
        return value != nullptr &&
               on (p, false, [=] (auto& i) { return i.parameters().textToValue (id, text, *value); });
    },
    [] (const clap_plugin* p, const clap_input_events* in, const clap_output_events* out)
    { on (p, [=] (auto& i) { i.flushParameters (in, out); }); },
};

// A null stream answers false; otherwise the result of saveState or loadState reaches the host
// unchanged.
const clap_plugin_state state{
    [] (const clap_plugin* p, const clap_ostream* stream)
    { return stream != nullptr && on (p, false, [=] (auto& i) { return i.saveState (*stream); }); },
    [] (const clap_plugin* p, const clap_istream* stream)
    { return stream != nullptr && on (p, false, [=] (auto& i) { return i.loadState (*stream); }); },
};

// The state is the same whatever the host keeps it for, and is safe to use as a preset.
bool isStateContext (uint32_t context) noexcept
{
    // Any other context number answers false without the stream being touched.
    return context == stateContextForDuplicate || context == stateContextForPreset || context == stateContextForProject;
}

// Once the context is one of the three accepted kinds, both entries run the same saveState and
// loadState as the plain state table.
const clap_plugin_state_context stateContext{
    [] (const clap_plugin* p, const clap_ostream* stream, uint32_t context)
    {
        return stream != nullptr && isStateContext (context) &&
               on (p, false, [=] (auto& i) { return i.saveState (*stream); });
    },
    [] (const clap_plugin* p, const clap_istream* stream, uint32_t context)
    {
        return stream != nullptr && isStateContext (context) &&
               on (p, false, [=] (auto& i) { return i.loadState (*stream); });
    },
};

// The engine renders the same samples at any speed, so offline rendering changes nothing.
const clap_plugin_render render{
    [] (const clap_plugin*) { return false; },
    [] (const clap_plugin*, clap_plugin_render_mode mode) { return mode == renderRealtime || mode == renderOffline; },
};

// The pages come from free functions, not from the instance, but on is still used so that an
// unknown plug-in pointer answers 0 or false and exceptions stay inside.
const clap_plugin_remote_controls remoteControls{
    [] (const clap_plugin* p) { return on (p, 0u, [] (auto&) { return remoteControlPageCount(); }); },
    [] (const clap_plugin* p, uint32_t index, clap_remote_controls_page* page)
    { return page != nullptr && on (p, false, [=] (auto&) { return getRemoteControlPage (index, *page); }); },
};

// The location kind, location and load key reach loadPreset untouched; none of them is checked
// here.
const clap_plugin_preset_load presetLoad{
    [] (const clap_plugin* p, uint32_t kind, const char* location, const char* loadKey)
    { return on (p, false, [=] (auto& i) { return i.loadPreset (kind, location, loadKey); }); },
};

// Both entries hand the processor, not the instance, to the menu helpers. A null builder answers
// false, while target is passed on as given.
const clap_plugin_context_menu contextMenu{
    [] (const clap_plugin* p, const clap_context_menu_target* target, const clap_context_menu_builder* builder)
    {
        return builder != nullptr &&
               on (p, false, [=] (auto& i) { return populateContextMenu (*i.getProcessor(), target, *builder); });
    },
    [] (const clap_plugin* p, const clap_context_menu_target* target, clap_id action)
    { return on (p, false, [=] (auto& i) { return performContextMenuAction (*i.getProcessor(), target, action); }); },
};

// Answers 0 samples when there is no instance or the call throws; the tail entry below works the
// same way.
const clap_plugin_latency latency{
    [] (const clap_plugin* p) { return on (p, 0u, [] (auto& i) { return i.latencySamples(); }); },
};

const clap_plugin_tail tail{
    [] (const clap_plugin* p) { return on (p, 0u, [] (auto& i) { return i.tailSamples(); }); },
};

// Timer and fd callbacks return nothing to the host, so they use the void overload and any
// exception is dropped.
const clap_plugin_timer_support timerSupport{
    [] (const clap_plugin* p, clap_id id) { on (p, [=] (auto& i) { i.onTimer (id); }); },
};

#ifndef _WIN32
// This table is built only off Windows, matching the guarded fd entry in extensionInterface's
// table.
const clap_plugin_posix_fd_support fdSupport{
    [] (const clap_plugin* p, int fd, uint32_t flags) { on (p, [=] (auto& i) { i.onFd (fd, flags); }); },
};
#endif

// This adds a second layer on top of on: when the instance exists but gui() returns null, the call
// answers fallback and no null EditorHost is dereferenced.
template <typename Result, typename Call> Result onGui (const clap_plugin* p, Result fallback, Call&& call) noexcept
{
    return on (p, fallback, [&] (PluginInstance& i) { return i.gui() != nullptr ? call (*i.gui()) : fallback; });
}

const clap_plugin_gui gui{
    [] (const clap_plugin* p, const char* api, bool isFloating)
    { return on (p, false, [=] (auto& i) { return i.guiApiSupported (api, isFloating); }); },
    [] (const clap_plugin* p, const char** api, bool* isFloating)
    {
        // Reports the native embedded API as preferred, but only after the instance confirms it
        // supports that API. A null out-pointer or an unsupported API answers false and writes
        // nothing.
        if (api == nullptr || isFloating == nullptr ||
            !on (p, false, [] (auto& i) { return i.guiApiSupported (nativeWindowApi(), false); }))
            return false;
        *api = nativeWindowApi();
        *isFloating = false;
        return true;
    },
    [] (const clap_plugin* p, const char* api, bool isFloating)
    { return on (p, false, [=] (auto& i) { return i.createGui (api, isFloating); }); },
    [] (const clap_plugin* p) { on (p, [] (auto& i) { i.destroyGui(); }); },
    [] (const clap_plugin* p, double scale) { return onGui (p, false, [=] (auto& g) { return g.setScale (scale); }); },
    [] (const clap_plugin* p, uint32_t* width, uint32_t* height)
    {
        return width != nullptr && height != nullptr &&
               onGui (p, false, [=] (auto& g) { return g.getSize (*width, *height); });
    },
    [] (const clap_plugin* p) { return onGui (p, false, [] (auto& g) { return g.canResize(); }); },
    [] (const clap_plugin* p, clap_gui_resize_hints* hints)
    { return hints != nullptr && onGui (p, false, [=] (auto& g) { return g.getResizeHints (*hints); }); },
    [] (const clap_plugin* p, uint32_t* width, uint32_t* height)
    {
        return width != nullptr && height != nullptr &&
               onGui (p, false, [=] (auto& g) { return g.adjustSize (*width, *height); });
    },
    [] (const clap_plugin* p, uint32_t width, uint32_t height)
    { return onGui (p, false, [=] (auto& g) { return g.setSize (width, height); }); },
    [] (const clap_plugin* p, const clap_window* window)
    {
        // A window of any API other than nativeWindowApi is rejected before the editor is touched,
        // so nativeParentHandle is only ever given native windows.
        if (window == nullptr || window->api == nullptr || std::strcmp (window->api, nativeWindowApi()) != 0)
            return false;
        return onGui (p, false, [=] (auto& g) { return g.setParent (nativeParentHandle (*window)); });
    },
    // Only floating windows have a transient parent, and the editor is always embedded.
    [] (const clap_plugin*, const clap_window*) { return false; },
    [] (const clap_plugin*, const char*) {},
    [] (const clap_plugin* p) { return onGui (p, false, [] (auto& g) { return g.setVisible (true); }); },
    [] (const clap_plugin* p) { return onGui (p, false, [] (auto& g) { return g.setVisible (false); }); },
};
// Mapping and automation indications go straight to ParameterBridge; set_mapping's label and
// description strings are ignored.
const clap_plugin_param_indication paramIndication{
    [] (const clap_plugin* p, clap_id id, bool mapped, const clap_color* colour, const char*, const char*)
    { on (p, [=] (auto& i) { i.parameters().setHostMapping (id, mapped, colour); }); },
    [] (const clap_plugin* p, clap_id id, uint32_t state, const clap_color* colour)
    { on (p, [=] (auto& i) { i.parameters().setHostAutomation (id, state, colour); }); },
};
} // namespace

// Returns the lifecycle table by value, with desc pointing at the shared descriptor. plugin_data
// stays zeroed here, and each entry finds its instance through PluginInstance::from.
clap_plugin pluginInterface() noexcept
{
    clap_plugin plugin{};
    plugin.desc = &pluginDescriptor();
    plugin.init = [] (const clap_plugin* p) { return on (p, false, [] (auto& i) { return i.init(); }); };
    // Deletes the instance behind p, so no call on p may follow this one. If from yields null,
    // delete does nothing.
    plugin.destroy = [] (const clap_plugin* p) { delete PluginInstance::from (p); };
    plugin.activate = [] (const clap_plugin* p, double rate, uint32_t minFrames, uint32_t maxFrames)
    { return on (p, false, [=] (auto& i) { return i.activate (rate, minFrames, maxFrames); }); };
    plugin.deactivate = [] (const clap_plugin* p) { on (p, [] (auto& i) { i.deactivate(); }); };
    plugin.start_processing = [] (const clap_plugin* p)
    { return on (p, false, [] (auto& i) { return i.startProcessing(); }); };
    plugin.stop_processing = [] (const clap_plugin* p) { on (p, [] (auto& i) { i.stopProcessing(); }); };
    plugin.reset = [] (const clap_plugin* p) { on (p, [] (auto& i) { i.reset(); }); };
    // A missing instance or an exception answers processError, cast to the int32_t that the table
    // expects.
    plugin.process = [] (const clap_plugin* p, const clap_process* process)
    { return on (p, (int32_t)processError, [=] (auto& i) { return i.process (process); }); };
    // The instance is asked for the extension, so a missing instance answers nullptr.
    plugin.get_extension = [] (const clap_plugin* p, const char* id)
    { return on (p, (const void*)nullptr, [=] (auto& i) { return i.getExtension (id); }); };
    plugin.on_main_thread = [] (const clap_plugin* p) { on (p, [] (auto& i) { i.onMainThread(); }); };
    return plugin;
}

// A linear search over a table built on each call. The compat ids lead to the same structs as the
// final ids, so hosts using either spelling get one implementation.
const void* extensionInterface (const char* id) noexcept
{
    const std::pair<const char*, const void*> table[] = {
        {extAudioPorts, &audioPorts},
        {extAudioPortsConfig, &audioPortsConfig},
        {extParams, &params},
        {extState, &state},
        {extStateContext, &stateContext},
        {extRender, &render},
        {extRemoteControls, &remoteControls},
        {extRemoteControlsCompat, &remoteControls},
        {extPresetLoad, &presetLoad},
        {extPresetLoadCompat, &presetLoad},
        {extContextMenu, &contextMenu},
        {extContextMenuCompat, &contextMenu},
        {extParamIndication, &paramIndication},
        {extParamIndicationCompat, &paramIndication},
        {extLatency, &latency},
        {extTail, &tail},
        {extGui, &gui},
        {extTimerSupport, &timerSupport},
#ifndef _WIN32 // JUCE's Win32 message loop runs inside the host's, with no file descriptors
        {extPosixFdSupport, &fdSupport},
#endif
    };
    // A null id answers nullptr before strcmp could read it.
    if (id == nullptr)
        return nullptr;
    for (const auto& [name, interface] : table)
        if (std::strcmp (name, id) == 0)
            return interface;
    return nullptr;
}
} // namespace veltrane::clap
