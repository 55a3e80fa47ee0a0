/*
 * Gives every port of one LV2 plug-in a buffer, using the plug-in's Lilv description, and connects
 * those buffers to an instance. The constructor walks the ports in index order and records, for
 * each one, a kind and an index into the buffer list of that kind. connect walks the same list, so
 * port i always gets the buffer recorded for it. All buffers are allocated in the constructor, and
 * the lists never grow afterwards, so the pointers handed out stay valid. setControl and
 * prepareEvents write into these buffers between runs. Ports of any other class share one zeroed
 * scratch buffer of blockFrames floats.
 */
#include "Lv2Ports.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/patch/patch.h>

#include <cmath>

namespace veltrane::bench
{
namespace
{
// Takes the port's declared default value, else its minimum, else 0.
float defaultValue (const LilvPlugin* plugin, const LilvPort* port)
{
    LilvNode* fallback = nullptr;
    LilvNode* minimum = nullptr;
    LilvNode* maximum = nullptr;
    lilv_port_get_range (plugin, port, &fallback, &minimum, &maximum);
    float value = 0.0f;
    if (fallback != nullptr)
        value = lilv_node_as_float (fallback);
    else if (minimum != nullptr)
        value = lilv_node_as_float (minimum);
    lilv_node_free (fallback);
    lilv_node_free (minimum);
    lilv_node_free (maximum);
    // A NaN or infinite value is replaced by 0.
    return std::isfinite (value) ? value : 0.0f;
}
} // namespace

Lv2Ports::Lv2Ports (LilvWorld* world, const LilvPlugin* plugin, UridTable& urids_, int blockFrames)
    : urids (urids_), unused ((std::size_t)blockFrames, 0.0f)
{
    LilvNode* audio = lilv_new_uri (world, LV2_CORE__AudioPort);
    LilvNode* control = lilv_new_uri (world, LV2_CORE__ControlPort);
    LilvNode* atom = lilv_new_uri (world, LV2_ATOM__AtomPort);
    LilvNode* input = lilv_new_uri (world, LV2_CORE__InputPort);

    const std::uint32_t count = lilv_plugin_get_num_ports (plugin);
    for (std::uint32_t index = 0; index < count; ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
        // False both for output ports and for ports declared as neither input nor output.
        const bool isInput = lilv_port_is_a (plugin, port, input);
        // A port whose class is not recognised keeps Kind::other with index 0 and is later
        // connected to the scratch buffer.
        Port entry{Kind::other, lilv_node_as_string (lilv_port_get_symbol (plugin, port)), 0};
        if (lilv_port_is_a (plugin, port, audio))
        {
            auto& list = isInput ? audioIn : audioOut;
            // The index is the list size before the new buffer is appended, which is that buffer's
            // position; the second audio input gets 1.
            entry = {isInput ? Kind::audioIn : Kind::audioOut, entry.symbol, list.size()};
            list.emplace_back ((std::size_t)blockFrames, 0.0f);
        }
        else if (lilv_port_is_a (plugin, port, control))
        {
            entry = {isInput ? Kind::controlIn : Kind::controlOut, entry.symbol, controls.size()};
            // Control outputs start at 0; inputs start at their defaults until setControl changes
            // them.
            controls.push_back (isInput ? defaultValue (plugin, port) : 0.0f);
        }
        else if (lilv_port_is_a (plugin, port, atom))
        {
            auto& list = isInput ? eventsIn : eventsOut;
            entry = {isInput ? Kind::eventsIn : Kind::eventsOut, entry.symbol, list.size()};
            // 65536 bytes make 8192 zeroed 64-bit words.
            list.emplace_back (eventBytes / sizeof (std::uint64_t), 0);
        }
        ports.push_back (entry);
    }
    for (LilvNode* node : {audio, control, atom, input})
        lilv_node_free (node);
}

// Linear search; the first control input with a matching symbol wins, and outputs of that symbol
// are never changed.
bool Lv2Ports::setControl (const std::string& symbol, float value)
{
    for (const auto& port : ports)
        if (port.kind == Kind::controlIn && port.symbol == symbol)
        {
            controls[port.buffer] = value;
            return true;
        }
    return false;
}

void Lv2Ports::connect (LilvInstance* instance)
{
    for (std::uint32_t index = 0; index < ports.size(); ++index)
    {
        const auto& port = ports[index];
        void* data = unused.data();
        switch (port.kind)
        {
        case Kind::audioIn:
            data = audioIn[port.buffer].data();
            break;
        case Kind::audioOut:
            data = audioOut[port.buffer].data();
            break;
        case Kind::controlIn:
        case Kind::controlOut:
            data = &controls[port.buffer];
            break;
        case Kind::eventsIn:
            data = eventsIn[port.buffer].data();
            break;
        case Kind::eventsOut:
            data = eventsOut[port.buffer].data();
            break;
        case Kind::other:
            break;
        }
        // The loop index equals the plug-in's port index because `ports` was filled in that same
        // order.
        lilv_instance_connect_port (instance, index, data);
    }
}

void Lv2Ports::prepareEvents (const std::vector<std::pair<LV2_URID, float>>& propertyValues)
{
    LV2_Atom_Forge forge;
    // The forge takes its own type URIDs from this table, so they match the ids the plug-in gets
    // through urid:map.
    lv2_atom_forge_init (&forge, urids.mapInterface());
    const auto patchSet = urids.map (LV2_PATCH__Set);
    const auto patchProperty = urids.map (LV2_PATCH__property);
    const auto patchValue = urids.map (LV2_PATCH__value);
    for (auto& buffer : eventsIn)
    {
        // The forge writes at most eventBytes bytes into this buffer.
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<std::uint8_t*> (buffer.data()), eventBytes);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        for (const auto& [property, value] : propertyValues)
        {
            // Every message is stamped at frame 0, so it takes effect before any audio of the
            // block.
            lv2_atom_forge_frame_time (&forge, 0);
            LV2_Atom_Forge_Frame object;
            // Each message is a patch:Set object with id 0, whose property key holds the URID and
            // whose value key holds the float.
            lv2_atom_forge_object (&forge, &object, 0, patchSet);
            lv2_atom_forge_key (&forge, patchProperty);
            lv2_atom_forge_urid (&forge, property);
            lv2_atom_forge_key (&forge, patchValue);
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }
        // Closing the frame fixes the sequence size; with no property values the buffer holds an
        // empty sequence.
        lv2_atom_forge_pop (&forge, &sequence);
    }
    // An output sequence starts as an empty chunk whose size is the room the plug-in may fill.
    for (auto& buffer : eventsOut)
    {
        auto* atom = reinterpret_cast<LV2_Atom*> (buffer.data());
        // 65536 − 8 = 65528 bytes of room after the atom header.
        atom->size = eventBytes - sizeof (LV2_Atom);
        atom->type = urids.map (LV2_ATOM__Chunk);
    }
}
} // namespace veltrane::bench
