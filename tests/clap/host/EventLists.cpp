/*
 * Adapts the CLAP C event-list interfaces for tests. InputEvents keeps heap copies of the events
 * it builds and serves them by index through the clap_input_events callbacks. OutputEvents records
 * each event the plug-in pushes as a Recorded entry, until capacity is reached. Both store their
 * own address in ctx, so a list() pointer is tied to the object it came from.
 */
#include "EventLists.h"

#include <cstring>

namespace clap_test
{
using namespace clap_abi;

InputEvents::InputEvents()
{
    interface.ctx = this;
    interface.size = [] (const clap_input_events* l)
    { return (uint32_t) static_cast<const InputEvents*> (l->ctx)->events.size(); };
    interface.get = [] (const clap_input_events* l, uint32_t index) -> const clap_event_header*
    {
        const auto& events = static_cast<const InputEvents*> (l->ctx)->events;
        // An index past the end gives nullptr instead of reading out of bounds.
        return index < events.size() ? events[index] : nullptr;
    };
}

template <typename Event> void InputEvents::add (const Event& event)
{
    // Each event gets its own heap copy, so the header pointers stay valid as the vectors grow. A
    // shared_ptr<void> made from a shared_ptr<Event> still deletes the object as an Event.
    auto copy = std::make_shared<Event> (event);
    events.push_back (&copy->header);
    storage.push_back (std::move (copy));
}

void InputEvents::addParamValue (uint32_t time, clap_id id, double value, uint16_t space)
{
    clap_event_param_value event{};
    // Header fields in order: size, time, space id, type, and flags of 0.
    event.header = {sizeof (event), time, space, eventParamValue, 0};
    event.param_id = id;
    event.note_id = -1;
    // In CLAP, -1 in these fields means any port, channel, key or note.
    event.port_index = event.channel = event.key = -1;
    event.value = value;
    add (event);
}

void InputEvents::addParamMod (uint32_t time, clap_id id, double amount, int32_t noteId)
{
    clap_event_param_mod event{};
    event.header = {sizeof (event), time, coreEventSpace, eventParamMod, 0};
    event.param_id = id;
    event.note_id = noteId;
    event.port_index = event.channel = event.key = -1;
    event.amount = amount;
    add (event);
}

void InputEvents::addTransport (uint32_t time, double tempo)
{
    clap_event_transport event{};
    event.header = {sizeof (event), time, coreEventSpace, eventTransport, 0};
    // Marks the tempo as valid and the transport as playing; every other transport field stays
    // zero.
    event.flags = transportHasTempo | transportIsPlaying;
    event.tempo = tempo;
    add (event);
}

OutputEvents::OutputEvents (size_t c) : capacity (c)
{
    interface.ctx = this;
    interface.try_push = [] (const clap_output_events* l, const clap_event_header* header)
    {
        auto& self = *static_cast<OutputEvents*> (l->ctx);
        // Once capacity events are stored, the push is refused and the plug-in sees false.
        if (self.events.size() >= self.capacity)
            return false;
        // Events other than parameter values and gestures are recorded with invalidId and a value
        // of 0.
        Recorded recorded{header->type, invalidId, 0.0, header->flags};
        if (header->type == eventParamValue)
        {
            const auto& event = reinterpret_cast<const clap_event_param_value&> (*header);
            recorded.paramId = event.param_id;
            recorded.value = event.value;
        }
        else if (header->type == eventParamGestureBegin || header->type == eventParamGestureEnd)
        {
            recorded.paramId = reinterpret_cast<const clap_event_param_gesture&> (*header).param_id;
        }
        self.events.push_back (recorded);
        return true;
    };
}
} // namespace clap_test
