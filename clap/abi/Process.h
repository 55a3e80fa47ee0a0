#pragma once

#include "clap/abi/Events.h"

namespace clap_abi
{
struct clap_audio_buffer
{
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    uint64_t constant_mask; // bit n set: channel n holds one value for the whole block
};

struct clap_process
{
    int64_t steady_time; // -1 when the host has no steady clock
    uint32_t frames_count;
    const clap_event_transport* transport; // null when free-running
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
};

enum : int32_t
{
    processError = 0,
    processContinue = 1,
    processContinueIfNotQuiet = 2,
    processTail = 3,
    processSleep = 4,
};

static_assert (sizeof (clap_audio_buffer) == 32);
static_assert (sizeof (clap_process) == 64 && offsetof (clap_process, in_events) == 48);
} // namespace clap_abi
