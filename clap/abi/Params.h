/*
 * Declares the params extension. A host counts parameters, reads each one's info by index, then
 * gets values and converts them to and from text by id. flush delivers parameter events outside
 * process. The host side lets the plug-in ask for a rescan of values, text or info, clear
 * references to a parameter, or request a flush. Values are plain doubles between min_value and
 * max_value.
 */
#pragma once

#include "clap/abi/Events.h"

namespace clap_abi
{
inline constexpr const char* extParams = "clap.params";

enum : uint32_t
{
    // The values must sit at the interface's bit positions, which is why modulatable and
    // requires-process jump to bits 10 and 15.
    paramIsStepped = 1u << 0,
    paramIsPeriodic = 1u << 1,
    paramIsHidden = 1u << 2,
    paramIsReadonly = 1u << 3,
    paramIsBypass = 1u << 4,
    paramIsAutomatable = 1u << 5,
    paramIsModulatable = 1u << 10,
    paramRequiresProcess = 1u << 15,
};

struct clap_param_info
{
    clap_id id;
    uint32_t flags;
    // Parameter events carry a cookie field of the same type.
    void* cookie;
    char name[nameSize];
    char module[pathSize]; // "/"-separated group path
    double min_value;
    double max_value;
    double default_value;
};

struct clap_plugin_params
{
    uint32_t (*count) (const clap_plugin* plugin);
    bool (*get_info) (const clap_plugin* plugin, uint32_t param_index, clap_param_info* param_info);
    bool (*get_value) (const clap_plugin* plugin, clap_id param_id, double* out_value);
    bool (*value_to_text) (const clap_plugin* plugin, clap_id param_id, double value, char* out_buffer,
                           uint32_t out_buffer_capacity);
    bool (*text_to_value) (const clap_plugin* plugin, clap_id param_id, const char* param_value_text,
                           double* out_value);
    // On the audio thread while active, else on the main thread; never during process.
    void (*flush) (const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out);
};

enum : uint32_t
{
    // Bits passed to rescan, combined with OR.
    paramRescanValues = 1u << 0,
    paramRescanText = 1u << 1,
    paramRescanInfo = 1u << 2,
    paramRescanAll = 1u << 3,
};

struct clap_host_params
{
    void (*rescan) (const clap_host* host, uint32_t flags);                  // main thread
    void (*clear) (const clap_host* host, clap_id param_id, uint32_t flags); // main thread
    void (*request_flush) (const clap_host* host);                           // any thread but audio
};

// id 4 + flags 4 + cookie 8 = 16, name 256 gives 272, module 1024 gives 1296, and three doubles
// end at 1320.
static_assert (sizeof (clap_param_info) == 1320 && offsetof (clap_param_info, min_value) == 1296);
// Six and three function pointers of 8 bytes.
static_assert (sizeof (clap_plugin_params) == 48 && sizeof (clap_host_params) == 24);
} // namespace clap_abi
