#pragma once

#include "clap/abi/Core.h"

namespace clap_abi
{
inline constexpr const char* extPresetLoad = "clap.preset-load/2";
inline constexpr const char* extPresetLoadCompat = "clap.preset-load.draft/2"; // same interface

// Where a preset lives, as the preset-discovery provider declared it.
enum : uint32_t
{
    presetLocationFile = 0,   // location is a path in the file system
    presetLocationPlugin = 1, // inside the plug-in itself; location is null
};

struct clap_plugin_preset_load
{
    // load_key picks one preset inside a container (a bank file, the plug-in); may be null.
    bool (*from_location) (const clap_plugin* plugin, uint32_t location_kind, const char* location,
                           const char* load_key); // main thread
};

struct clap_host_preset_load
{
    // os_error is 0 when no operating-system error applies.
    void (*on_error) (const clap_host* host, uint32_t location_kind, const char* location, const char* load_key,
                      int32_t os_error, const char* msg); // main thread
    void (*loaded) (const clap_host* host, uint32_t location_kind, const char* location,
                    const char* load_key); // main thread
};

static_assert (sizeof (clap_plugin_preset_load) == 8 && sizeof (clap_host_preset_load) == 16);
} // namespace clap_abi
