/*
 * Declares the id strings and function tables for latency, tail, thread checks, timers and POSIX
 * file descriptors. The plug-in side answers queries or receives callbacks; the host side's
 * changed calls are how a host learns that latency or tail must be read again, and register calls
 * hand out the timer ids and file descriptors it later reports back.
 */
#pragma once

#include "clap/abi/Core.h"

// Small extensions: latency, tail, thread identification, timers and file descriptors.
namespace clap_abi
{
inline constexpr const char* extLatency = "clap.latency";
inline constexpr const char* extTail = "clap.tail";
inline constexpr const char* extThreadCheck = "clap.thread-check";
inline constexpr const char* extTimerSupport = "clap.timer-support";
inline constexpr const char* extPosixFdSupport = "clap.posix-fd-support";

struct clap_plugin_latency
{
    // Read while active, so a change must be reported through clap_host_latency::changed for the
    // host to read it again.
    uint32_t (*get) (const clap_plugin* plugin); // main thread, active; in samples
};

struct clap_host_latency
{
    void (*changed) (const clap_host* host);
};

struct clap_plugin_tail
{
    uint32_t (*get) (const clap_plugin* plugin); // in samples; INT32_MAX means endless
};

struct clap_host_tail
{
    void (*changed) (const clap_host* host);
};

struct clap_host_thread_check
{
    bool (*is_main_thread) (const clap_host* host);
    bool (*is_audio_thread) (const clap_host* host);
};

struct clap_plugin_timer_support
{
    void (*on_timer) (const clap_plugin* plugin, clap_id timer_id);
};

struct clap_host_timer_support
{
    // The host writes the new id through timer_id; on_timer receives it, so a plug-in with several
    // timers tells them apart by this id.
    bool (*register_timer) (const clap_host* host, uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer) (const clap_host* host, clap_id timer_id);
};

enum : uint32_t
{
    // Bits, combined with OR both when registering and in the flags on_fd receives.
    fdRead = 1u << 0,
    fdWrite = 1u << 1,
    fdError = 1u << 2,
};

struct clap_plugin_posix_fd_support
{
    void (*on_fd) (const clap_plugin* plugin, int fd, uint32_t flags);
};

struct clap_host_posix_fd_support
{
    bool (*register_fd) (const clap_host* host, int fd, uint32_t flags);
    bool (*modify_fd) (const clap_host* host, int fd, uint32_t flags);
    bool (*unregister_fd) (const clap_host* host, int fd);
};
} // namespace clap_abi
