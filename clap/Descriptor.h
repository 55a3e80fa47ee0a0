#pragma once

#include "clap/abi/Core.h"

namespace veltrane::clap
{
// The one plug-in this library offers, described from the shared plug-in information.
const clap_abi::clap_plugin_descriptor& pluginDescriptor() noexcept;
} // namespace veltrane::clap
