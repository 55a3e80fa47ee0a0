#pragma once

#include "clap/abi/AudioPorts.h"
#include "clap/abi/ContextMenu.h"
#include "clap/abi/Gui.h"
#include "clap/abi/HostServices.h"
#include "clap/abi/Params.h"
#include "clap/abi/PresetLoad.h"
#include "clap/abi/State.h"

namespace veltrane::clap
{
// The host's interfaces that the plug-in uses, looked up once in init. An interface whose
// functions are missing counts as absent, so a faulty host cannot make us call null.
struct HostExtensions
{
    const clap_abi::clap_host* host = nullptr;
    const clap_abi::clap_host_params* params = nullptr;
    const clap_abi::clap_host_state* state = nullptr;
    const clap_abi::clap_host_latency* latency = nullptr;
    const clap_abi::clap_host_tail* tail = nullptr;
    const clap_abi::clap_host_thread_check* threadCheck = nullptr;
    const clap_abi::clap_host_timer_support* timers = nullptr;
    const clap_abi::clap_host_posix_fd_support* fds = nullptr;
    const clap_abi::clap_host_gui* gui = nullptr;
    const clap_abi::clap_host_preset_load* presetLoad = nullptr;
    const clap_abi::clap_host_context_menu* contextMenu = nullptr;

    void query (const clap_abi::clap_host& host);

    // Without the host's thread-check, JUCE's message thread (the host's main thread,
    // see HostEventLoop) is the reference.
    bool isMainThread() const noexcept;

    void requestParameterFlush() const noexcept;
    void rescanParameterValues() const noexcept;
    void requestResize (uint32_t width, uint32_t height) const noexcept;
    void presetLoaded (uint32_t locationKind, const char* location, const char* loadKey) const noexcept;
    void presetLoadFailed (uint32_t locationKind, const char* location, const char* loadKey,
                           const char* message) const noexcept;
};
} // namespace veltrane::clap
