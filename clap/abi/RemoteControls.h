#pragma once

#include "clap/abi/Core.h"

namespace clap_abi
{
inline constexpr const char* extRemoteControls = "clap.remote-controls/2";
inline constexpr const char* extRemoteControlsCompat = "clap.remote-controls.draft/2"; // same interface

inline constexpr uint32_t remoteControlsPerPage = 8;

// One page of a hardware controller's knobs. Slots without a parameter hold invalidId.
struct clap_remote_controls_page
{
    char section_name[nameSize];
    clap_id page_id;
    char page_name[nameSize];
    clap_id param_ids[remoteControlsPerPage];
    bool is_for_preset; // the page belongs to the loaded preset, not to the plug-in
};

struct clap_plugin_remote_controls
{
    uint32_t (*count) (const clap_plugin* plugin);                                                 // main thread
    bool (*get) (const clap_plugin* plugin, uint32_t page_index, clap_remote_controls_page* page); // main thread
};

struct clap_host_remote_controls
{
    void (*changed) (const clap_host* host);                       // main thread
    void (*suggest_page) (const clap_host* host, clap_id page_id); // main thread
};

static_assert (sizeof (clap_remote_controls_page) == 552);
static_assert (offsetof (clap_remote_controls_page, page_id) == 256);
static_assert (offsetof (clap_remote_controls_page, page_name) == 260);
static_assert (offsetof (clap_remote_controls_page, param_ids) == 516);
static_assert (offsetof (clap_remote_controls_page, is_for_preset) == 548);
static_assert (sizeof (clap_plugin_remote_controls) == 16 && sizeof (clap_host_remote_controls) == 16);
} // namespace clap_abi
