/*
 * Implements a CLAP host for tests. It creates, initialises, activates, processes and destroys one
 * plug-in instance at a time. getExtension serves static host-extension tables that reach the
 * owning TestHost through host_data and record what the plug-in asks for: timers, file
 * descriptors, resize requests, preset loads and menu items. Calls made on the wrong thread are
 * collected in threadViolations. The order is create, then activate, then process, saveState,
 * loadState or runMainLoop; destroy deactivates first.
 */
#include "TestHost.h"

#include "NativeEvents.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace clap_test
{
using namespace clap_abi;

namespace
{
// Set only while run() is active, so a process call made on the main OS thread still counts as the
// audio thread.
thread_local bool onAudioThread = false;

std::string orNull (const char* text) { return text != nullptr ? text : "(null)"; }
} // namespace

// Scope guard: the flag is true from construction until destruction.
TestHost::AudioThreadScope::AudioThreadScope() { onAudioThread = true; }
TestHost::AudioThreadScope::~AudioThreadScope() { onAudioThread = false; }

// The thread that constructs the host is taken as its main thread.
TestHost::TestHost (const clap_plugin_factory& f, HostFeatures hostFeatures)
    : factory (f), features (hostFeatures), mainThread (std::this_thread::get_id())
{
    host.clap_version = {1, 2, 0};
    host.host_data = this;
    host.name = "Veltrane test host";
    host.vendor = "Veltrane developers";
    host.url = "";
    host.version = "1.0";
    host.get_extension = getExtension;
    host.request_restart = [] (const clap_host*) {};
    host.request_process = [] (const clap_host*) {};
    // Only sets the flag; runMainLoop later calls on_main_thread. The exchange there shows the
    // flag is atomic, so any thread may set it.
    host.request_callback = [] (const clap_host* h) { from (h).callbackRequested = true; };
}

TestHost::~TestHost() { destroy(); }

TestHost& TestHost::from (const clap_host* h) { return *static_cast<TestHost*> (h->host_data); }

// Records a violation when called off the main thread or inside run(). The lock guards against
// plug-in threads calling at the same time.
void TestHost::onMainThreadOnly (const char* call)
{
    if (std::this_thread::get_id() != mainThread || onAudioThread)
    {
        const std::lock_guard lock (violationsLock);
        threadViolations.push_back (call);
    }
}

// Any thread is allowed except inside run().
void TestHost::notOnAudioThread (const char* call)
{
    if (onAudioThread)
    {
        const std::lock_guard lock (violationsLock);
        threadViolations.push_back (call);
    }
}

// The tables are function statics shared by every TestHost; each callback finds its own host
// through from(h). Extensions turned off in HostFeatures return nullptr, so the plug-in sees a
// host without them.
const void* TestHost::getExtension (const clap_host* h, const char* id)
{
    auto& self = from (h);
    static const clap_host_params params{
        [] (const clap_host* h, uint32_t flags)
        {
            from (h).onMainThreadOnly ("params.rescan");
            // Only rescans that include the values bit are counted.
            if ((flags & paramRescanValues) != 0)
                ++from (h).rescanValuesCalls;
        },
        [] (const clap_host* h, clap_id, uint32_t) { from (h).onMainThreadOnly ("params.clear"); },
        [] (const clap_host* h)
        {
            from (h).notOnAudioThread ("params.request_flush");
            ++from (h).requestFlushCalls;
        },
    };
    static const clap_host_state state{[] (const clap_host* h) { from (h).onMainThreadOnly ("state.mark_dirty"); }};
    static const clap_host_latency latency{[] (const clap_host* h) { from (h).onMainThreadOnly ("latency.changed"); }};
    static const clap_host_tail tail{[] (const clap_host* h) { from (h).notOnAudioThread ("tail.changed"); }};
    static const clap_host_thread_check threadCheck{
        [] (const clap_host* h) { return std::this_thread::get_id() == from (h).mainThread && !onAudioThread; },
        [] (const clap_host*) { return onAudioThread; },
    };
    static const clap_host_timer_support timerSupport{
        [] (const clap_host* h, uint32_t period, clap_id* id)
        {
            auto& self = from (h);
            self.onMainThreadOnly ("timer_support.register_timer");
            if (id == nullptr)
                return false;
            *id = self.nextTimerId++;
            self.timers[*id] = period;
            return true;
        },
        [] (const clap_host* h, clap_id id)
        {
            auto& self = from (h);
            self.onMainThreadOnly ("timer_support.unregister_timer");
            return self.timers.erase (id) == 1;
        },
    };
    static const clap_host_posix_fd_support fdSupport{
        [] (const clap_host* h, int fd, uint32_t flags)
        {
            auto& self = from (h);
            self.onMainThreadOnly ("posix_fd_support.register_fd");
            // Only read-only registrations are accepted. A descriptor that is already registered
            // is refused, because insert reports it as not new.
            return flags == fdRead && self.fds.insert (fd).second;
        },
        [] (const clap_host* h, int, uint32_t)
        {
            from (h).onMainThreadOnly ("posix_fd_support.modify_fd");
            // Accepts any change without recording it.
            return true;
        },
        [] (const clap_host* h, int fd)
        {
            auto& self = from (h);
            self.onMainThreadOnly ("posix_fd_support.unregister_fd");
            return self.fds.erase (fd) == 1;
        },
    };
    static const clap_host_gui gui{
        [] (const clap_host* h) { from (h).onMainThreadOnly ("gui.resize_hints_changed"); },
        [] (const clap_host* h, uint32_t width, uint32_t height)
        {
            // Resize requests are recorded and always granted, with no thread check.
            from (h).resizeRequests.emplace_back (width, height);
            return true;
        },
        [] (const clap_host* h)
        {
            from (h).onMainThreadOnly ("gui.request_show");
            return true;
        },
        [] (const clap_host* h)
        {
            from (h).onMainThreadOnly ("gui.request_hide");
            return true;
        },
        [] (const clap_host* h, bool) { from (h).onMainThreadOnly ("gui.closed"); },
    };

    static const clap_host_preset_load presetLoad{
        [] (const clap_host* h, uint32_t kind, const char* location, const char* key, int32_t, const char* message)
        {
            auto& self = from (h);
            self.onMainThreadOnly ("preset_load.on_error");
            // Errors are recorded with true and the plug-in's message; successful loads use false
            // and an empty message.
            self.presetLoads.push_back ({true, kind, orNull (location), orNull (key), orNull (message)});
        },
        [] (const clap_host* h, uint32_t kind, const char* location, const char* key)
        {
            auto& self = from (h);
            self.onMainThreadOnly ("preset_load.loaded");
            self.presetLoads.push_back ({false, kind, orNull (location), orNull (key), {}});
        },
    };
    static const clap_host_context_menu contextMenu{
        [] (const clap_host* h, const clap_context_menu_target* target, const clap_context_menu_builder* builder)
        {
            from (h).onMainThreadOnly ("context_menu.populate");
            // Only parameter targets get items. Other targets, or no target, succeed with an empty
            // menu.
            if (target == nullptr || target->kind != contextMenuTargetParam)
                return true;
            const clap_context_menu_entry show{"Show automation", true, showAutomationAction};
            const clap_context_menu_submenu controller{"Controller", true};
            const clap_context_menu_check_entry learn{"Learn", true, true, learnControllerAction};
            // Adds an entry and then a submenu holding one checked entry. The && chain stops at
            // the first item the builder refuses and returns false.
            return builder->add_item (builder, contextMenuItemEntry, &show) &&
                   builder->add_item (builder, contextMenuItemBeginSubmenu, &controller) &&
                   builder->add_item (builder, contextMenuItemCheckEntry, &learn) &&
                   builder->add_item (builder, contextMenuItemEndSubmenu, nullptr);
        },
        [] (const clap_host* h, const clap_context_menu_target* target, clap_id action)
        {
            from (h).onMainThreadOnly ("context_menu.perform");
            // A null target is recorded as a default-constructed target.
            from (h).menuActions.emplace_back (target != nullptr ? *target : clap_context_menu_target{}, action);
            return true;
        },
        [] (const clap_host* h) { return from (h).hostCanPopUpMenus; },
        [] (const clap_host* h, const clap_context_menu_target* target, int32_t, int32_t, int32_t)
        {
            auto& self = from (h);
            self.onMainThreadOnly ("context_menu.popup");
            // Popups are refused when hostCanPopUpMenus is off or no target is given; only
            // accepted popups are recorded.
            if (!self.hostCanPopUpMenus || target == nullptr)
                return false;
            self.menuPopups.push_back (*target);
            return true;
        },
    };

    // A null id matches no extension.
    if (id == nullptr)
        return nullptr;
    const std::string name (id);
    if (name == extPresetLoad)
        return &presetLoad;
    if (name == extContextMenu && self.features.contextMenu)
        return &contextMenu;
    if (name == extParams)
        return &params;
    if (name == extState)
        return &state;
    if (name == extLatency)
        return &latency;
    if (name == extTail)
        return &tail;
    if (name == extThreadCheck && self.features.threadCheck)
        return &threadCheck;
    if (name == extTimerSupport && self.features.timers)
        return &timerSupport;
    if (name == extPosixFdSupport && self.features.fds)
        return &fdSupport;
    if (name == extGui)
        return &gui;
    return nullptr;
}

const clap_plugin* TestHost::create (const char* pluginId)
{
    // Any previous instance is destroyed first. If init fails, destroy resets instance, so null is
    // returned.
    destroy();
    instance = factory.create_plugin (&factory, &host, pluginId);
    if (instance != nullptr && !instance->init (instance))
        destroy();
    return instance;
}

void TestHost::destroy()
{
    if (instance == nullptr)
        return;
    // Deactivates first, because CLAP requires a plug-in to be inactive before destroy.
    deactivate();
    instance->destroy (instance);
    instance = nullptr;
}

const clap_plugin_params& TestHost::params() const
{
    // Throws instead of returning null, so callers can use the result directly.
    const auto* p = extension<clap_plugin_params> (extParams);
    if (p == nullptr)
        throw std::runtime_error ("the plug-in has no params extension");
    return *p;
}

bool TestHost::activate (double sampleRate, uint32_t maxFrames)
{
    // Activates with a minimum block of 1 frame and then starts processing on the same thread.
    // start_processing is called only when activation succeeds.
    activated = instance->activate (instance, sampleRate, 1, maxFrames);
    if (activated)
        instance->start_processing (instance);
    return activated;
}

void TestHost::deactivate()
{
    if (!activated)
        return;
    // Processing is stopped before deactivation, the reverse of activate.
    instance->stop_processing (instance);
    instance->deactivate (instance);
    activated = false;
}

int32_t TestHost::process (std::vector<std::vector<float>>& audio, const InputEvents* in, OutputEvents* out,
                           const clap_event_transport* transport)
{
    // The same vectors serve as input and output, so the plug-in gets identical channel pointers
    // for both.
    return run (audio, audio, in, out, transport);
}

int32_t TestHost::processOutOfPlace (std::vector<std::vector<float>>& input, std::vector<std::vector<float>>& output,
                                     const InputEvents* in, OutputEvents* out)
{
    return run (input, output, in, out, nullptr);
}

int32_t TestHost::run (std::vector<std::vector<float>>& inputAudio, std::vector<std::vector<float>>& outputAudio,
                       const InputEvents* in, OutputEvents* out, const clap_event_transport* transport)
{
    std::vector<float*> inputChannels, outputChannels;
    // Channel pointers come from the inner vectors, so the vectors must not be resized while
    // process runs.
    for (auto& channel : inputAudio)
        inputChannels.push_back (channel.data());
    for (auto& channel : outputAudio)
        outputChannels.push_back (channel.data());
    clap_audio_buffer input{inputChannels.data(), nullptr, (uint32_t)inputChannels.size(), 0, 0};
    clap_audio_buffer output{outputChannels.data(), nullptr, (uint32_t)outputChannels.size(), 0, ~0ull};
    auto& audio = outputAudio;

    const InputEvents noEvents;
    OutputEvents discarded;
    clap_process process{};
    // In CLAP, -1 means no steady time is available.
    process.steady_time = -1;
    // The frame count comes from the first output channel, so every channel must hold at least
    // that many samples. No output channels means 0 frames.
    process.frames_count = audio.empty() ? 0 : (uint32_t)audio[0].size();
    process.transport = transport;
    process.audio_inputs = &input;
    process.audio_outputs = &output;
    process.audio_inputs_count = process.audio_outputs_count = 1;
    // A missing list is replaced by a local empty list or a discarding one, so the plug-in always
    // gets valid lists.
    process.in_events = (in != nullptr ? in : &noEvents)->list();
    process.out_events = (out != nullptr ? out : &discarded)->list();

    // The scope also covers beforeProcess and afterProcess, so host calls made from those hooks
    // count as audio-thread calls.
    const AudioThreadScope audioThread;
    if (beforeProcess)
        beforeProcess();
    const int32_t status = instance->process (instance, &process);
    if (afterProcess)
        afterProcess();
    return status;
}

void TestHost::runMainLoop()
{
    const auto* timerSupport = extension<clap_plugin_timer_support> (extTimerSupport);
    // Iterates over a copy, so a timer callback can register or unregister timers. Every timer
    // fires once per turn, whatever its period.
    for (const auto& [id, period] : std::map (timers))
        timerSupport->on_timer (instance, id);

    dispatchNativeEvents (*instance, fds);

    // exchange clears the flag before the call, so a request made during on_main_thread is kept
    // for the next turn.
    if (callbackRequested.exchange (false))
        instance->on_main_thread (instance);
}

std::vector<uint8_t> TestHost::saveState() const
{
    std::vector<uint8_t> bytes;
    clap_abi::clap_ostream stream{};
    stream.ctx = &bytes;
    // Takes every byte it is offered and reports the full size as written.
    stream.write = [] (const clap_abi::clap_ostream* s, const void* buffer, uint64_t size) -> int64_t
    {
        auto& data = *static_cast<std::vector<uint8_t>*> (s->ctx);
        data.insert (data.end(), static_cast<const uint8_t*> (buffer), static_cast<const uint8_t*> (buffer) + size);
        return (int64_t)size;
    };
    // A failed save returns an empty vector, even if some bytes had already arrived.
    if (!extension<clap_abi::clap_plugin_state> (clap_abi::extState)->save (instance, &stream))
        bytes.clear();
    return bytes;
}

bool TestHost::loadState (const std::vector<uint8_t>& bytes)
{
    struct Reader
    {
        const std::vector<uint8_t>& bytes;
        size_t position = 0;
    } reader{bytes};
    clap_abi::clap_istream stream{};
    stream.ctx = &reader;
    stream.read = [] (const clap_abi::clap_istream* s, void* buffer, uint64_t size) -> int64_t
    {
        auto& r = *static_cast<Reader*> (s->ctx);
        // Returns whatever is left, up to size. With 10 bytes and position 8, a request for 4
        // gives 2; the next read gives 0, which marks the end.
        const auto n = std::min<uint64_t> (size, r.bytes.size() - r.position);
        if (n > 0) // an empty vector's data () may be null, which memcpy must not get
            std::memcpy (buffer, r.bytes.data() + r.position, n);
        r.position += n;
        return (int64_t)n;
    };
    return extension<clap_abi::clap_plugin_state> (clap_abi::extState)->load (instance, &stream);
}

double TestHost::paramValue (const std::string& name) const
{
    double value = 0.0;
    // paramId throws first when the name is unknown; a known parameter with no value throws here.
    if (!params().get_value (instance, paramId (name), &value))
        throw std::runtime_error ("no value for " + name);
    return value;
}

clap_id TestHost::paramId (const std::string& name) const
{
    // Parameters are found by their display name, as a host's user would.
    const auto& p = params();
    clap_param_info info{};
    // Linear search in index order; the first parameter with a matching name wins.
    for (uint32_t i = 0; i < p.count (instance); ++i)
        if (p.get_info (instance, i, &info) && name == info.name)
            return info.id;
    throw std::runtime_error ("no parameter named " + name);
}
} // namespace clap_test
