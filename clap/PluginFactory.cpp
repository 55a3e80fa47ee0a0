/*
 * Publishes the CLAP entry functions. getFactory returns either the plug-in factory or the
 * preset-discovery factory, chosen by id. The plug-in factory lists one descriptor and builds a
 * PluginInstance when asked for that descriptor's id.
 */
#include "clap/PluginFactory.h"

#include "clap/Descriptor.h"
#include "clap/PluginInstance.h"
#include "clap/PresetDiscovery.h"

#include <cstdio>
#include <cstring>

namespace veltrane::clap
{
using namespace clap_abi;

namespace
{
const clap_plugin* createPlugin (const clap_plugin_factory*, const clap_host* host, const char* pluginId) noexcept
{
    const auto& descriptor = pluginDescriptor();
    // Null arguments, and hosts reporting a CLAP major version below 1, get no instance.
    if (host == nullptr || pluginId == nullptr || host->clap_version.major < 1)
        return nullptr;
    if (std::strcmp (pluginId, descriptor.id) != 0)
    {
        std::printf ("Warning: CLAP asked for plugin_id '%s' and JuceCLAPWrapper ID is '%s'\n", pluginId,
                     descriptor.id);
        std::fflush (stdout);
        return nullptr;
    }
    // createPlugin is noexcept, so any exception from construction is turned into a null result
    // here rather than ending the process. The instance is then reached through the clap_plugin it
    // returns.
    try
    {
        return (new PluginInstance (*host))->clapPlugin();
    }
    catch (...)
    {
        return nullptr;
    }
}

const clap_plugin_factory factory{
    [] (const clap_plugin_factory*) { return 1u; },
    [] (const clap_plugin_factory*, uint32_t index) { return index == 0 ? &pluginDescriptor() : nullptr; },
    createPlugin,
};
} // namespace

// Nothing to set up: JUCE starts with the first instance, so scanning stays cheap.
bool initialiseLibrary (const char*) noexcept { return true; }

void deinitialiseLibrary() noexcept {}

const void* getFactory (const char* factoryId) noexcept
{
    if (factoryId == nullptr)
        return nullptr;
    if (std::strcmp (factoryId, pluginFactoryId) == 0)
        return &factory;
    // The preset-discovery id and its compatibility alias both lead to the same factory.
    if (std::strcmp (factoryId, presetDiscoveryFactoryId) == 0 ||
        std::strcmp (factoryId, presetDiscoveryFactoryIdCompat) == 0)
        return &presetDiscoveryFactory();
    return nullptr;
}
} // namespace veltrane::clap
