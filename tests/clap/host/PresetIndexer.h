#pragma once

#include "clap/abi/PresetDiscovery.h"

#include <string>
#include <vector>

namespace clap_test
{
// A host's preset indexer: creates the library's preset provider, records what it declares
// and crawls the declared locations as a host's preset browser would, with no plug-in created.
class PresetIndexer
{
public:
    struct Location
    {
        uint32_t flags, kind;
        std::string name, path; // path empty for the plug-in itself
    };

    struct Preset
    {
        uint32_t kind;
        std::string location, name, loadKey; // loadKey "(null)" when the provider gave none
        std::vector<std::string> features, pluginIds;
        std::string description;
    };

    struct Metadata
    {
        bool succeeded = false;
        std::vector<Preset> presets;
        std::vector<std::string> errors;
    };

    explicit PresetIndexer (const clap_abi::clap_preset_discovery_factory& factory);
    ~PresetIndexer();

    bool created() const { return provider != nullptr; }
    bool init();

    // get_metadata for one location, as the host calls it for each file it finds.
    Metadata read (uint32_t kind, const char* location);
    // Every declared location, folders walked for the declared file types.
    Metadata crawl();

    std::vector<std::string> extensions;
    std::vector<Location> locations;

private:
    clap_abi::clap_preset_discovery_indexer indexer{};
    const clap_abi::clap_preset_discovery_provider* provider = nullptr;
};
} // namespace clap_test
