/*
 * Declares the preset-discovery factory, which a host fetches through get_factory under either of
 * two ids and uses to create providers by descriptor id. A provider's init tells the host's
 * indexer its file types, locations and soundpacks; the host later calls get_metadata for each
 * location, and the provider reports every preset to a receiver, first begin_preset, then that
 * preset's other metadata. Location kinds come from the preset-load header included here.
 */
#pragma once

#include "clap/abi/PresetLoad.h"

// The preset-discovery factory: lets a host index presets without creating a plug-in.
namespace clap_abi
{
inline constexpr const char* presetDiscoveryFactoryId = "clap.preset-discovery-factory/2";
// The same factory under its draft name; a plug-in that answers both ids reaches hosts using
// either.
inline constexpr const char* presetDiscoveryFactoryIdCompat = "clap.preset-discovery-factory/draft-2";

using clap_timestamp = uint64_t; // seconds since 1970-01-01 UTC; 0 when unknown

// A plug-in in any format: abi "clap" with the plug-in's CLAP id.
struct clap_universal_plugin_id
{
    const char* abi;
    const char* id;
};

enum : uint32_t
{
    // Bits, combined with OR in the flags of locations, soundpacks and set_flags.
    presetIsFactoryContent = 1u << 0,
    presetIsUserContent = 1u << 1,
    presetIsDemoContent = 1u << 2,
    presetIsFavorite = 1u << 3,
};

// Filled by the provider in get_metadata; not thread-safe.
struct clap_preset_discovery_metadata_receiver
{
    // The host's own pointer, handed back through the receiver argument of every call.
    void* receiver_data;
    // os_error is the operating-system error code when one applies; error_message describes the
    // failure.
    void (*on_error) (const clap_preset_discovery_metadata_receiver* receiver, int32_t os_error,
                      const char* error_message);
    // Once per preset, before its other metadata; a container must give name and load_key.
    // False: stop calling the receiver.
    bool (*begin_preset) (const clap_preset_discovery_metadata_receiver* receiver, const char* name,
                          const char* load_key);
    // Names a plug-in that can load the current preset; for this one, abi "clap" and its CLAP id.
    void (*add_plugin_id) (const clap_preset_discovery_metadata_receiver* receiver,
                           const clap_universal_plugin_id* plugin_id);
    void (*set_soundpack_id) (const clap_preset_discovery_metadata_receiver* receiver, const char* soundpack_id);
    void (*set_flags) (const clap_preset_discovery_metadata_receiver* receiver, uint32_t flags);
    void (*add_creator) (const clap_preset_discovery_metadata_receiver* receiver, const char* creator);
    void (*set_description) (const clap_preset_discovery_metadata_receiver* receiver, const char* description);
    // Either time may be 0 when unknown, as clap_timestamp's comment says.
    void (*set_timestamps) (const clap_preset_discovery_metadata_receiver* receiver, clap_timestamp creation_time,
                            clap_timestamp modification_time);
    void (*add_feature) (const clap_preset_discovery_metadata_receiver* receiver, const char* feature);
    void (*add_extra_info) (const clap_preset_discovery_metadata_receiver* receiver, const char* key,
                            const char* value);
};

struct clap_preset_discovery_filetype
{
    const char* name;
    const char* description;    // may be null
    // For example "vltp" for .vltp files.
    const char* file_extension; // without the dot; empty or null matches every file
};

struct clap_preset_discovery_location
{
    // The presetIs... content bits apply to every preset found there.
    uint32_t flags;
    const char* name;
    uint32_t kind;        // presetLocationFile or presetLocationPlugin
    // get_metadata is later called with this kind and location.
    const char* location; // a folder or a file; null for presetLocationPlugin
};

struct clap_preset_discovery_soundpack
{
    uint32_t flags;
    const char* id;
    const char* name;
    const char* description;
    const char* homepage_url;
    const char* vendor;
    const char* image_path;
    // Seconds since 1970, 0 when unknown.
    clap_timestamp release_timestamp;
};

struct clap_preset_discovery_provider_descriptor
{
    // The version comes first so a host can check it before reading the rest.
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
};

// Not thread-safe: one thread at a time per provider.
struct clap_preset_discovery_provider
{
    const clap_preset_discovery_provider_descriptor* desc;
    // The provider's own state; every call receives only the provider struct.
    void* provider_data;
    bool (*init) (const clap_preset_discovery_provider* provider); // declares file types and locations
    void (*destroy) (const clap_preset_discovery_provider* provider);
    // The location_kind and location arrive as the provider declared them in init.
    bool (*get_metadata) (const clap_preset_discovery_provider* provider, uint32_t location_kind, const char* location,
                          const clap_preset_discovery_metadata_receiver* metadata_receiver);
    const void* (*get_extension) (const clap_preset_discovery_provider* provider, const char* extension_id);
};

struct clap_preset_discovery_indexer
{
    clap_version_t clap_version;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // The host's own pointer for its indexer callbacks.
    void* indexer_data;
    bool (*declare_filetype) (const clap_preset_discovery_indexer* indexer,
                              const clap_preset_discovery_filetype* filetype);
    bool (*declare_location) (const clap_preset_discovery_indexer* indexer,
                              const clap_preset_discovery_location* location);
    bool (*declare_soundpack) (const clap_preset_discovery_indexer* indexer,
                               const clap_preset_discovery_soundpack* soundpack);
    const void* (*get_extension) (const clap_preset_discovery_indexer* indexer, const char* extension_id);
};

// Every function thread-safe.
struct clap_preset_discovery_factory
{
    uint32_t (*count) (const clap_preset_discovery_factory* factory);
    const clap_preset_discovery_provider_descriptor* (*get_descriptor) (const clap_preset_discovery_factory* factory,
                                                                        uint32_t index);
    // provider_id must match the id of one of the descriptors get_descriptor returns.
    const clap_preset_discovery_provider* (*create) (const clap_preset_discovery_factory* factory,
                                                     const clap_preset_discovery_indexer* indexer,
                                                     const char* provider_id);
};

static_assert (sizeof (clap_universal_plugin_id) == 16);
// receiver_data plus ten function pointers, 8 bytes each, make 88: set_timestamps is the ninth
// member, at 64.
static_assert (sizeof (clap_preset_discovery_metadata_receiver) == 88);
static_assert (offsetof (clap_preset_discovery_metadata_receiver, set_timestamps) == 64);
// add_feature at 72 and add_extra_info last at 80.
static_assert (offsetof (clap_preset_discovery_metadata_receiver, add_extra_info) == 80);
static_assert (sizeof (clap_preset_discovery_filetype) == 24);
// flags 4 pads to 8, name ends at 16, kind at 16 pads to 24, and the location pointer ends at 32.
static_assert (sizeof (clap_preset_discovery_location) == 32 && offsetof (clap_preset_discovery_location, kind) == 16);
// flags 4 pads to 8, six pointers end at 56, then the 8-byte timestamp ends at 64.
static_assert (sizeof (clap_preset_discovery_soundpack) == 64);
static_assert (offsetof (clap_preset_discovery_soundpack, release_timestamp) == 56);
// The 12-byte version pads to 16, then three pointers end at 40.
static_assert (sizeof (clap_preset_discovery_provider_descriptor) == 40);
static_assert (offsetof (clap_preset_discovery_provider_descriptor, id) == 16);
// desc 0, provider_data 8, init 16, destroy 24, get_metadata 32, get_extension 40, 48 in all.
static_assert (sizeof (clap_preset_discovery_provider) == 48);
static_assert (offsetof (clap_preset_discovery_provider, get_metadata) == 32);
// The 16-byte version and four strings put indexer_data at 48, then declare_filetype at 56,
// declare_location 64, declare_soundpack 72 and get_extension 80, ending at 88.
static_assert (sizeof (clap_preset_discovery_indexer) == 88);
static_assert (offsetof (clap_preset_discovery_indexer, indexer_data) == 48);
static_assert (offsetof (clap_preset_discovery_indexer, declare_location) == 64);
static_assert (sizeof (clap_preset_discovery_factory) == 24);
} // namespace clap_abi
