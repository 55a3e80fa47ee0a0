#pragma once

#include "clap/abi/Core.h"
#include "clap/abi/Stream.h"

namespace clap_abi
{
inline constexpr const char* extStateContext = "clap.state-context/2";

// Why the host saves or loads: the plug-in may store less for a preset than for a project.
enum : uint32_t
{
    stateContextForDuplicate = 1,
    stateContextForPreset = 2,
    stateContextForProject = 3,
};

struct clap_plugin_state_context
{
    bool (*save) (const clap_plugin* plugin, const clap_ostream* stream, uint32_t context_type); // main thread
    bool (*load) (const clap_plugin* plugin, const clap_istream* stream, uint32_t context_type); // main thread
};

static_assert (sizeof (clap_plugin_state_context) == 16);
} // namespace clap_abi
