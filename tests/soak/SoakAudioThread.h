#pragma once

#include "OutputStats.h"
#include "host/TestHost.h"

#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace veltrane::soak
{
// A parameter as the host automates it: its id and plain range.
struct AutomatedParameter
{
    clap_abi::clap_id id;
    double minimum;
    double maximum;
    bool stepped;
};

// The host's audio thread for one activation: blocks of random size (1 to the activation's
// maximum) of noise, tones and silence, with random automation at random offsets and
// random tempo changes, until stopped.
class SoakAudioThread
{
public:
    SoakAudioThread (clap_test::TestHost& host, const std::vector<AutomatedParameter>& parameters,
                     uint32_t maximumFrames, uint32_t seed);
    ~SoakAudioThread(); // stops and joins

    // Call after the destructor has run, or from the thread itself: not synchronised.
    const OutputStats& stats() const { return output; }
    void stop();

private:
    void run();
    void fillInput (std::vector<std::vector<float>>& audio);
    clap_test::InputEvents automation (uint32_t frames);

    clap_test::TestHost& host;
    const std::vector<AutomatedParameter>& parameters;
    const uint32_t maximumFrames;
    std::mt19937 random;
    OutputStats output;
    int silentBlocksLeft = 0;
    std::atomic<bool> stopping{false};
    std::thread thread;
};
} // namespace veltrane::soak
