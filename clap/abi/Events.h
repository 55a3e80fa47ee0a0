#pragma once

#include "clap/abi/Core.h"

namespace clap_abi
{
struct clap_event_header
{
    uint32_t size; // of the whole event, header included
    uint32_t time; // sample offset within the block
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
};

inline constexpr uint16_t coreEventSpace = 0;

enum : uint32_t
{
    eventIsLive = 1u << 0,
    eventDontRecord = 1u << 1,
};

enum : uint16_t
{
    eventNoteOn = 0,
    eventNoteOff = 1,
    eventNoteChoke = 2,
    eventNoteEnd = 3,
    eventNoteExpression = 4,
    eventParamValue = 5,
    eventParamMod = 6,
    eventParamGestureBegin = 7,
    eventParamGestureEnd = 8,
    eventTransport = 9,
    eventMidi = 10,
    eventMidiSysex = 11,
    eventMidi2 = 12,
};

struct clap_event_param_value
{
    clap_event_header header;
    clap_id param_id;
    void* cookie;
    int32_t note_id; // -1 for "any"
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value; // plain value, in the parameter's own unit
};

// A temporary offset on top of a parameter's value, in the value's own unit; amount 0 ends it.
// A note id, port, channel or key other than -1 aims it at one voice only.
struct clap_event_param_mod
{
    clap_event_header header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double amount;
};
struct clap_event_param_gesture
{
    clap_event_header header;
    clap_id param_id;
};

// Beat and second positions are fixed point with 31 fractional bits.
inline constexpr double fixedPointFactor = 2147483648.0;

enum : uint32_t
{
    transportHasTempo = 1u << 0,
    transportHasBeatsTimeline = 1u << 1,
    transportHasSecondsTimeline = 1u << 2,
    transportHasTimeSignature = 1u << 3,
    transportIsPlaying = 1u << 4,
    transportIsRecording = 1u << 5,
    transportIsLoopActive = 1u << 6,
    transportIsWithinPreRoll = 1u << 7,
};

struct clap_event_transport
{
    clap_event_header header;
    uint32_t flags;
    int64_t song_pos_beats;
    int64_t song_pos_seconds;
    double tempo; // beats per minute
    double tempo_inc;
    int64_t loop_start_beats;
    int64_t loop_end_beats;
    int64_t loop_start_seconds;
    int64_t loop_end_seconds;
    int64_t bar_start;
    int32_t bar_number;
    uint16_t tsig_num;
    uint16_t tsig_denom;
};

struct clap_input_events
{
    void* ctx;
    uint32_t (*size) (const clap_input_events* list);
    const clap_event_header* (*get) (const clap_input_events* list, uint32_t index);
};

struct clap_output_events
{
    void* ctx;
    bool (*try_push) (const clap_output_events* list, const clap_event_header* event);
};

static_assert (sizeof (clap_event_header) == 16);
static_assert (sizeof (clap_event_param_value) == 56 && offsetof (clap_event_param_value, value) == 48);
static_assert (offsetof (clap_event_param_value, cookie) == 24 && offsetof (clap_event_param_value, key) == 40);
static_assert (sizeof (clap_event_param_mod) == 56 && offsetof (clap_event_param_mod, amount) == 48);
static_assert (offsetof (clap_event_param_mod, note_id) == 32 && offsetof (clap_event_param_mod, key) == 40);
static_assert (sizeof (clap_event_param_gesture) == 20);
static_assert (sizeof (clap_event_transport) == 104 && offsetof (clap_event_transport, tempo) == 40);
static_assert (offsetof (clap_event_transport, bar_number) == 96 && offsetof (clap_event_transport, tsig_denom) == 102);
} // namespace clap_abi
