// Plays the shared stereo noise through the built Veltrane.clap, loaded by the project's CLAP
// test host, at 48 kHz in 256-frame blocks, and prints the thread CPU time spent inside
// process() per stereo frame.
//
//   veltrane_clap_timer [--param NAME=VALUE]... [--warmup SECONDS] [--seconds SECONDS]
//
// Parameters are named as a host shows them ("Delay Type") and given as plain values; they
// arrive as events in the first warm-up block.

#include "StereoNoise.h"
#include "TimedRun.h"
#include "host/PluginLibrary.h"
#include "host/TestHost.h"

#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace veltrane::bench
{
namespace
{
struct Request
{
    std::vector<std::pair<std::string, double>> parameters;
    PlayLength length;
};

bool parse (int argc, char** argv, Request& request)
{
    for (int i = 1; i < argc; ++i)
    {
        if (request.length.parse (argc, argv, i))
            continue;
        const std::string option = argv[i];
        if (option != "--param" || i + 1 >= argc)
            return false;
        const std::string assignment = argv[++i];
        const auto equals = assignment.rfind ('=');
        if (equals == std::string::npos || equals == 0)
            return false;
        request.parameters.emplace_back (assignment.substr (0, equals), std::stod (assignment.substr (equals + 1)));
    }
    return true;
}

int play (const Request& request)
{
    clap_test::TestHost host (clap_test::veltraneLibrary().factory());
    if (host.create() == nullptr || !host.activate (sampleRate, blockFrames))
    {
        std::fprintf (stderr, "Veltrane.clap did not start\n");
        return 1;
    }
    clap_test::InputEvents settings;
    for (const auto& [name, value] : request.parameters)
        settings.addParamValue (0, host.paramId (name), value);

    std::int64_t start = 0, elapsed = 0;
    host.beforeProcess = [&] { start = threadCpuNanoseconds(); };
    host.afterProcess = [&] { elapsed = threadCpuNanoseconds() - start; };

    std::vector<std::vector<float>> input (2, std::vector<float> (blockFrames));
    auto output = input;
    StereoNoise noise;
    Tally tally;
    const int warmup = request.length.warmupBlocks();
    const int total = warmup + request.length.timedBlocks();
    for (int block = 0; block < total; ++block)
    {
        noise.fill (input[0].data(), input[1].data(), blockFrames);
        host.processOutOfPlace (input, output, block == 0 ? &settings : nullptr);
        if (block >= warmup)
        {
            tally.nanoseconds += elapsed;
            tally.frames += blockFrames;
            tally.addOutput (output[0].data(), output[1].data(), blockFrames);
        }
    }
    host.destroy();
    tally.print();
    return 0;
}
} // namespace

int runCommandLine (int argc, char** argv)
{
    Request request;
    try
    {
        if (!parse (argc, argv, request))
        {
            std::fprintf (stderr, "usage: %s [--param NAME=VALUE]... [--warmup SECONDS] [--seconds SECONDS]\n",
                          argv[0]);
            return 2;
        }
        return play (request);
    }
    catch (const std::exception& error)
    {
        std::fprintf (stderr, "%s\n", error.what());
        return 1;
    }
}
} // namespace veltrane::bench

// A program's entry point is global.
int main (int argc, char** argv) { return veltrane::bench::runCommandLine (argc, argv); }
