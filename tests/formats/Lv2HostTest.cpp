#include "engine/controls/ParameterTable.h"
#include "processor/VeltraneAudioProcessor.h"
#include "support/CorpusRender.h"

#include "Lv2Bundle.h"

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The built bundle run through lilv as LV2 hosts run it: values set on the control ports are
// heard exactly, the state keeps everything (also when saved straight after a change), and
// states saved by 0.9.0, which had no control ports, load to the values they held.
namespace
{
using namespace veltrane::saved_files;
using veltrane::test::lv2PluginUri;

class Urids
{
public:
    Urids()
    {
        map.handle = this;
        map.map = [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<Urids*> (self)->idOf (uri); };
        unmap.handle = this;
        unmap.unmap = [] (LV2_URID_Unmap_Handle self, LV2_URID id)
        {
            auto& uris = static_cast<Urids*> (self)->uris;
            return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
        };
    }
    LV2_URID idOf (const char* uri)
    {
        const auto [it, added] = ids.emplace (uri, (LV2_URID)ids.size() + 1);
        if (added)
            uris.push_back (uri);
        return it->second;
    }
    LV2_URID_Map map{};
    LV2_URID_Unmap unmap{};

private:
    std::map<std::string, LV2_URID> ids;
    std::deque<std::string> uris;
};

struct World
{
    World() : world (lilv_world_new()), plugin (veltrane::test::loadBuiltBundle (world)) {}
    ~World() { lilv_world_free (world); }
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    Urids urids;
};

// One instance with every port connected; control ports start at their defaults, as a host
// sets them. It is activated at the first render, after what a host sets up before playing.
class Lv2Host
{
public:
    explicit Lv2Host (World& w) : world (w)
    {
        const LV2_Feature mapFeature{LV2_URID__map, &world.urids.map},
            unmapFeature{LV2_URID__unmap, &world.urids.unmap};
        const LV2_Feature* features[] = {&mapFeature, &unmapFeature, nullptr};
        instance = lilv_plugin_instantiate (world.plugin, renderRate, features);
        if (instance == nullptr)
            return;
        const auto ports = lilv_plugin_get_num_ports (world.plugin);
        values.assign (ports, 0.0f);
        lilv_plugin_get_port_ranges_float (world.plugin, nullptr, nullptr, values.data());
        audio.assign (ports, std::vector<float> ((size_t)renderFrames, 0.0f));
        events.assign (ports, std::vector<uint64_t> (8, 0));
        auto* control = lilv_new_uri (world.world, LV2_CORE__ControlPort);
        auto* audioPort = lilv_new_uri (world.world, LV2_CORE__AudioPort);
        for (uint32_t i = 0; i < ports; ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index (world.plugin, i);
            void* data = &events[i][0];
            if (lilv_port_is_a (world.plugin, port, control))
                data = &values[i];
            else if (lilv_port_is_a (world.plugin, port, audioPort))
                data = audio[i].data();
            else // an empty atom sequence
                events[i][0] = (uint64_t)world.urids.idOf ("http://lv2plug.in/ns/ext/atom#Sequence") << 32 | 8u;
            lilv_instance_connect_port (instance, i, data);
        }
        lilv_node_free (control);
        lilv_node_free (audioPort);
    }
    ~Lv2Host()
    {
        if (active)
            lilv_instance_deactivate (instance);
        if (instance != nullptr)
            lilv_instance_free (instance);
    }
    bool started() const { return instance != nullptr; }

    // Sets a control port by its symbol, as a host's generic controls do.
    void set (const char* symbol, float value)
    {
        auto* name = lilv_new_string (world.world, symbol);
        const auto* port = lilv_plugin_get_port_by_symbol (world.plugin, name);
        lilv_node_free (name);
        ASSERT_NE (port, nullptr) << symbol;
        values[lilv_port_get_index (world.plugin, port)] = value;
    }

    // The corpus' render input in blocks of renderBlock frames; channel 0 then channel 1.
    std::vector<float> render()
    {
        if (!std::exchange (active, true))
            lilv_instance_activate (instance);
        const auto input = renderInput();
        std::vector<float> output (input.size());
        const auto in = [this] (const char* symbol) { return index (symbol); };
        for (int start = 0; start < renderFrames; start += renderBlock)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                auto& buffer = audio[in (ch == 0 ? "audio_in_1" : "audio_in_2")];
                std::copy_n (input.data() + ch * renderFrames + start, renderBlock, buffer.data());
            }
            lilv_instance_run (instance, renderBlock);
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto& buffer = audio[in (ch == 0 ? "audio_out_1" : "audio_out_2")];
                std::copy_n (buffer.data(), renderBlock, output.data() + ch * renderFrames + start);
            }
        }
        return output;
    }

    // The state as a host saves it: the plug-in's properties and the control ports' values.
    std::string saveState()
    {
        auto* state = lilv_state_new_from_instance (
            world.plugin, instance, &world.urids.map, nullptr, nullptr, nullptr, nullptr,
            [] (const char* symbol, void* self, uint32_t* size, uint32_t* type) -> const void*
            {
                auto& host = *static_cast<Lv2Host*> (self);
                *size = sizeof (float);
                *type = host.world.urids.idOf ("http://lv2plug.in/ns/ext/atom#Float");
                return &host.values[host.index (symbol)];
            },
            this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
        char* text = lilv_state_to_string (world.world, &world.urids.map, &world.urids.unmap, state,
                                           "urn:veltrane:test", nullptr);
        std::string result = text;
        lilv_free (text);
        lilv_state_free (state);
        return result;
    }

    // Restores a state as a host does: the plug-in's properties, then the port values it holds.
    void restoreState (LilvState* state)
    {
        lilv_state_restore (
            state, instance,
            [] (const char* symbol, void* self, const void* value, uint32_t size, uint32_t)
            {
                // Values of ports the plug-in no longer has (0.9.0's freeWheeling) are dropped.
                auto& host = *static_cast<Lv2Host*> (self);
                if (const auto port = host.index (symbol); size == sizeof (float) && port < host.values.size())
                    std::memcpy (&host.values[port], value, sizeof (float));
            },
            this, 0, nullptr);
    }
    void restoreState (const std::string& text)
    {
        auto* state = lilv_state_new_from_string (world.world, &world.urids.map, text.c_str());
        ASSERT_NE (state, nullptr);
        restoreState (state);
        lilv_state_free (state);
    }

    uint32_t index (const char* symbol)
    {
        auto* name = lilv_new_string (world.world, symbol);
        const auto* port = lilv_plugin_get_port_by_symbol (world.plugin, name);
        lilv_node_free (name);
        return port != nullptr ? lilv_port_get_index (world.plugin, port) : UINT32_MAX;
    }

private:
    World& world;
    LilvInstance* instance = nullptr;
    bool active = false;
    std::vector<float> values;
    std::vector<std::vector<float>> audio;
    std::vector<std::vector<uint64_t>> events;
};

using Settings = std::map<std::string, float>;

// Settings whose sound tells small differences apart: a long diffuse repeat heard at full level.
const Settings diffuseSettings{{"tempoSync", 0.0f}, {"delayMs", 250.0f},  {"mix", 0.5f},
                               {"delayType", 2.0f}, {"stereoMode", 1.0f}, {"repeat", 13.0f}};

// What the processor itself renders at these settings, in the same blocks.
std::vector<float> processorRender (const Settings& settings)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    veltrane::VeltraneAudioProcessor processor;
    for (const auto& [id, value] : settings)
        processor.setParameterValue (id, value);
    return renderThrough (processor);
}

void setAll (Lv2Host& host, const Settings& settings)
{
    for (const auto& [id, value] : settings)
        host.set (id.c_str(), value);
}

// The 0.9.0 state in the form its LV2 saved: the processor's state, base64 in JUCE's encoding,
// under the plug-in's StateString property, beside the ports 0.9.0 had.
std::string stateFileOf090 (const std::filesystem::path& juceState)
{
    std::ifstream file (juceState, std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    const auto text = juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding();
    return std::string ("@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                        "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                        "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                        "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                        "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                        "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n"
                        "<>\n\ta pset:Preset ;\n\tlv2:appliesTo <") +
           lv2PluginUri +
           "> ;\n\tlv2:port [\n\t\tlv2:symbol \"enabled\" ;\n\t\tpset:value 1.0\n\t] , [\n"
           "\t\tlv2:symbol \"freeWheeling\" ;\n\t\tpset:value 0.0\n\t] ;\n\tstate:state [\n\t\t<" +
           lv2PluginUri + ":StateString> \"" + text.toStdString() + "\"\n\t] .\n";
}
} // namespace

TEST (Lv2Host, ValuesSetOnThePortsAreHeardExactly)
{
    World world;
    ASSERT_NE (world.plugin, nullptr);
    Lv2Host host (world);
    ASSERT_TRUE (host.started());
    setAll (host, diffuseSettings);
    const auto rendered = host.render();
    EXPECT_EQ (movedSamples (rendered, processorRender (diffuseSettings)), 0u);
    // And the ports matter: at the defaults the render is another.
    EXPECT_GT (movedSamples (rendered, processorRender ({{"tempoSync", 0.0f}})), 0u);
}

TEST (Lv2Host, TheStateKeepsEveryValueAlsoWhenSavedStraightAfterAChange)
{
    World world;
    ASSERT_NE (world.plugin, nullptr);
    const auto expected = processorRender (diffuseSettings);
    for (const bool runFirst : {true, false})
    {
        SCOPED_TRACE (runFirst ? "saved after a block" : "saved straight after the change");
        std::string saved;
        {
            Lv2Host host (world);
            ASSERT_TRUE (host.started());
            if (runFirst)
            {
                setAll (host, diffuseSettings);
                host.render();
            }
            else
            {
                host.render();
                setAll (host, diffuseSettings);
            }
            saved = host.saveState();
        }
        Lv2Host reloaded (world);
        reloaded.restoreState (saved);
        EXPECT_EQ (movedSamples (reloaded.render(), expected), 0u);
    }
}

TEST (Lv2Host, StatesSavedBy090LoadToTheValuesTheyHeld)
{
    const auto path = savedPath ("state.lv2/state.ttl");
    const char* flag = std::getenv ("VELTRANE_WRITE_SAVED_FILES");
    if (!std::filesystem::exists (path) && flag != nullptr && std::string (flag) == "1")
    {
        std::filesystem::create_directories (path.parent_path());
        std::ofstream (path) << stateFileOf090 (savedPath ("state.juce"));
    }
    ASSERT_TRUE (std::filesystem::exists (path));

    World world;
    ASSERT_NE (world.plugin, nullptr);
    auto* state = lilv_state_new_from_file (world.world, &world.urids.map, nullptr, path.c_str());
    ASSERT_NE (state, nullptr);
    Lv2Host host (world);
    ASSERT_TRUE (host.started());
    // A host that kept no port values for the new ports leaves them at their defaults.
    host.restoreState (state);
    lilv_state_free (state);
    EXPECT_EQ (movedSamples (host.render(), readRender (savedPath ("state.juce.f32"))), 0u);
}
