// Renders fixed material through the built CLAP module and saves its state, so that the
// Linux and the Windows build can be compared file by file (scripts/test-windows.sh).
//   clap_render_check render PREFIX          writes PREFIX.f32 (raw little-endian floats,
//                                            channel after channel) and PREFIX.state
//   clap_render_check compare A.f32 B.f32    exit 0 when every sample agrees
// The engine computes in double precision and the host buffers are 32-bit floats: two builds
// agree when their samples are within 1e-9, or one float step apart where two doubles within
// 1e-9 of each other rounded to neighbouring floats.

#include "host/PluginLibrary.h"
#include "host/TestHost.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using namespace clap_abi;

constexpr double sampleRate = 48000.0;
constexpr uint32_t blockSize = 480;
constexpr int blocks = 300; // three seconds
constexpr double tolerance = 1e-9;

struct Setting
{
    int atBlock;
    const char* name;
    double value;
};

// Every stage of the feedback path, a type morph and a tempo change on the way.
const Setting settings[] = {
    {0, "Tempo Sync", 0.0},      {0, "Delay Time", 123.4}, {0, "Delay Type", 3.0},  {0, "Stereo Mode", 2.0},
    {0, "Feedback Engine", 1.0}, {0, "Bloom", 0.7},        {0, "Density", 0.6},     {0, "Smear", 0.5},
    {0, "Drive", 0.4},           {0, "Diffusion", 0.8},    {0, "Epic Engine", 0.6}, {0, "Low Cut", 120.0},
    {0, "High Cut", 9000.0},     {0, "Duck", 0.3},         {0, "Mix", 0.7},         {100, "Delay Type", 1.0},
    {150, "Tempo Sync", 1.0},    {200, "Freeze", 1.0},     {250, "Output", -4.5},
};

// A fixed pseudo-random sequence, the same on every platform and library.
struct Noise
{
    uint64_t state = 0x9E3779B97F4A7C15ull;
    float next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (float)((double)(state >> 40) / (double)(1ull << 24) * 1.6 - 0.8);
    }
};

bool writeFile (const std::string& path, const void* data, size_t size)
{
    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    file.write (static_cast<const char*> (data), (std::streamsize)size);
    return file.good();
}

std::vector<char> readFile (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    return {std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>()};
}

int render (const std::string& prefix)
{
    clap_test::TestHost host (clap_test::veltraneLibrary().factory());
    if (host.create() == nullptr || !host.activate (sampleRate, blockSize))
        return std::fprintf (stderr, "could not start the plug-in\n"), 1;

    Noise noise;
    std::vector<std::vector<float>> rendered (2);
    for (int block = 0; block < blocks; ++block)
    {
        clap_test::InputEvents events;
        for (const auto& s : settings)
            if (s.atBlock == block)
                events.addParamValue (0, host.paramId (s.name), s.value);
        // A short burst, then the repeats and the tail on their own.
        std::vector<std::vector<float>> audio (2, std::vector<float> (blockSize, 0.0f));
        if (block < 20)
            for (uint32_t i = 0; i < blockSize; ++i)
            {
                audio[0][i] = noise.next();
                audio[1][i] = noise.next();
            }
        clap_event_transport transport{};
        transport.header = {sizeof (transport), 0, coreEventSpace, eventTransport, 0};
        transport.flags = transportHasTempo | transportIsPlaying;
        transport.tempo = block < 180 ? 120.0 : 96.0;
        if (host.process (audio, &events, nullptr, &transport) == processError)
            return std::fprintf (stderr, "process failed\n"), 1;
        for (int c = 0; c < 2; ++c)
            rendered[c].insert (rendered[c].end(), audio[c].begin(), audio[c].end());
    }
    std::vector<float> samples (rendered[0]);
    samples.insert (samples.end(), rendered[1].begin(), rendered[1].end());

    const auto state = host.saveState();
    if (state.empty())
        return std::fprintf (stderr, "could not save the state\n"), 1;

    if (!writeFile (prefix + ".f32", samples.data(), samples.size() * sizeof (float)) ||
        !writeFile (prefix + ".state", state.data(), state.size()))
        return std::fprintf (stderr, "could not write %s.*\n", prefix.c_str()), 1;
    return 0;
}

int compare (const std::string& a, const std::string& b)
{
    const auto left = readFile (a), right = readFile (b);
    if (left.empty() || left.size() != right.size() || left.size() % sizeof (float) != 0)
        return std::fprintf (stderr, "%s and %s differ in length\n", a.c_str(), b.c_str()), 1;
    std::vector<float> x (left.size() / sizeof (float)), y (x.size());
    std::memcpy (x.data(), left.data(), left.size());
    std::memcpy (y.data(), right.data(), right.size());

    double largest = 0.0, energy = 0.0;
    size_t outside = 0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double difference = std::abs ((double)x[i] - (double)y[i]);
        largest = std::max (largest, difference);
        energy += (double)x[i] * x[i];
        if (!(difference <= tolerance) && std::nextafter (x[i], y[i]) != y[i])
            ++outside;
    }
    std::printf ("%zu samples, energy %.6g, largest difference %.3g, %zu outside the tolerance\n", x.size(), energy,
                 largest, outside);
    return outside == 0 && energy > 1.0 ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    const std::vector<std::string> args (argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "render")
        return render (args[1]);
    if (args.size() == 3 && args[0] == "compare")
        return compare (args[1], args[2]);
    std::fprintf (stderr, "usage: clap_render_check render PREFIX | compare A.f32 B.f32\n");
    return 2;
}
