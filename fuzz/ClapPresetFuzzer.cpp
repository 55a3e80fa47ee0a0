// Feeds arbitrary bytes to the CLAP preset browser's path through the test host: a file of
// them is indexed by the preset-discovery provider, then loaded into an instance with the
// preset-load extension. Every preset the provider lists must load by its key; a file it
// refuses must fail to load and leave every parameter as it was.
#include "fuzz/FuzzCheck.h"
#include "host/PluginLibrary.h"
#include "host/PresetIndexer.h"
#include "host/TestHost.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace veltrane::fuzzing
{
namespace
{
using namespace clap_abi;

struct Browser
{
    clap_test::TestHost host{clap_test::veltraneLibrary().factory()};
    clap_test::PresetIndexer indexer{*static_cast<const clap_preset_discovery_factory*> (
        clap_test::veltraneLibrary().entry().get_factory (presetDiscoveryFactoryId))};
    const clap_plugin_preset_load* presetLoad = nullptr;
    std::filesystem::path folder;

    Browser()
    {
        VELTRANE_FUZZ_CHECK (host.create() != nullptr);
        presetLoad = host.extension<clap_plugin_preset_load> (extPresetLoad);
        VELTRANE_FUZZ_CHECK (presetLoad != nullptr);
        VELTRANE_FUZZ_CHECK (indexer.init());
        std::string pattern = (std::filesystem::temp_directory_path() / "veltrane-preset-fuzz-XXXXXX").string();
        VELTRANE_FUZZ_CHECK (::mkdtemp (pattern.data()) != nullptr);
        folder = pattern;
    }

    ~Browser()
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }

    std::vector<double> values()
    {
        std::vector<double> all;
        const auto& params = host.params();
        for (uint32_t i = 0; i < params.count (host.plugin()); ++i)
        {
            clap_param_info info{};
            VELTRANE_FUZZ_CHECK (params.get_info (host.plugin(), i, &info));
            double value = 0.0;
            VELTRANE_FUZZ_CHECK (params.get_value (host.plugin(), info.id, &value));
            all.push_back (value);
        }
        return all;
    }

    bool load (const std::string& path, const char* key)
    {
        host.presetLoads.clear();
        const bool loaded = presetLoad->from_location (host.plugin(), presetLocationFile, path.c_str(), key);
        VELTRANE_FUZZ_CHECK (host.presetLoads.size() == 1 && host.presetLoads[0].failed != loaded);
        return loaded;
    }
};

Browser* browser = nullptr;
} // namespace

int initialise()
{
    browser = new Browser();
    std::atexit ([] { delete browser; });
    return 0;
}

int testOneInput (const uint8_t* data, size_t size)
{
    // The first byte picks the file's extension and the key a host might try on a refused file.
    const uint8_t choice = size > 0 ? data[0] : 0;
    const auto path = (browser->folder / ((choice & 1) != 0 ? "input.vltb" : "input.vltp")).string();
    {
        std::ofstream file (path, std::ios::binary | std::ios::trunc);
        if (size > 1)
            file.write (reinterpret_cast<const char*> (data + 1), (std::streamsize) (size - 1));
    }

    const auto found = browser->indexer.read (presetLocationFile, path.c_str());
    if (found.succeeded)
    {
        VELTRANE_FUZZ_CHECK (found.errors.empty());
        for (const auto& preset : found.presets)
            VELTRANE_FUZZ_CHECK (browser->load (path, preset.loadKey == "(null)" ? nullptr : preset.loadKey.c_str()));
        return 0;
    }
    VELTRANE_FUZZ_CHECK (found.presets.empty() && found.errors.size() == 1);
    const auto before = browser->values();
    const std::string key = std::to_string (choice >> 1);
    VELTRANE_FUZZ_CHECK (!browser->load (path, (choice & 2) != 0 ? key.c_str() : nullptr));
    VELTRANE_FUZZ_CHECK (browser->values() == before);
    return 0;
}
} // namespace veltrane::fuzzing

// libFuzzer calls its entry points by their global C names.
extern "C" int LLVMFuzzerInitialize (int*, char***) { return veltrane::fuzzing::initialise(); }

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    return veltrane::fuzzing::testOneInput (data, size);
}
