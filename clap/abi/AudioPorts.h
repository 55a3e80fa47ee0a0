/*
 * Declares the audio-ports and audio-ports-config extensions: the id strings a host passes to
 * get_extension, the port flag bits and the info structs the plug-in fills. A host calls count for
 * inputs or outputs, then get for each index below it; the config table works the same way, and
 * select switches the whole port layout. The static asserts pin the layouts against the C ABI.
 */
#pragma once

#include "clap/abi/Core.h"

namespace clap_abi
{
inline constexpr const char* extAudioPorts = "clap.audio-ports";
inline constexpr const char* extAudioPortsConfig = "clap.audio-ports-config";

inline constexpr const char* portMono = "mono";
inline constexpr const char* portStereo = "stereo";

enum : uint32_t
{
    // Bits, combined with OR in clap_audio_port_info::flags.
    audioPortIsMain = 1u << 0,
    audioPortSupports64Bits = 1u << 1,
    audioPortPrefers64Bits = 1u << 2,
    audioPortRequiresCommonSampleSize = 1u << 3,
};

struct clap_audio_port_info
{
    clap_id id;
    char name[nameSize];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    clap_id in_place_pair;
};

struct clap_plugin_audio_ports
{
    uint32_t (*count) (const clap_plugin* plugin, bool is_input);
    bool (*get) (const clap_plugin* plugin, uint32_t index, bool is_input, clap_audio_port_info* info);
};

struct clap_audio_ports_config
{
    clap_id id;
    char name[nameSize];
    uint32_t input_port_count;
    uint32_t output_port_count;
    bool has_main_input;
    uint32_t main_input_channel_count;
    const char* main_input_port_type;
    bool has_main_output;
    uint32_t main_output_channel_count;
    const char* main_output_port_type;
};

struct clap_plugin_audio_ports_config
{
    uint32_t (*count) (const clap_plugin* plugin);
    bool (*get) (const clap_plugin* plugin, uint32_t index, clap_audio_ports_config* config);
    bool (*select) (const clap_plugin* plugin, clap_id config_id); // main thread, deactivated
};

// id 4 + name 256 + flags 4 + channel_count 4 = 268, padded to 272 for the pointer; in_place_pair
// then ends at 284, rounded up to 288 by pointer alignment.
static_assert (sizeof (clap_audio_port_info) == 288 && offsetof (clap_audio_port_info, port_type) == 272);
static_assert (sizeof (clap_audio_ports_config) == 304);
static_assert (offsetof (clap_audio_ports_config, main_input_port_type) == 280);
static_assert (offsetof (clap_audio_ports_config, main_output_channel_count) == 292);
} // namespace clap_abi
