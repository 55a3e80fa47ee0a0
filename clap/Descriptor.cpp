/*
 * Builds, once, the descriptor returned by pluginDescriptor from the shared plug-in information,
 * including a null-terminated copy of the feature list.
 */
#include "clap/Descriptor.h"

#include "processor/PluginInfo.h"

#include <array>
#include <iterator>

namespace veltrane::clap
{
namespace
{
namespace info = veltrane::plugin_info;

constexpr auto featureList = []
{
    // The array is one slot longer than features; value-initialisation leaves that last slot null,
    // which ends the list.
    std::array<const char*, std::size (info::features) + 1> list{};
    for (size_t i = 0; i < std::size (info::features); ++i)
        list[i] = info::features[i];
    return list; // null-terminated
}();
} // namespace

const clap_abi::clap_plugin_descriptor& pluginDescriptor() noexcept
{
    // A function-local static is built on the first call, so the pointers handed out stay valid
    // for the program's life.
    static const clap_abi::clap_plugin_descriptor descriptor{
        clap_abi::implementedVersion,
        info::identifier,
        info::name,
        info::vendor,
        info::vendorUrl,
        "", // manual
        "", // support
        info::version,
        info::description,
        featureList.data(),
    };
    return descriptor;
}
} // namespace veltrane::clap
