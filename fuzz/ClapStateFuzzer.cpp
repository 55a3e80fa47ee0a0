// Feeds arbitrary bytes to the CLAP state extension's load through the test host, as a
// host restores a project: the stream hands them over in pieces of a size that varies
// with the input. The loaded instance must keep producing finite audio, and what it then
// saves must give a second instance the same parameter values.
#include "fuzz/FuzzCheck.h"
#include "host/PluginLibrary.h"
#include "host/TestHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace veltrane::fuzzing
{
namespace
{
using namespace clap_abi;

constexpr uint32_t blockSize = 256;

struct Instance
{
    clap_test::TestHost host{clap_test::veltraneLibrary().factory()};
    const clap_plugin* plugin = nullptr;
    const clap_plugin_state* state = nullptr;

    Instance()
    {
        plugin = host.create();
        VELTRANE_FUZZ_CHECK (plugin != nullptr);
        VELTRANE_FUZZ_CHECK (host.activate (48000.0, blockSize));
        state = host.extension<clap_plugin_state> (extState);
        VELTRANE_FUZZ_CHECK (state != nullptr);
    }
};

// Both kept for the whole run, as a host keeps its instances; created before fuzzing starts
// so the module's coverage counters are known from the first input on.
Instance* loaded = nullptr;
Instance* reloaded = nullptr;

struct Source
{
    const uint8_t* data;
    size_t size;
    size_t position;
    size_t piece;
};

int64_t readPiece (const clap_istream* stream, void* buffer, uint64_t capacity)
{
    auto& source = *static_cast<Source*> (stream->ctx);
    const size_t count = std::min ({(size_t)capacity, source.piece, source.size - source.position});
    if (count > 0)
        std::memcpy (buffer, source.data + source.position, count);
    source.position += count;
    return (int64_t)count;
}

int64_t appendTo (const clap_ostream* stream, const void* buffer, uint64_t size)
{
    auto& bytes = *static_cast<std::vector<uint8_t>*> (stream->ctx);
    const auto* first = static_cast<const uint8_t*> (buffer);
    bytes.insert (bytes.end(), first, first + size);
    return (int64_t)size;
}

bool load (Instance& instance, const uint8_t* data, size_t size, size_t piece)
{
    Source source{data, size, 0, piece};
    const clap_istream stream{&source, readPiece};
    return instance.state->load (instance.plugin, &stream);
}

void processAndCheckFinite (Instance& instance)
{
    std::vector<std::vector<float>> audio (2, std::vector<float> (blockSize));
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < blockSize; ++i)
            audio[c][i] = 0.5f * std::sin (0.05f * (float)i + (float)c);
    VELTRANE_FUZZ_CHECK (instance.host.process (audio) != processError);
    for (const auto& channel : audio)
        for (float sample : channel)
            VELTRANE_FUZZ_CHECK (std::isfinite (sample));
}

void checkSameParameterValues (Instance& a, Instance& b)
{
    const auto& params = a.host.params();
    clap_param_info info{};
    for (uint32_t i = 0; i < params.count (a.plugin); ++i)
    {
        VELTRANE_FUZZ_CHECK (params.get_info (a.plugin, i, &info));
        double x = 0.0, y = 0.0;
        VELTRANE_FUZZ_CHECK (params.get_value (a.plugin, info.id, &x));
        VELTRANE_FUZZ_CHECK (b.host.params().get_value (b.plugin, info.id, &y));
        // A value on a skewed range comes back from normalised form one float step away.
        if (std::abs (x - y) > 1.0e-5 * std::max (1.0, std::abs (x)))
        {
            std::fprintf (stderr, "%s: %.9g then %.9g\n", info.name, x, y);
            VELTRANE_FUZZ_CHECK (false);
        }
    }
}
} // namespace

int initialise()
{
    loaded = new Instance();
    reloaded = new Instance();
    // The instances go before the library they came from: this runs ahead of the library's
    // static destructor, which was registered earlier, when the first instance opened it.
    std::atexit (
        []
        {
            delete loaded;
            delete reloaded;
        });
    return 0;
}

int testOneInput (const uint8_t* data, size_t size)
{
    const size_t piece = size % 3 == 0 ? size + 1 : 1 + size % 61;
    const bool accepted = load (*loaded, data, size, piece);
    loaded->host.runMainLoop();
    processAndCheckFinite (*loaded);
    if (!accepted)
        return 0;

    std::vector<uint8_t> saved;
    const clap_ostream sink{&saved, appendTo};
    VELTRANE_FUZZ_CHECK (loaded->state->save (loaded->plugin, &sink));
    VELTRANE_FUZZ_CHECK (load (*reloaded, saved.data(), saved.size(), saved.size()));
    reloaded->host.runMainLoop();
    checkSameParameterValues (*loaded, *reloaded);
    return 0;
}
} // namespace veltrane::fuzzing

// libFuzzer calls its entry points by their global C names.
extern "C" int LLVMFuzzerInitialize (int*, char***) { return veltrane::fuzzing::initialise(); }

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    return veltrane::fuzzing::testOneInput (data, size);
}
