/*
 * Fills HostExtensions by asking the host for each extension by id. An extension is kept only if
 * every function the plug-in calls on it is present. The wrapper methods call through only when
 * their interface survived; otherwise they do nothing, so callers need not check.
 */
#include "clap/HostExtensions.h"

#include <juce_events/juce_events.h>

namespace veltrane::clap
{
namespace
{
// Returns null when the host has no get_extension. The cast is unchecked: the id alone decides the
// type.
template <typename Interface> const Interface* lookUp (const clap_abi::clap_host& host, const char* id)
{
    return host.get_extension != nullptr ? static_cast<const Interface*> (host.get_extension (&host, id)) : nullptr;
}
} // namespace

void HostExtensions::query (const clap_abi::clap_host& h)
{
    using namespace clap_abi;
    // Stored so that every wrapper can pass it back to the host.
    host = &h;

    params = lookUp<clap_host_params> (h, extParams);
    if (params != nullptr && (params->rescan == nullptr || params->request_flush == nullptr))
        params = nullptr;

    state = lookUp<clap_host_state> (h, extState);
    if (state != nullptr && state->mark_dirty == nullptr)
        state = nullptr;

    latency = lookUp<clap_host_latency> (h, extLatency);
    if (latency != nullptr && latency->changed == nullptr)
        latency = nullptr;

    tail = lookUp<clap_host_tail> (h, extTail);
    if (tail != nullptr && tail->changed == nullptr)
        tail = nullptr;

    threadCheck = lookUp<clap_host_thread_check> (h, extThreadCheck);
    if (threadCheck != nullptr && (threadCheck->is_main_thread == nullptr || threadCheck->is_audio_thread == nullptr))
        threadCheck = nullptr;

    timers = lookUp<clap_host_timer_support> (h, extTimerSupport);
    if (timers != nullptr && (timers->register_timer == nullptr || timers->unregister_timer == nullptr))
        timers = nullptr;

    fds = lookUp<clap_host_posix_fd_support> (h, extPosixFdSupport);
    if (fds != nullptr && (fds->register_fd == nullptr || fds->unregister_fd == nullptr))
        fds = nullptr;

    gui = lookUp<clap_host_gui> (h, extGui);
    if (gui != nullptr && gui->request_resize == nullptr)
        gui = nullptr;

    // Preset load and context menu try the main id first and then a compat id; whichever is found
    // faces the same function checks.
    presetLoad = lookUp<clap_host_preset_load> (h, extPresetLoad);
    if (presetLoad == nullptr)
        presetLoad = lookUp<clap_host_preset_load> (h, extPresetLoadCompat);
    if (presetLoad != nullptr && (presetLoad->on_error == nullptr || presetLoad->loaded == nullptr))
        presetLoad = nullptr;

    contextMenu = lookUp<clap_host_context_menu> (h, extContextMenu);
    if (contextMenu == nullptr)
        contextMenu = lookUp<clap_host_context_menu> (h, extContextMenuCompat);
    if (contextMenu != nullptr && (contextMenu->populate == nullptr || contextMenu->perform == nullptr ||
                                   contextMenu->can_popup == nullptr || contextMenu->popup == nullptr))
        contextMenu = nullptr;
}

bool HostExtensions::isMainThread() const noexcept
{
    // When the host offers no thread check, JUCE's message thread is the reference instead.
    if (threadCheck != nullptr)
        return threadCheck->is_main_thread (host);
    return juce::MessageManager::existsAndIsCurrentThread();
}

void HostExtensions::requestParameterFlush() const noexcept
{
    if (params != nullptr)
        params->request_flush (host);
}

void HostExtensions::rescanParameterValues() const noexcept
{
    // Asks the host to rescan parameter values only.
    if (params != nullptr)
        params->rescan (host, clap_abi::paramRescanValues);
}

void HostExtensions::requestResize (uint32_t width, uint32_t height) const noexcept
{
    if (gui != nullptr)
        gui->request_resize (host, width, height);
}

void HostExtensions::presetLoaded (uint32_t locationKind, const char* location, const char* loadKey) const noexcept
{
    if (presetLoad != nullptr)
        presetLoad->loaded (host, locationKind, location, loadKey);
}

void HostExtensions::presetLoadFailed (uint32_t locationKind, const char* location, const char* loadKey,
                                       const char* message) const noexcept
{
    if (presetLoad != nullptr)
        presetLoad->on_error (host, locationKind, location, loadKey, 0, message);
}
} // namespace veltrane::clap
