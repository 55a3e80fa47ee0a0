#pragma once

#include "clap/abi/Core.h"

namespace veltrane::clap
{
// The library's entry functions and its plug-in factory. The exported clap_entry symbol
// (Entry.cpp, in the module only) points at these.
bool initialiseLibrary (const char* pluginPath) noexcept;
void deinitialiseLibrary() noexcept;
const void* getFactory (const char* factoryId) noexcept;
} // namespace veltrane::clap
