#pragma once

#include "clap/abi/Events.h"

#include <memory>
#include <vector>

namespace clap_test
{
// Events handed to the plug-in, in the order added (callers add them by time).
class InputEvents
{
public:
    InputEvents();
    void addParamValue (uint32_t time, clap_abi::clap_id id, double value, uint16_t space = clap_abi::coreEventSpace);
    // A modulation amount; a note id other than -1 aims it at one voice.
    void addParamMod (uint32_t time, clap_abi::clap_id id, double amount, int32_t noteId = -1);
    void addTransport (uint32_t time, double tempo);
    const clap_abi::clap_input_events* list() const { return &interface; }
    size_t size() const { return events.size(); }

private:
    template <typename Event> void add (const Event& event);

    std::vector<std::shared_ptr<void>> storage;
    std::vector<const clap_abi::clap_event_header*> events;
    clap_abi::clap_input_events interface {
    };
};

// Events the plug-in hands to the host; refuses pushes beyond `capacity`.
class OutputEvents
{
public:
    struct Recorded
    {
        uint16_t type;
        clap_abi::clap_id paramId;
        double value;
        uint32_t flags;
    };

    explicit OutputEvents (size_t capacity = 1u << 20);
    const clap_abi::clap_output_events* list() const { return &interface; }
    std::vector<Recorded> events;
    size_t capacity;

private:
    clap_abi::clap_output_events interface {
    };
};
} // namespace clap_test
