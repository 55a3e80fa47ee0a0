#include "PluginLibrary.h"

#include "ModuleLoader.h"

#include <stdexcept>

namespace clap_test
{
PluginLibrary::PluginLibrary (const std::string& path)
{
    handle = openModule (path);
    entryPoint = static_cast<const clap_abi::clap_plugin_entry*> (findSymbol (handle, "clap_entry"));
    if (entryPoint == nullptr || !entryPoint->init (path.c_str()))
        throw std::runtime_error ("no usable clap_entry in " + path);
    pluginFactory =
        static_cast<const clap_abi::clap_plugin_factory*> (entryPoint->get_factory (clap_abi::pluginFactoryId));
    if (pluginFactory == nullptr)
        throw std::runtime_error ("no plug-in factory in " + path);
}

PluginLibrary::~PluginLibrary()
{
    entryPoint->deinit();
    closeModule (handle);
}

PluginLibrary& veltraneLibrary()
{
    // Opened once per test program, as a host keeps a library open while it uses it.
    static PluginLibrary library (veltraneModulePath());
    return library;
}
} // namespace clap_test
