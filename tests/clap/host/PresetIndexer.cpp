/*
 * Acts as a host's preset indexer. The constructor fills a clap_preset_discovery_indexer whose
 * callbacks record the declared file extensions and locations, then creates the factory's single
 * provider. read() runs get_metadata for one location through a metadata receiver that builds
 * Preset entries. crawl() calls read() for every declared location, walking folders for declared
 * file types. init() must succeed before reading, and the provider is destroyed with the indexer.
 */
#include "PresetIndexer.h"

#include <algorithm>
#include <filesystem>

namespace clap_test
{
using namespace clap_abi;

namespace
{
// Turns null text into "(null)", so no recorded string is ever built from a null pointer.
std::string orNull (const char* text) { return text != nullptr ? text : "(null)"; }

// Context for one read: it points at the caller's result and holds the kind and location that are
// copied into each preset it begins.
struct Receiving
{
    PresetIndexer::Metadata& metadata;
    uint32_t kind;
    std::string location;
};

Receiving& from (const clap_preset_discovery_metadata_receiver* r)
{
    return *static_cast<Receiving*> (r->receiver_data);
}

// The preset opened by the latest begin_preset. Every per-preset callback adds to that preset.
PresetIndexer::Preset& current (const clap_preset_discovery_metadata_receiver* r)
{
    return from (r).metadata.presets.back();
}
} // namespace

PresetIndexer::PresetIndexer (const clap_preset_discovery_factory& factory)
{
    indexer.clap_version = {1, 2, 0};
    indexer.name = "Veltrane test indexer";
    // Each callback gets back to this object through indexer_data.
    indexer.indexer_data = this;
    indexer.declare_filetype = [] (const clap_preset_discovery_indexer* i, const clap_preset_discovery_filetype* type)
    {
        static_cast<PresetIndexer*> (i->indexer_data)->extensions.push_back (orNull (type->file_extension));
        return true;
    };
    indexer.declare_location = [] (const clap_preset_discovery_indexer* i, const clap_preset_discovery_location* l)
    {
        // A null location is stored as an empty path, which marks the plug-in itself as the
        // location.
        static_cast<PresetIndexer*> (i->indexer_data)
            ->locations.push_back ({l->flags, l->kind, orNull (l->name), l->location != nullptr ? l->location : ""});
        return true;
    };
    // Soundpacks are accepted and ignored.
    indexer.declare_soundpack = [] (const clap_preset_discovery_indexer*, const clap_preset_discovery_soundpack*)
    { return true; };
    indexer.get_extension = [] (const clap_preset_discovery_indexer*, const char*) -> const void* { return nullptr; };

    // A provider is created only when the factory lists exactly one and its descriptor can be
    // read. Otherwise provider stays null and created() is false.
    if (factory.count (&factory) == 1)
        if (const auto* descriptor = factory.get_descriptor (&factory, 0))
            provider = factory.create (&factory, &indexer, descriptor->id);
}

PresetIndexer::~PresetIndexer()
{
    if (provider != nullptr)
        provider->destroy (provider);
}

// Returns false without a provider, so init is never called on null.
bool PresetIndexer::init() { return provider != nullptr && provider->init (provider); }

PresetIndexer::Metadata PresetIndexer::read (uint32_t kind, const char* location)
{
    Metadata metadata;
    // The receiver points at this stack object, so it is valid only during this get_metadata call.
    Receiving receiving{metadata, kind, orNull (location)};
    clap_preset_discovery_metadata_receiver receiver{};
    receiver.receiver_data = &receiving;
    receiver.on_error = [] (const clap_preset_discovery_metadata_receiver* r, int32_t, const char* message)
    { from (r).metadata.errors.push_back (orNull (message)); };
    receiver.begin_preset = [] (const clap_preset_discovery_metadata_receiver* r, const char* name, const char* key)
    {
        auto& receiving = from (r);
        receiving.metadata.presets.push_back (
            {receiving.kind, receiving.location, orNull (name), orNull (key), {}, {}, {}});
        return true;
    };
    receiver.add_plugin_id = [] (const clap_preset_discovery_metadata_receiver* r, const clap_universal_plugin_id* id)
    { current (r).pluginIds.push_back (orNull (id->abi) + ":" + orNull (id->id)); };
    receiver.set_soundpack_id = [] (const clap_preset_discovery_metadata_receiver*, const char*) {};
    receiver.set_flags = [] (const clap_preset_discovery_metadata_receiver*, uint32_t) {};
    receiver.add_creator = [] (const clap_preset_discovery_metadata_receiver*, const char*) {};
    receiver.set_description = [] (const clap_preset_discovery_metadata_receiver* r, const char* text)
    { current (r).description = orNull (text); };
    receiver.set_timestamps = [] (const clap_preset_discovery_metadata_receiver*, clap_timestamp, clap_timestamp) {};
    receiver.add_feature = [] (const clap_preset_discovery_metadata_receiver* r, const char* feature)
    { current (r).features.push_back (orNull (feature)); };
    receiver.add_extra_info = [] (const clap_preset_discovery_metadata_receiver*, const char*, const char*) {};

    // succeeded is get_metadata's own result. Any presets received before a failure are kept
    // either way.
    metadata.succeeded = provider->get_metadata (provider, kind, location, &receiver);
    return metadata;
}

PresetIndexer::Metadata PresetIndexer::crawl()
{
    namespace fs = std::filesystem;
    // succeeded starts true and is ANDed with each read, so one failed read fails the whole crawl.
    // With no locations, the crawl succeeds with nothing found.
    Metadata all{true, {}, {}};
    const auto add = [&all] (Metadata&& one)
    {
        all.succeeded = all.succeeded && one.succeeded;
        std::move (one.presets.begin(), one.presets.end(), std::back_inserter (all.presets));
        std::move (one.errors.begin(), one.errors.end(), std::back_inserter (all.errors));
    };
    const auto declared = [this] (const fs::path& file)
    {
        // extension() keeps the dot, which substr(1) removes: "a.xyz" gives ".xyz", which is
        // compared as "xyz". A file with no extension never matches.
        const auto extension = file.extension().string();
        return !extension.empty() &&
               std::find (extensions.begin(), extensions.end(), extension.substr (1)) != extensions.end();
    };
    for (const auto& location : locations)
    {
        // A plug-in location is read once with a null location, whatever its path. A path that is
        // neither a file nor a folder is skipped.
        if (location.kind == presetLocationPlugin)
            add (read (presetLocationPlugin, nullptr));
        else if (fs::is_regular_file (location.path))
            add (read (presetLocationFile, location.path.c_str()));
        else if (fs::is_directory (location.path))
        {
            std::vector<fs::path> files;
            // The walk goes down every subfolder and keeps only regular files whose extension was
            // declared.
            for (const auto& entry : fs::recursive_directory_iterator (location.path))
                if (entry.is_regular_file() && declared (entry.path()))
                    files.push_back (entry.path());
            // Sorting gives a fixed preset order, whatever order the directory listing returns.
            std::sort (files.begin(), files.end());
            for (const auto& file : files)
                add (read (presetLocationFile, file.string().c_str()));
        }
    }
    return all;
}
} // namespace clap_test
