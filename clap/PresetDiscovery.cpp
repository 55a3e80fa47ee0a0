/*
 * Implements the preset-discovery factory. It advertises one provider descriptor, and
 * createProvider builds a heap PresetProvider whose C table carries a pointer back to itself in
 * provider_data. The host calls init, which declares two file types and the locations to index,
 * then get_metadata for each location, and finally destroy, which deletes the provider.
 * get_metadata reads entries through readPresetsAt and reports each one through the host's
 * receiver. Every C entry except destroy and get_extension goes through guarded, so a null
 * provider or an exception answers false.
 */
#include "clap/PresetDiscovery.h"

#include "clap/PresetSources.h"
#include "presets/PresetLookups.h"
#include "presets/PresetSummary.h"
#include "presets/UserBankFiles.h"
#include "processor/PluginInfo.h"

#include <cstring>
#include <iterator>

namespace veltrane::clap
{
using namespace clap_abi;

namespace
{
namespace info = veltrane::plugin_info;

// createProvider compares the host's providerId against this object's id, so the id advertised and
// the id accepted cannot differ.
const clap_preset_discovery_provider_descriptor providerDescriptor{
    implementedVersion,
    VELTRANE_PLUGIN_ID ".presets",
    "Veltrane presets",
    info::vendor,
};

// Calls one of the host's receiver functions, which a faulty host may have left out.
template <typename Function, typename... Args>
void tell (const clap_preset_discovery_metadata_receiver& receiver, Function function, Args... args)
{
    if (function != nullptr)
        function (&receiver, args...);
}

// One preset's metadata; false when the host wants no more.
bool describe (const clap_preset_discovery_metadata_receiver& receiver, const PresetEntry& entry)
{
    // Without begin_preset no preset can be reported, so describing stops at once. An empty load
    // key, as a single-preset file has, is passed as nullptr; a bank entry passes its index, such
    // as "2".
    if (receiver.begin_preset == nullptr)
        return false;
    const auto key = entry.loadKey.toStdString();
    if (!receiver.begin_preset (&receiver, entry.record.name.toRawUTF8(), key.empty() ? nullptr : key.c_str()))
        return false;
    // Each preset names the plug-in by its CLAP identifier and gets the plug-in's fixed features
    // plus its own delay type as an extra feature. Its description is the analysis text of its
    // parameters.
    const clap_universal_plugin_id plugin{"clap", info::identifier};
    tell (receiver, receiver.add_plugin_id, &plugin);
    for (const char* feature : info::features)
        tell (receiver, receiver.add_feature, feature);
    tell (receiver, receiver.add_feature, delayTypeName (entry.record.delayType).toRawUTF8());
    tell (receiver, receiver.set_description, analysisText (entry.record.params).toRawUTF8());
    return true;
}

class PresetProvider
{
public:
    // Only a reference to the indexer is kept, so the host's indexer must outlive the provider.
    // provider_data points at this object, which is how guarded and destroy find it.
    explicit PresetProvider (const clap_preset_discovery_indexer& i) : indexer (i)
    {
        provider.desc = &providerDescriptor;
        provider.provider_data = this;
        provider.init = [] (const clap_preset_discovery_provider* p) noexcept
        { return guarded (p, [] (PresetProvider& self) { return self.declare(); }); };
        // Deletes the PresetProvider that owns this very table, so p must not be used afterwards.
        provider.destroy = [] (const clap_preset_discovery_provider* p) noexcept
        { delete static_cast<PresetProvider*> (p->provider_data); };
        provider.get_metadata = [] (const clap_preset_discovery_provider* p, uint32_t kind, const char* location,
                                    const clap_preset_discovery_metadata_receiver* receiver) noexcept
        {
            return receiver != nullptr &&
                   guarded (p, [&] (PresetProvider& self) { return self.readMetadata (kind, location, *receiver); });
        };
        // The provider offers no extensions.
        provider.get_extension = [] (const clap_preset_discovery_provider*, const char*) noexcept -> const void*
        { return nullptr; };
    }

    clap_preset_discovery_provider provider{};

private:
    template <typename Call> static bool guarded (const clap_preset_discovery_provider* p, Call&& call) noexcept
    {
        if (p == nullptr || p->provider_data == nullptr)
            return false;
        try
        {
            return call (*static_cast<PresetProvider*> (p->provider_data));
        }
        catch (...)
        {
            return false;
        }
    }

    // Both declare functions are needed; if either is missing, init fails before anything is
    // declared.
    bool declare() const
    {
        if (indexer.declare_filetype == nullptr || indexer.declare_location == nullptr)
            return false;
        const clap_preset_discovery_filetype types[] = {
            {"Veltrane preset", "One Veltrane preset", "vltp"},
            {"Veltrane bank", "A bank of Veltrane presets, such as the user bank or an expansion", "vltb"},
        };
        for (const auto& type : types)
            indexer.declare_filetype (&indexer, &type);

        // The built-in location has no path. It is presetLocationPlugin, for which readPresetsAt
        // reports only the factory init entry.
        const clap_preset_discovery_location builtIn{presetIsFactoryContent, "Veltrane built-in", presetLocationPlugin,
                                                     nullptr};
        indexer.declare_location (&indexer, &builtIn);

        // A file whose full path is empty, such as presetCollectionFolder's result on a platform
        // without one, is skipped. The host therefore sees one to three locations.
        const auto declareFile = [this] (uint32_t flags, const char* name, const juce::File& file)
        {
            const auto path = file.getFullPathName();
            if (path.isEmpty())
                return;
            const clap_preset_discovery_location location{flags, name, presetLocationFile, path.toRawUTF8()};
            indexer.declare_location (&indexer, &location);
        };
        declareFile (presetIsUserContent, "Veltrane user bank", userBankFile());
        declareFile (presetIsFactoryContent, "Veltrane collections", presetCollectionFolder());
        return true;
    }

    // A location that cannot be read reports one error with code 0 and fails. Otherwise entries
    // are described until the host stops accepting them, and such a stop still counts as success.
    bool readMetadata (uint32_t kind, const char* location, const clap_preset_discovery_metadata_receiver& receiver)
    {
        std::vector<PresetEntry> entries;
        juce::String error;
        if (!readPresetsAt (kind, location, entries, error))
        {
            tell (receiver, receiver.on_error, 0, error.toRawUTF8());
            return false;
        }
        for (const auto& entry : entries)
            if (!describe (receiver, entry))
                break;
        return true;
    }

    const clap_preset_discovery_indexer& indexer;
};

// Indexers with a major version below 1 are rejected, as is any provider id but this one, and a
// throwing new answers nullptr. The pointer returned points into the PresetProvider, which destroy
// later deletes.
const clap_preset_discovery_provider* createProvider (const clap_preset_discovery_factory*,
                                                      const clap_preset_discovery_indexer* indexer,
                                                      const char* providerId) noexcept
{
    if (indexer == nullptr || indexer->clap_version.major < 1 || providerId == nullptr ||
        std::strcmp (providerId, providerDescriptor.id) != 0)
        return nullptr;
    try
    {
        return &(new PresetProvider (*indexer))->provider;
    }
    catch (...)
    {
        return nullptr;
    }
}

// There is exactly one provider: the count is 1 and only index 0 has a descriptor.
const clap_preset_discovery_factory factory{
    [] (const clap_preset_discovery_factory*) noexcept { return 1u; },
    [] (const clap_preset_discovery_factory*, uint32_t index) noexcept
    { return index == 0 ? &providerDescriptor : nullptr; },
    createProvider,
};
} // namespace

const clap_preset_discovery_factory& presetDiscoveryFactory() noexcept { return factory; }

juce::File presetCollectionFolder()
{
#if JUCE_LINUX || JUCE_BSD
    // A relative or empty XDG_DATA_HOME is ignored, so XDG_DATA_HOME=data still gives
    // ~/.local/share/Veltrane. Other platforms return an empty File, which declareFile skips.
    auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    if (!juce::File::isAbsolutePath (dataHome))
        dataHome = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                       .getChildFile (".local/share")
                       .getFullPathName();
    return juce::File (dataHome).getChildFile ("Veltrane");
#elif JUCE_WINDOWS
    return installedExpansionsFolder();
#else
    return {};
#endif
}
} // namespace veltrane::clap
