// Loads a CLAP file the way a host does and runs a short delay through it: the installed
// Veltrane.clap must open, describe itself, process a click into a later echo and unload.
//
// Usage: veltrane_load_clap PATH/Veltrane.clap
#include "host/PluginLibrary.h"
#include "host/TestHost.h"

#include <cmath>
#include <cstdio>
#include <exception>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: veltrane_load_clap PLUGIN.clap\n");
        return 2;
    }
    try
    {
        clap_test::PluginLibrary library (argv[1]);
        if (library.factory().get_plugin_count (&library.factory()) != 1)
            throw std::runtime_error ("expected one plug-in");
        clap_test::TestHost host (library.factory());
        if (host.create() == nullptr || !host.activate (48000.0, 512))
            throw std::runtime_error ("could not create and activate the plug-in");

        // A click, then silence: the delayed repeat must come out of the silence.
        double echo = 0.0;
        bool finite = true;
        for (int block = 0; block < 100; ++block)
        {
            std::vector<std::vector<float>> audio (2, std::vector<float> (512, 0.0f));
            if (block == 0)
                audio[0][0] = audio[1][0] = 0.5f;
            if (host.process (audio) == clap_abi::processError)
                throw std::runtime_error ("process failed");
            for (const auto& channel : audio)
                for (size_t i = 0; i < channel.size(); ++i)
                {
                    finite = finite && std::isfinite (channel[i]);
                    if (block > 0)
                        echo = std::max (echo, (double)std::abs (channel[i]));
                }
        }
        host.deactivate();
        host.destroy();
        if (!finite || echo < 1e-3)
            throw std::runtime_error ("no echo came out (peak " + std::to_string (echo) + ")");
        std::printf ("ok: %s loads, processes and echoes (peak %.3f)\n", argv[1], echo);
        return 0;
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "veltrane_load_clap: %s\n", e.what());
        return 1;
    }
}
