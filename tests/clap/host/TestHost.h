#pragma once

#include "EventLists.h"
#include "clap/abi/AudioPorts.h"
#include "clap/abi/ContextMenu.h"
#include "clap/abi/Gui.h"
#include "clap/abi/HostServices.h"
#include "clap/abi/Params.h"
#include "clap/abi/PresetLoad.h"
#include "clap/abi/Process.h"
#include "clap/abi/State.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace clap_test
{
struct HostFeatures
{
    bool timers = true;
    bool fds = true;
    bool threadCheck = true;
    bool contextMenu = true;
};

// What the host's preset-load extension was told.
struct PresetLoadReport
{
    bool failed;
    uint32_t kind;
    std::string location, loadKey; // "(null)" for a null pointer
    std::string message;
};

// A CLAP host for tests: offers the host extensions the plug-in uses, records how the
// plug-in calls them, and checks each call's thread. The thread that creates it is the
// main thread; code inside an AudioThreadScope counts as the audio thread.
class TestHost
{
public:
    explicit TestHost (const clap_abi::clap_plugin_factory& factory, HostFeatures features = {});
    ~TestHost();

    // Creates and initialises the plug-in; null if either step fails.
    const clap_abi::clap_plugin* create (const char* pluginId = "com.orrinwood.veltrane");
    void destroy();
    const clap_abi::clap_plugin* plugin() const { return instance; }
    const clap_abi::clap_host& clapHost() const { return host; }

    template <typename Interface> const Interface* extension (const char* id) const
    {
        return static_cast<const Interface*> (instance->get_extension (instance, id));
    }
    const clap_abi::clap_plugin_params& params() const;

    bool activate (double sampleRate, uint32_t maxFrames);
    void deactivate();

    // Stereo (or mono) block in place or out of place; returns the process status.
    int32_t process (std::vector<std::vector<float>>& audio, const InputEvents* in = nullptr,
                     OutputEvents* out = nullptr, const clap_abi::clap_event_transport* transport = nullptr);
    int32_t processOutOfPlace (std::vector<std::vector<float>>& input, std::vector<std::vector<float>>& output,
                               const InputEvents* in = nullptr, OutputEvents* out = nullptr);

    // Called on the processing thread right before and right after the plug-in's process;
    // a benchmark times what lies between.
    std::function<void()> beforeProcess, afterProcess;

    // One turn of the host's main loop: due timers, ready file descriptors (Linux) or the
    // thread's window messages (Windows), callbacks.
    void runMainLoop();

    // The plug-in's state through host streams that take and give everything at once;
    // saveState is empty when the plug-in refuses to save.
    std::vector<uint8_t> saveState() const;
    bool loadState (const std::vector<uint8_t>& bytes);

    double paramValue (const std::string& name) const;
    clap_abi::clap_id paramId (const std::string& name) const;

    struct AudioThreadScope
    {
        AudioThreadScope();
        ~AudioThreadScope();
    };

    // What the plug-in asked of the host.
    int rescanValuesCalls = 0;
    int requestFlushCalls = 0;
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
    std::map<clap_abi::clap_id, uint32_t> timers;
    std::set<int> fds;
    std::vector<std::string> threadViolations;
    std::vector<PresetLoadReport> presetLoads;

    // The host's context menu: its items for a parameter, whether it pops menus up itself,
    // and what the plug-in asked of it.
    bool hostCanPopUpMenus = true;
    std::vector<clap_abi::clap_context_menu_target> menuPopups;
    std::vector<std::pair<clap_abi::clap_context_menu_target, clap_abi::clap_id>> menuActions;
    static constexpr clap_abi::clap_id showAutomationAction = 101, learnControllerAction = 102;

private:
    int32_t run (std::vector<std::vector<float>>& input, std::vector<std::vector<float>>& output, const InputEvents* in,
                 OutputEvents* out, const clap_abi::clap_event_transport* transport);
    void onMainThreadOnly (const char* call);
    void notOnAudioThread (const char* call);
    static TestHost& from (const clap_abi::clap_host* host);
    static const void* getExtension (const clap_abi::clap_host* host, const char* id);

    const clap_abi::clap_plugin_factory& factory;
    HostFeatures features;
    clap_abi::clap_host host{};
    const clap_abi::clap_plugin* instance = nullptr;
    bool activated = false;
    std::atomic<bool> callbackRequested{false};
    std::thread::id mainThread;
    clap_abi::clap_id nextTimerId = 1;
    std::mutex violationsLock;
};
} // namespace clap_test
