#pragma once

#include "clap/abi/Core.h"

namespace clap_abi
{
inline constexpr const char* extRender = "clap.render";

using clap_plugin_render_mode = int32_t;

enum : clap_plugin_render_mode
{
    renderRealtime = 0, // processing must keep up with the audio device
    renderOffline = 1,  // as fast (or as slow) as the plug-in can
};

struct clap_plugin_render
{
    bool (*has_hard_realtime_requirement) (const clap_plugin* plugin);     // main thread
    bool (*set) (const clap_plugin* plugin, clap_plugin_render_mode mode); // main thread
};

static_assert (sizeof (clap_plugin_render) == 16);
} // namespace clap_abi
