#pragma once

#include "clap/abi/Core.h"

namespace veltrane::clap
{
// The function tables handed to the host: the plug-in itself and its extensions. Each
// entry finds its PluginInstance and keeps exceptions from crossing into the host.
clap_abi::clap_plugin pluginInterface() noexcept;
const void* extensionInterface (const char* id) noexcept;
} // namespace veltrane::clap
