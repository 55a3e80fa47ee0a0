// Plays the shared stereo noise through one LV2 plug-in at 48 kHz in 256-frame blocks and
// prints the thread CPU time spent inside run() per stereo frame.
//
//   veltrane_lv2_timer PLUGIN-URI [--control SYMBOL=VALUE]... [--property URI=VALUE]...
//                      [--warmup SECONDS] [--seconds SECONDS]
//
// Controls are control-port values; properties are sent once as patch:Set messages at the
// start of the warm-up (JUCE's LV2 plug-ins take their parameters that way). The plug-ins
// are found on LV2_PATH.

#include "Lv2HostFeatures.h"
#include "Lv2Ports.h"
#include "StereoNoise.h"
#include "TimedRun.h"

#include <lilv/lilv.h>
#include <lv2/buf-size/buf-size.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace veltrane::bench
{
namespace
{
// The parsed command line; play length defaults come from PlayLength.
struct Request
{
    std::string pluginUri;
    std::vector<std::pair<std::string, float>> controls, properties;
    PlayLength length;
};

bool splitAssignment (const std::string& text, std::vector<std::pair<std::string, float>>& into)
{
    // Splitting at the last '=' lets the name itself contain '=': "a=b=0.5" gives "a=b" and 0.5.
    // Text with no '=' or starting with '=' is rejected, and a value that does not parse becomes 0
    // through strtof.
    const auto equals = text.rfind ('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    into.emplace_back (text.substr (0, equals), std::strtof (text.c_str() + equals + 1, nullptr));
    return true;
}

// argv[1] is always taken as the plug-in URI. Each later argument must be a length option, or
// --control or --property followed by an assignment; anything else fails.
bool parse (int argc, char** argv, Request& request)
{
    if (argc < 2)
        return false;
    request.pluginUri = argv[1];
    for (int i = 2; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (request.length.parse (argc, argv, i))
            continue;
        // A flag at the end of the command line with no value after it fails the parse.
        if (i + 1 >= argc)
            return false;
        auto& list = option == "--control" ? request.controls : request.properties;
        // The option is checked before splitAssignment runs, so an unknown flag never consumes the
        // next argument.
        if ((option != "--control" && option != "--property") || !splitAssignment (argv[++i], list))
            return false;
    }
    return true;
}

int play (LilvWorld* world, const LilvPlugin* plugin, const Request& request)
{
    UridTable urids;
    // All feature objects are locals here, and the instance is freed before play returns, so the
    // plug-in never outlives their addresses.
    const BlockOptions options (urids, sampleRate, blockFrames, Lv2Ports::eventBytes);
    DeferredWorker worker;
    const LV2_Feature bounded{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    // Null-terminated, as lilv_plugin_instantiate expects.
    const LV2_Feature* features[] = {urids.mapFeature(), urids.unmapFeature(), options.feature(),
                                     &bounded,           worker.feature(),     nullptr};

    Lv2Ports ports (world, plugin, urids, blockFrames);
    // Exactly two audio inputs and two audio outputs are required, and this is checked before
    // instantiation.
    if (!ports.isStereo())
    {
        std::fprintf (stderr, "%s is not a stereo effect\n", request.pluginUri.c_str());
        return 1;
    }
    for (const auto& [symbol, value] : request.controls)
        if (!ports.setControl (symbol, value))
        {
            std::fprintf (stderr, "no control input named %s\n", symbol.c_str());
            return 1;
        }
    std::vector<std::pair<LV2_URID, float>> settings;
    // Property URIs go through the same table the plug-in maps with, so the ids in the patch:Set
    // messages agree with its own.
    for (const auto& [uri, value] : request.properties)
        settings.emplace_back (urids.map (uri.c_str()), value);

    LilvInstance* instance = lilv_plugin_instantiate (plugin, sampleRate, features);
    if (instance == nullptr)
    {
        std::fprintf (stderr, "%s did not instantiate\n", request.pluginUri.c_str());
        return 1;
    }
    ports.connect (instance);
    // The extension data may be null for a plug-in without a worker; runPending then simply
    // discards requests.
    worker.attach (
        static_cast<const LV2_Worker_Interface*> (lilv_instance_get_extension_data (instance, LV2_WORKER__interface)),
        lilv_instance_get_handle (instance));
    lilv_instance_activate (instance);

    StereoNoise noise;
    Tally tally;
    const int warmup = request.length.warmupBlocks();
    const int total = warmup + request.length.timedBlocks();
    for (int block = 0; block < total; ++block)
    {
        noise.fill (ports.inputLeft(), ports.inputRight(), blockFrames);
        // Settings go only into block 0, which is warm-up unless the warm-up is zero, in which
        // case they land in the first timed block.
        ports.prepareEvents (block == 0 ? settings : std::vector<std::pair<LV2_URID, float>>{});

        // Only run() sits between the two clock readings; the cost of the readings themselves is
        // reported separately by Tally::print.
        const auto start = threadCpuNanoseconds();
        lilv_instance_run (instance, blockFrames);
        const auto elapsed = threadCpuNanoseconds() - start;

        // Deferred work runs outside the timed window, as a host's worker thread would.
        worker.runPending();
        // Warm-up blocks are processed but add nothing to the tally.
        if (block >= warmup)
        {
            tally.nanoseconds += elapsed;
            tally.frames += blockFrames;
            tally.addOutput (ports.outputLeft(), ports.outputRight(), blockFrames);
        }
    }
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
    tally.print();
    return 0;
}
} // namespace

// Returns 2 on a usage error, 1 when the plug-in is missing or fails, and otherwise play's result.
int runCommandLine (int argc, char** argv)
{
    Request request;
    if (!parse (argc, argv, request))
    {
        std::fprintf (stderr,
                      "usage: %s PLUGIN-URI [--control SYMBOL=VALUE]... [--property URI=VALUE]... "
                      "[--warmup SECONDS] [--seconds SECONDS]\n",
                      argv[0]);
        return 2;
    }
    LilvWorld* world = lilv_world_new();
    // Loads every bundle on the LV2 search path, which is how LV2_PATH reaches the lookup.
    lilv_world_load_all (world);
    LilvNode* uri = lilv_new_uri (world, request.pluginUri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    int result = 1;
    if (plugin == nullptr)
        std::fprintf (stderr, "no LV2 plug-in %s on LV2_PATH\n", request.pluginUri.c_str());
    else
        result = play (world, plugin, request);
    // Both cleanup calls run whether or not the plug-in was found.
    lilv_node_free (uri);
    lilv_world_free (world);
    return result;
}
} // namespace veltrane::bench

// A program's entry point is global.
int main (int argc, char** argv) { return veltrane::bench::runCommandLine (argc, argv); }
