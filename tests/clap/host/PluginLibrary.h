#pragma once

#include "clap/abi/Core.h"

#include <string>

namespace clap_test
{
// A CLAP library opened (ModuleLoader.h), its entry initialised, as a host opens it.
class PluginLibrary
{
public:
    explicit PluginLibrary (const std::string& path);
    ~PluginLibrary();
    PluginLibrary (const PluginLibrary&) = delete;
    PluginLibrary& operator= (const PluginLibrary&) = delete;

    const clap_abi::clap_plugin_entry& entry() const { return *entryPoint; }
    const clap_abi::clap_plugin_factory& factory() const { return *pluginFactory; }

private:
    void* handle = nullptr;
    const clap_abi::clap_plugin_entry* entryPoint = nullptr;
    const clap_abi::clap_plugin_factory* pluginFactory = nullptr;
};

// The module under test, from the path the build gives the test programs.
PluginLibrary& veltraneLibrary();
} // namespace clap_test
