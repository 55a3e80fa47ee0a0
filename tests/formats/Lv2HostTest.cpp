#include "engine/controls/ParameterTable.h"

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The built LV2 bundle through lilv, as LV2 hosts run it: hosts that give the block lengths in
// either integer size can start it, and a host's patch:Get is answered with every parameter's value.
namespace
{
constexpr const char* pluginUri = "https://orrinwood.example/plugins/veltrane";
constexpr uint32_t blockFrames = 256;
constexpr uint32_t sequenceBytes = 1 << 16;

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

// An atom sequence buffer, 8-byte aligned.
struct SequenceBuffer
{
    std::vector<uint64_t> words = std::vector<uint64_t> (sequenceBytes / 8);
    LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*> (words.data()); }
};

class Lv2Host
{
public:
    // `integerBytes`: how many bytes the host's integer options have (4, or 8 as Audacity's).
    explicit Lv2Host (uint32_t integerBytes)
    {
        world = lilv_world_new();
        auto* bundle = lilv_new_file_uri (world, nullptr, VELTRANE_LV2_BUNDLE "/");
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);
        auto* uri = lilv_new_uri (world, pluginUri);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
        if (plugin == nullptr)
            return;

        const auto intType = urids.idOf (LV2_ATOM__Int);
        for (const char* key : {LV2_BUF_SIZE__minBlockLength, LV2_BUF_SIZE__maxBlockLength,
                                LV2_BUF_SIZE__nominalBlockLength, LV2_BUF_SIZE__sequenceSize})
        {
            const bool isSequenceSize = std::strcmp (key, LV2_BUF_SIZE__sequenceSize) == 0;
            integers64.push_back (isSequenceSize ? sequenceBytes : blockFrames);
            integers32.push_back ((int32_t)integers64.back());
        }
        for (size_t i = 0; i < integers64.size(); ++i)
        {
            const char* keys[] = {LV2_BUF_SIZE__minBlockLength, LV2_BUF_SIZE__maxBlockLength,
                                  LV2_BUF_SIZE__nominalBlockLength, LV2_BUF_SIZE__sequenceSize};
            const void* value = integerBytes == 8 ? (const void*)&integers64[i] : (const void*)&integers32[i];
            options.push_back ({LV2_OPTIONS_INSTANCE, 0, urids.idOf (keys[i]), integerBytes, intType, value});
        }
        options.push_back (
            {LV2_OPTIONS_INSTANCE, 0, urids.idOf (LV2_PARAMETERS__sampleRate), 4, urids.idOf (LV2_ATOM__Float), &rate});
        options.push_back ({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});

        const LV2_Feature mapFeature{LV2_URID__map, &urids.map}, unmapFeature{LV2_URID__unmap, &urids.unmap},
            optionsFeature{LV2_OPTIONS__options, options.data()}, bounded{LV2_BUF_SIZE__boundedBlockLength, nullptr};
        const LV2_Feature* features[] = {&mapFeature, &unmapFeature, &optionsFeature, &bounded, nullptr};
        instance = lilv_plugin_instantiate (plugin, rate, features);
        if (instance == nullptr)
            return;

        audio.assign (lilv_plugin_get_num_ports (plugin), std::vector<float> (blockFrames, 0.0f));
        controls.assign (lilv_plugin_get_num_ports (plugin), 0.0f);
        auto* atomPort = lilv_new_uri (world, LV2_ATOM__AtomPort);
        auto* audioPort = lilv_new_uri (world, LV2_CORE__AudioPort);
        auto* inputPort = lilv_new_uri (world, LV2_CORE__InputPort);
        for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, i);
            if (lilv_port_is_a (plugin, port, atomPort))
                lilv_instance_connect_port (
                    instance, i, lilv_port_is_a (plugin, port, inputPort) ? control.sequence() : notify.sequence());
            else if (lilv_port_is_a (plugin, port, audioPort))
                lilv_instance_connect_port (instance, i, audio[i].data());
            else
            {
                controls[i] = 1.0f; // "enabled" on; the other control ports ignore it
                lilv_instance_connect_port (instance, i, &controls[i]);
            }
        }
        lilv_node_free (atomPort);
        lilv_node_free (audioPort);
        lilv_node_free (inputPort);
        lilv_instance_activate (instance);
    }

    ~Lv2Host()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        lilv_world_free (world);
    }

    bool started() const { return instance != nullptr; }

    // One block: the messages `write` forges go in; the patch:Set messages that come out are
    // returned as parameter id -> value.
    template <typename Write> std::map<std::string, float> run (Write&& write)
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &urids.map);
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (control.sequence()), sequenceBytes);
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_sequence_head (&forge, &frame, 0);
        write (forge);
        lv2_atom_forge_pop (&forge, &frame);
        notify.sequence()->atom.size = sequenceBytes - sizeof (LV2_Atom);
        notify.sequence()->atom.type = urids.idOf (LV2_ATOM__Sequence);

        lilv_instance_run (instance, blockFrames);

        std::map<std::string, float> sets;
        const auto setType = urids.idOf (LV2_PATCH__Set);
        const std::string prefix = std::string (pluginUri) + ":";
        LV2_ATOM_SEQUENCE_FOREACH (notify.sequence(), event)
        {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != setType)
                continue;
            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, urids.idOf (LV2_PATCH__property), &property, urids.idOf (LV2_PATCH__value),
                                 &value, 0);
            if (property == nullptr || value == nullptr)
                continue;
            const std::string uri = urids.unmap.unmap (urids.unmap.handle, ((const LV2_Atom_URID*)property)->body);
            sets[uri.substr (prefix.size())] = ((const LV2_Atom_Float*)value)->body;
        }
        return sets;
    }

    void patchSet (LV2_Atom_Forge& forge, const char* id, float value)
    {
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &frame, 0, urids.idOf (LV2_PATCH__Set));
        lv2_atom_forge_key (&forge, urids.idOf (LV2_PATCH__property));
        lv2_atom_forge_urid (&forge, urids.idOf ((std::string (pluginUri) + ":" + id).c_str()));
        lv2_atom_forge_key (&forge, urids.idOf (LV2_PATCH__value));
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &frame);
    }

    void patchGet (LV2_Atom_Forge& forge)
    {
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &frame, 0, urids.idOf (LV2_PATCH__Get));
        lv2_atom_forge_pop (&forge, &frame);
    }

private:
    Urids urids;
    float rate = 48000.0f;
    std::vector<int64_t> integers64;
    std::vector<int32_t> integers32;
    std::vector<LV2_Options_Option> options;
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    std::vector<std::vector<float>> audio;
    std::vector<float> controls;
    SequenceBuffer control, notify;
};
} // namespace

TEST (Lv2Host, StartsWhateverSizeTheHostsIntegerOptionsHave)
{
    for (const uint32_t bytes : {4u, 8u})
    {
        SCOPED_TRACE (std::to_string (bytes) + "-byte integers");
        Lv2Host host (bytes);
        ASSERT_TRUE (host.started());
        host.run ([] (LV2_Atom_Forge&) {});
    }
}

TEST (Lv2Host, AnswersAPropertyRequestWithEveryParametersValue)
{
    Lv2Host host (4);
    ASSERT_TRUE (host.started());
    host.run ([&] (LV2_Atom_Forge& forge) { host.patchSet (forge, "delayMs", 250.0f); });

    // Without a request only changes are told (JUCE's client tells the bypass every block).
    const auto unasked = host.run ([] (LV2_Atom_Forge&) {});
    EXPECT_EQ (unasked.count ("mix"), 0u);
    EXPECT_EQ (unasked.count ("delayMs"), 0u);

    const auto answer = host.run ([&] (LV2_Atom_Forge& forge) { host.patchGet (forge); });
    ASSERT_EQ (answer.size(), veltrane::engine::parameterCount);
    for (const auto& row : veltrane::engine::parameterTable)
    {
        SCOPED_TRACE (row.id);
        ASSERT_EQ (answer.count (row.id), 1u);
        // JUCE's client passes the host's value through the normalised form (250 comes back a
        // float step away); the defaults are exact.
        if (std::string (row.id) == "delayMs")
            EXPECT_NEAR (answer.at (row.id), 250.0f, 1e-3f);
        else
            EXPECT_EQ (answer.at (row.id), row.defaultValue);
    }
}
