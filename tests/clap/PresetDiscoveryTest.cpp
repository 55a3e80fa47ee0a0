// Preset discovery and preset loading as a host's preset browser uses them: the library's
// provider indexes the user bank, installed collections and "Factory Init" with no plug-in
// created, and an instance then loads what the host picked.
#include "clap/abi/PresetLoad.h"
#include "host/PluginLibrary.h"
#include "host/PresetIndexer.h"
#include "host/TestHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace
{
using namespace clap_abi;
namespace fs = std::filesystem;

// Sets an environment variable of this process (which the plug-in reads too); nullptr removes it.
void setVariable (const char* name, const char* value)
{
#ifdef _WIN32
    _putenv_s (name, value != nullptr ? value : ""); // an empty value removes it
#else
    value != nullptr ? ::setenv (name, value, 1) : ::unsetenv (name);
#endif
}

// A temporary home of the test's own, holding the user bank and a folder of collections: HOME
// on Linux (collections under ~/.local/share); %APPDATA% and %PROGRAMDATA% on Windows.
class PresetFiles
{
public:
    // Sets up a fresh home folder, points the platform's home variables at it, and writes the
    // preset files. Their previous values are saved first, so the destructor can put them back.
    PresetFiles()
    {
        // create_directory fails on an existing name, so tests run side by side never share one.
        std::random_device random;
        // The random suffix is drawn again until a new folder can be created.
        do
            home = fs::temp_directory_path() / ("veltrane-discovery-" + std::to_string (random()));
        while (!fs::create_directory (home));
        for (const auto& [name, value] : homeVariables())
        {
            const char* previous = std::getenv (name);
            // Records whether each variable was set at all, so a variable that was unset is
            // removed again rather than restored as empty.
            previousValues.emplace_back (name,
                                         previous != nullptr ? std::optional<std::string> (previous) : std::nullopt);
            setVariable (name, value ? value->c_str() : nullptr);
        }

        // The user bank holds three entries: Warm Echo, whose header delay type 1 differs from the
        // delayType 3 in its Parameters, a nameless entry at position 1, and Cloud at position 2.
        write (userBank(),
               bank ("My Bank", preset ("Warm Echo", 1, R"(mix="0.25" feedback="0.9" delayType="3")") +
                                    preset ("", 0, "") + preset ("Cloud", 2, R"(delayMs="500" tempoSync="0")")));
        write (collections() / "Essentials.vltb",
               bank ("Essentials", preset ("Tape", 3, R"(drive="0.5")") + preset ("Shimmer", 3, "")));
        write (collections() / "Single.vltp", preset ("Solo", 3, R"(width="0.5")"));
        // Broken.vltp is cut off mid-attribute, Empty.vltb has no bytes, and NoPresets.vltb is a
        // well-formed bank with no entries. notes.txt has an extension that is not declared, and
        // no test expects an error for it.
        write (collections() / "Broken.vltp", "<VeltranePreset name=\"Half");
        write (collections() / "Empty.vltb", "");
        write (collections() / "NoPresets.vltb", "<VeltraneBank name=\"Nothing\"/>");
        write (collections() / "notes.txt", "not a preset");
    }

    // Restores the environment before deleting the folder. The error_code overload keeps
    // remove_all from throwing out of the destructor.
    ~PresetFiles()
    {
        for (const auto& [name, value] : previousValues)
            setVariable (name, value ? value->c_str() : nullptr);
        std::error_code ignored;
        fs::remove_all (home, ignored);
    }

#ifdef _WIN32
    // These paths must match the variables set in homeVariables, because the discovery test
    // compares the plug-in's reported locations with them.
    fs::path userBank() const { return home / "Veltrane" / "UserBank.vltb"; }
    fs::path collections() const { return home / "ProgramData" / "Veltrane"; }
#else
    fs::path userBank() const { return home / ".config" / "Veltrane" / "UserBank.vltb"; }
    fs::path collections() const { return home / ".local" / "share" / "Veltrane"; }
#endif

    static void write (const fs::path& file, const std::string& text)
    {
        fs::create_directories (file.parent_path());
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before any reader opens it.
        std::ofstream (file) << text;
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> homeVariables() const
    {
#ifdef _WIN32
        return {{"APPDATA", home.string()}, {"PROGRAMDATA", (home / "ProgramData").string()}};
#else
        // XDG_DATA_HOME is removed so that the collections folder falls back to HOME/.local/share,
        // where the files are written.
        return {{"HOME", home.string()}, {"XDG_DATA_HOME", std::nullopt}};
#endif
    }

    // Name and parameters are pasted in as given, so callers pass text without quote characters.
    // An empty name produces the nameless entry.
    static std::string preset (const std::string& name, int delayType, const std::string& parameters)
    {
        return "<VeltranePreset format=\"VLTP\" name=\"" + name + "\" delayType=\"" + std::to_string (delayType) +
               "\"><Parameters " + parameters + "/></VeltranePreset>";
    }

    static std::string bank (const std::string& name, const std::string& presets)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VeltraneBank format=\"VLTB\" name=\"" + name + "\">" +
               presets + "</VeltraneBank>";
    }

    fs::path home;
    // The names point at string literals from homeVariables, so they remain valid for the object's
    // whole life.
    std::vector<std::pair<const char*, std::optional<std::string>>> previousValues;
};

// Throws when the library offers no factory under the id, so the test fails with the id in its
// message instead of dereferencing null.
const clap_preset_discovery_factory& discoveryFactory (const char* id = presetDiscoveryFactoryId)
{
    const auto* factory =
        static_cast<const clap_preset_discovery_factory*> (clap_test::veltraneLibrary().entry().get_factory (id));
    if (factory == nullptr)
        throw std::runtime_error (std::string ("no factory ") + id);
    return *factory;
}

TEST (ClapPresetDiscovery, IsOfferedBesideThePluginFactory)
{
    const auto& entry = clap_test::veltraneLibrary().entry();
    const auto& factory = discoveryFactory();
    // The compatibility id must return the very same factory object, not a second copy.
    EXPECT_EQ (&discoveryFactory (presetDiscoveryFactoryIdCompat), &factory) << "the draft id names the same factory";
    // An id whose version suffix differs is not offered.
    EXPECT_EQ (entry.get_factory ("clap.preset-discovery-factory/9"), nullptr);
    EXPECT_EQ (entry.get_factory (nullptr), nullptr);

    ASSERT_EQ (factory.count (&factory), 1u);
    const auto* descriptor = factory.get_descriptor (&factory, 0);
    ASSERT_NE (descriptor, nullptr);
    EXPECT_EQ (descriptor->clap_version.major, 1u);
    EXPECT_STREQ (descriptor->name, "Veltrane presets");
    EXPECT_EQ (factory.get_descriptor (&factory, 1), nullptr);

    clap_preset_discovery_indexer indexer{};
    indexer.clap_version = {1, 2, 0};
    // Creation needs both the provider id from the single descriptor and an indexer; a different
    // id or a null indexer yields null.
    EXPECT_EQ (factory.create (&factory, &indexer, "com.orrinwood.other"), nullptr);
    EXPECT_EQ (factory.create (&factory, nullptr, descriptor->id), nullptr);
}

TEST (ClapPresetDiscovery, DeclaresTheFileTypesAndLocations)
{
    const PresetFiles files;
    clap_test::PresetIndexer indexer (discoveryFactory());
    ASSERT_TRUE (indexer.created());
    ASSERT_TRUE (indexer.init());
    // Only these two extensions are declared, in this order, so other files in a location are not
    // the provider's to read.
    EXPECT_EQ (indexer.extensions, (std::vector<std::string>{"vltp", "vltb"}));

    // The three locations come in a fixed order: the built-in program, the user bank file, then
    // the collections folder.
    ASSERT_EQ (indexer.locations.size(), 3u);
    const auto& builtIn = indexer.locations[0];
    EXPECT_EQ (builtIn.kind, presetLocationPlugin);
    EXPECT_EQ (builtIn.path, "") << "the plug-in's own location has no path";
    EXPECT_EQ (builtIn.flags, (uint32_t)presetIsFactoryContent);
    const auto& userBank = indexer.locations[1];
    EXPECT_EQ (userBank.kind, presetLocationFile);
    EXPECT_EQ (fs::path (userBank.path), files.userBank());
    EXPECT_EQ (userBank.flags, (uint32_t)presetIsUserContent);
    const auto& collections = indexer.locations[2];
    EXPECT_EQ (fs::path (collections.path), files.collections());
}

TEST (ClapPresetDiscovery, IndexesNamesKeysAndDelayTypesOfEveryLocation)
{
    const PresetFiles files;
    clap_test::PresetIndexer indexer (discoveryFactory());
    ASSERT_TRUE (indexer.init());
    // crawl walks every declared location. Each listing below joins the name, the load key and the
    // last feature, which is the delay type's text.
    const auto found = indexer.crawl();

    std::vector<std::string> listed;
    for (const auto& preset : found.presets)
        listed.push_back (preset.name + "|" + preset.loadKey + "|" + preset.features.back());
    // Keys of bank entries are their positions in the file, counted before nameless entries are
    // skipped, so Cloud keeps key 2. Each listing's delay type comes from the preset header.
    const std::vector<std::string> expected{
        "Factory Init|factory-init|Ceruvan Sync",
        "Warm Echo|0|Razo Zuvo",   // the header's delay type, not the Parameters' one
        "Cloud|2|Diffusion Cloud", // the nameless preset at 1 is left out, keys stay positions
        "Tape|0|Gravity Bloom",
        "Shimmer|1|Gravity Bloom",
        "Solo|(null)|Gravity Bloom", // a single-preset file needs no key
    };
    EXPECT_EQ (listed, expected);
    for (const auto& preset : found.presets)
    {
        SCOPED_TRACE (preset.name);
        EXPECT_EQ (preset.pluginIds, (std::vector<std::string>{"clap:com.orrinwood.veltrane"}));
        EXPECT_EQ (preset.features[0], "audio-effect");
        EXPECT_NE (preset.description.find ("Delay Type: "), std::string::npos);
    }
    // NoPresets.vltb and notes.txt add no error; the two failed files make the whole crawl report
    // failure while still listing every readable preset.
    EXPECT_EQ (found.errors.size(), 2u) << "the broken and the empty file";
    EXPECT_FALSE (found.succeeded);
}

// Reads one file at a time. A well-formed bank with no entries succeeds with zero presets, while a
// malformed, empty or missing file fails with exactly one error.
TEST (ClapPresetDiscovery, ReportsEachFileThatHoldsNoPresets)
{
    const PresetFiles files;
    clap_test::PresetIndexer indexer (discoveryFactory());
    ASSERT_TRUE (indexer.init());
    const struct
    {
        const char* file;
        bool succeeds;
        size_t presets;
    } cases[] = {
        {"Broken.vltp", false, 0},  {"Empty.vltb", false, 0}, {"NoPresets.vltb", true, 0},
        {"Missing.vltp", false, 0}, {"Single.vltp", true, 1}, {"Essentials.vltb", true, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto path = (files.collections() / c.file).string();
        const auto result = indexer.read (presetLocationFile, path.c_str());
        EXPECT_EQ (result.succeeded, c.succeeds);
        EXPECT_EQ (result.presets.size(), c.presets);
        EXPECT_EQ (result.errors.size(), c.succeeds ? 0u : 1u);
    }
    // A null path, a relative path and an unknown location kind are all refused.
    EXPECT_FALSE (indexer.read (presetLocationFile, nullptr).succeeded);
    EXPECT_FALSE (indexer.read (presetLocationFile, "relative/Single.vltp").succeeded);
    EXPECT_FALSE (indexer.read (7, nullptr).succeeded);
}

class ClapPresetLoad : public ::testing::Test
{
protected:
    // Declared before host, so the home variables are set before the instance is created and are
    // restored only after the host is destroyed.
    PresetFiles files;
    clap_test::TestHost host{clap_test::veltraneLibrary().factory()};
    const clap_plugin_preset_load* presetLoad = nullptr;

    void SetUp() override
    {
        ASSERT_NE (host.create(), nullptr);
        presetLoad = host.extension<clap_plugin_preset_load> (extPresetLoad);
        ASSERT_NE (presetLoad, nullptr);
        // The compatibility id must yield the same extension table.
        EXPECT_EQ (host.extension<clap_plugin_preset_load> (extPresetLoadCompat), presetLoad);
    }

    bool load (uint32_t kind, const std::string& location, const char* key)
    {
        // An empty location is passed as null, which is how the built-in program's location is
        // named.
        return presetLoad->from_location (host.plugin(), kind, location.empty() ? nullptr : location.c_str(), key);
    }

    // A snapshot of seven parameters whose map equality shows that a failed load changed nothing.
    std::map<std::string, double> values()
    {
        std::map<std::string, double> all;
        for (const char* name : {"Mix", "Delay Time", "Tempo Sync", "Delay Type", "Feedback", "Width", "Drive"})
            all[name] = host.paramValue (name);
        return all;
    }
};

// Loads Cloud by key 2 first, so that the later load of key 0 also proves that values a preset
// leaves out go back to their defaults: Delay Time returns from 500 to 375.
TEST_F (ClapPresetLoad, LoadsABankEntryByItsKeyAsTheEditorsLoadDoes)
{
    const auto bank = files.userBank().string();
    ASSERT_TRUE (load (presetLocationFile, bank, "2"));
    EXPECT_EQ (host.paramValue ("Delay Type"), 2.0);
    EXPECT_EQ (host.paramValue ("Tempo Sync"), 0.0);
    EXPECT_NEAR (host.paramValue ("Delay Time"), 500.0, 1e-3);

    ASSERT_TRUE (load (presetLocationFile, bank, "0"));
    EXPECT_NEAR (host.paramValue ("Mix"), 0.25, 1e-6);
    EXPECT_EQ (host.paramValue ("Delay Type"), 1.0) << "the header's delay type wins";
    // The bank's 0.9 is ignored and Feedback stays at its default of 0.6.
    EXPECT_NEAR (host.paramValue ("Feedback"), 0.6, 1e-6) << "feedback is fixed whatever a preset says";
    EXPECT_NEAR (host.paramValue ("Delay Time"), 375.0, 1e-3) << "absent values load their defaults";

    // presetLoads records what the plug-in reported to the host after each load; the last entry
    // belongs to the key 0 load.
    ASSERT_EQ (host.presetLoads.size(), 2u);
    const auto& told = host.presetLoads.back();
    EXPECT_FALSE (told.failed);
    EXPECT_EQ (told.kind, (uint32_t)presetLocationFile);
    EXPECT_EQ (told.location, bank);
    EXPECT_EQ (told.loadKey, "0");
    EXPECT_EQ (host.rescanValuesCalls, 2) << "the host re-reads the values after each load";

    // The host chose the preset; its values are not the user's edits to record.
    clap_test::OutputEvents out;
    // Flushing right after a load must emit no parameter events, since these values were chosen by
    // the host.
    host.params().flush (host.plugin(), nullptr, out.list());
    EXPECT_TRUE (out.events.empty());
    EXPECT_TRUE (host.threadViolations.empty());
}

TEST_F (ClapPresetLoad, LoadsSingleFilesAndTheBuiltInProgram)
{
    ASSERT_TRUE (load (presetLocationFile, (files.collections() / "Single.vltp").string(), nullptr));
    EXPECT_NEAR (host.paramValue ("Width"), 0.5, 1e-6);
    EXPECT_EQ (host.paramValue ("Delay Type"), 3.0);

    ASSERT_TRUE (load (presetLocationFile, (files.collections() / "Essentials.vltb").string(), "0"));
    EXPECT_NEAR (host.paramValue ("Drive"), 0.5, 1e-6);

    // The built-in program resets Mix and Width to their defaults, and the host records its null
    // location as "(null)".
    ASSERT_TRUE (load (presetLocationPlugin, "", "factory-init"));
    EXPECT_NEAR (host.paramValue ("Mix"), 0.4, 1e-6);
    EXPECT_NEAR (host.paramValue ("Width"), 1.5, 1e-6);
    EXPECT_EQ (host.paramValue ("Delay Type"), 0.0);
    EXPECT_EQ (host.presetLoads.back().loadKey, "factory-init");
    EXPECT_EQ (host.presetLoads.back().location, "(null)");
}

TEST_F (ClapPresetLoad, FailuresAreReportedAndChangeNothing)
{
    // Loading Single.vltp first leaves a state that differs from the defaults, so a failure that
    // reset parameters would show in the comparison.
    ASSERT_TRUE (load (presetLocationFile, (files.collections() / "Single.vltp").string(), nullptr));
    const auto before = values();
    host.presetLoads.clear();
    const int rescans = host.rescanValuesCalls;

    const auto folder = files.collections();
    // Key 1 names the nameless entry, which indexing also leaves out, and key 9 lies past the
    // bank's three entries.
    const struct
    {
        const char* what;
        uint32_t kind;
        std::string location;
        const char* key;
    } cases[] = {
        {"malformed file", presetLocationFile, (folder / "Broken.vltp").string(), nullptr},
        {"empty file", presetLocationFile, (folder / "Empty.vltb").string(), "0"},
        {"missing file", presetLocationFile, (folder / "Missing.vltp").string(), nullptr},
        {"bank without a key", presetLocationFile, files.userBank().string(), nullptr},
        {"key of the nameless preset", presetLocationFile, files.userBank().string(), "1"},
        {"key past the end", presetLocationFile, files.userBank().string(), "9"},
        {"bank without presets", presetLocationFile, (folder / "NoPresets.vltb").string(), "0"},
        {"relative path", presetLocationFile, "Veltrane/Single.vltp", nullptr},
        {"unknown built-in", presetLocationPlugin, "", "factory-exit"},
        {"built-in without a key", presetLocationPlugin, "", nullptr},
        {"unknown kind", 5, "", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        host.presetLoads.clear();
        // Every failure must return false, produce exactly one failed report with a message, and
        // leave all sampled values untouched.
        EXPECT_FALSE (load (c.kind, c.location, c.key));
        ASSERT_EQ (host.presetLoads.size(), 1u);
        EXPECT_TRUE (host.presetLoads[0].failed);
        EXPECT_FALSE (host.presetLoads[0].message.empty());
        EXPECT_EQ (values(), before);
    }
    // Failed loads never ask the host to re-read values.
    EXPECT_EQ (host.rescanValuesCalls, rescans);
}
} // namespace
