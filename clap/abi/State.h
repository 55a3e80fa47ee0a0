/*
 * Names the state extension and its two tables: the plug-in saves to and loads from streams, and
 * the host can be marked dirty.
 */
#pragma once

#include "clap/abi/Core.h"
#include "clap/abi/Stream.h"

namespace clap_abi
{
inline constexpr const char* extState = "clap.state";

struct clap_plugin_state
{
    bool (*save) (const clap_plugin* plugin, const clap_ostream* stream); // main thread
    bool (*load) (const clap_plugin* plugin, const clap_istream* stream); // main thread
};

struct clap_host_state
{
    void (*mark_dirty) (const clap_host* host); // main thread
};
} // namespace clap_abi
