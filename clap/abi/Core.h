/*
 * A host reaches the plug-in through clap_plugin_entry: init with the plug-in's path, then
 * get_factory with pluginFactoryId gives the factory, whose create_plugin returns a clap_plugin.
 * Every later call goes through that struct's function pointers, and the host's own callbacks come
 * in clap_host. The extension headers build on the ids, sizes and structs declared here.
 */
#pragma once

// Our declarations of the CLAP 1.x binary interface: entry point, factory, plug-in and host.
// Layouts follow the C ABI of x86-64 System V; the static_asserts pin them down.

#include <cstddef>
#include <cstdint>

namespace clap_abi
{
using clap_id = uint32_t;
// Marks "no id", as in an empty remote-control slot.
inline constexpr clap_id invalidId = UINT32_MAX;

// Size of every fixed name buffer, terminator included; copyText writes at most 255 bytes of text
// into it.
inline constexpr size_t nameSize = 256;
inline constexpr size_t pathSize = 1024;

struct clap_version_t
{
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};

// The interface revision we implement; hosts accept any 1.x.
inline constexpr clap_version_t implementedVersion{1, 2, 0};

inline constexpr const char* pluginFactoryId = "clap.plugin-factory";

struct clap_plugin_descriptor
{
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    // The list ends at the first null pointer.
    const char* const* features; // null-terminated
};

struct clap_host
{
    clap_version_t clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void* (*get_extension) (const clap_host* host, const char* extension_id);
    void (*request_restart) (const clap_host* host);  // thread-safe
    void (*request_process) (const clap_host* host);  // thread-safe
    void (*request_callback) (const clap_host* host); // thread-safe, answered by on_main_thread
};

// Only pointers to it appear here, so the declaration alone is enough.
struct clap_process;

struct clap_plugin
{
    const clap_plugin_descriptor* desc;
    // Each callback receives only the clap_plugin, so this pointer is how an implementation finds
    // its instance.
    void* plugin_data;
    bool (*init) (const clap_plugin* plugin);
    void (*destroy) (const clap_plugin* plugin);
    bool (*activate) (const clap_plugin* plugin, double sample_rate, uint32_t min_frames_count,
                      uint32_t max_frames_count);
    void (*deactivate) (const clap_plugin* plugin);
    bool (*start_processing) (const clap_plugin* plugin);
    void (*stop_processing) (const clap_plugin* plugin);
    void (*reset) (const clap_plugin* plugin);
    int32_t (*process) (const clap_plugin* plugin, const clap_process* process);
    const void* (*get_extension) (const clap_plugin* plugin, const char* id);
    void (*on_main_thread) (const clap_plugin* plugin);
};

struct clap_plugin_factory
{
    uint32_t (*get_plugin_count) (const clap_plugin_factory* factory);
    const clap_plugin_descriptor* (*get_plugin_descriptor) (const clap_plugin_factory* factory, uint32_t index);
    const clap_plugin* (*create_plugin) (const clap_plugin_factory* factory, const clap_host* host,
                                         const char* plugin_id);
};

struct clap_plugin_entry
{
    clap_version_t clap_version;
    bool (*init) (const char* plugin_path);
    void (*deinit)();
    const void* (*get_factory) (const char* factory_id);
};

static_assert (sizeof (clap_version_t) == 12);
// The 12-byte version pads to 16; nine pointers follow, putting features at 80 and the end at 88.
static_assert (sizeof (clap_plugin_descriptor) == 88 && offsetof (clap_plugin_descriptor, features) == 80);
static_assert (sizeof (clap_host) == 88 && offsetof (clap_host, get_extension) == 56);
// desc at 0, plugin_data at 8, then 8 bytes per function pointer: init 16 through reset 64 and
// process 72.
static_assert (sizeof (clap_plugin) == 96 && offsetof (clap_plugin, process) == 72);
static_assert (sizeof (clap_plugin_factory) == 24);
// The 12-byte version pads to 16, then three pointers end at 40, with get_factory the last at 32.
static_assert (sizeof (clap_plugin_entry) == 40 && offsetof (clap_plugin_entry, get_factory) == 32);
} // namespace clap_abi
