// veltrane-engine-demo: runs the delay engine on its own, with no plug-in framework, and
// prints where the echoes of an impulse arrive. Shows the whole engine interface: settings
// in, prepare, process blocks of channel pointers in place.
//   veltrane-engine-demo [delay ms]

#include "engine/builds/DelayEngine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main (int argc, char** argv)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int frames = 48000;

    veltrane::engine::EngineParameters settings;
    settings.tempoSync = false;
    settings.delayMs = argc > 1 ? static_cast<float> (std::atof (argv[1])) : 250.0f;
    settings.mix = 1.0f;
    settings.diffusion = 0.0f;

    veltrane::engine::DelayEngine engine;
    engine.setParameters (settings);
    engine.prepare (sampleRate, blockSize, 2);

    std::vector<float> left (frames, 0.0f), right (frames, 0.0f);
    left[0] = right[0] = 1.0f;
    for (int start = 0; start < frames; start += blockSize)
    {
        float* channels[] = {left.data() + start, right.data() + start};
        engine.setParameters (settings);
        engine.process (channels, 2, std::min (blockSize, frames - start));
    }

    // Report the local peaks above -60 dB on the left channel.
    std::printf ("delay %.1f ms at %.0f Hz\n", static_cast<double> (engine.storedParameters().delayMs), sampleRate);
    int echoes = 0;
    for (int i = 1; i + 1 < frames; ++i)
    {
        const auto level = std::abs (left[(size_t)i]);
        if (level > 0.001f && level >= std::abs (left[(size_t)i - 1]) && level > std::abs (left[(size_t)i + 1]))
        {
            std::printf ("echo at %7.2f ms, level %6.1f dB\n", 1000.0 * i / sampleRate, 20.0 * std::log10 (level));
            ++echoes;
        }
    }
    return echoes > 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
