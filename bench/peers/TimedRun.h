#pragma once

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace veltrane::bench
{
constexpr double sampleRate = 48000.0;
constexpr int blockFrames = 256;

// CPU time the calling thread has used; only the plug-in's own call is counted, so neither
// the host's bookkeeping nor other programs on the machine enter the figure.
inline std::int64_t threadCpuNanoseconds() noexcept
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (std::int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

// What one timed window costs with nothing inside it: the two clock readings themselves (a
// system call each for the thread's CPU time, about 1.5 us on some virtual machines). Every
// figure includes it once per block; the median of many empty windows.
inline double emptyWindowNanoseconds()
{
    constexpr int windows = 1001;
    std::vector<std::int64_t> costs (windows);
    for (auto& cost : costs)
    {
        const auto start = threadCpuNanoseconds();
        cost = threadCpuNanoseconds() - start;
    }
    std::nth_element (costs.begin(), costs.begin() + windows / 2, costs.end());
    return (double)costs[windows / 2];
}

// How long to play: untimed warm-up (settings arrive here), then the timed part.
struct PlayLength
{
    double warmupSeconds = 1.0;
    double timedSeconds = 10.0;

    int warmupBlocks() const { return (int)std::ceil (warmupSeconds * sampleRate / blockFrames); }
    int timedBlocks() const { return (int)std::ceil (timedSeconds * sampleRate / blockFrames); }

    // Takes "--warmup S" or "--seconds S" at argv[i]; true when it did (and moved i on).
    bool parse (int argc, char** argv, int& i)
    {
        const std::string option = argv[i];
        if ((option != "--warmup" && option != "--seconds") || i + 1 >= argc)
            return false;
        const double value = std::atof (argv[++i]);
        (option == "--warmup" ? warmupSeconds : timedSeconds) = value > 0.0 ? value : 0.0;
        return true;
    }
};

// Adds up the time spent inside the plug-in and the output's energy (a plug-in that
// produced silence or garbage shows in the level), then prints one line for the script.
struct Tally
{
    std::int64_t nanoseconds = 0;
    std::int64_t frames = 0;
    double squares = 0.0;

    void addOutput (const float* left, const float* right, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            squares += (double)left[i] * left[i] + (double)right[i] * right[i];
    }

    // timer_ns_each_frame: the empty window's cost spread over a block, included in ns_per_frame.
    void print() const
    {
        const double rms = frames > 0 ? std::sqrt (squares / (2.0 * (double)frames)) : 0.0;
        const double level = rms > 0.0 ? 20.0 * std::log10 (rms) : -999.0;
        std::printf ("ns_per_frame=%.2f output_dbfs=%.1f frames=%lld timer_ns_each_frame=%.2f\n",
                     frames > 0 ? (double)nanoseconds / (double)frames : 0.0, level, (long long)frames,
                     emptyWindowNanoseconds() / blockFrames);
    }
};
} // namespace veltrane::bench
