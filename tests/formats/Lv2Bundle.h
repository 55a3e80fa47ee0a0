#pragma once

#include <lilv/lilv.h>

// The built LV2 bundle as lilv finds it.
namespace veltrane::test
{
inline constexpr const char* lv2PluginUri = "https://orrinwood.example/plugins/veltrane";

// Loads the bundle into `world`; the plug-in it describes, or null.
inline const LilvPlugin* loadBuiltBundle (LilvWorld* world)
{
    auto* bundle = lilv_new_file_uri (world, nullptr, VELTRANE_LV2_BUNDLE "/");
    lilv_world_load_bundle (world, bundle);
    lilv_node_free (bundle);
    auto* uri = lilv_new_uri (world, lv2PluginUri);
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    lilv_node_free (uri);
    return plugin;
}
} // namespace veltrane::test
