/*
 * Sets awkward plain values through flush, through process events and through a saved state. It
 * checks with EXPECT_EQ and no tolerance that each value reads back as exactly its 32-bit float.
 * The last test checks that the engine hears that exact value: a 250 ms echo at 48 kHz must land
 * on sample 12000, with silence before it.
 */
#include "host/PluginLibrary.h"
#include "host/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// A host reads back exactly the plain value it (or a saved state) set, as the parameter's
// 32-bit float, and the engine uses that value: no trip through a normalised form.
namespace
{
using namespace clap_abi;
using Bytes = std::vector<uint8_t>;

// A parameter name paired with the plain value to set.
struct Setting
{
    const char* name;
    double value;
};

// Values that a normalised round trip moves on skewed ranges, values on a skew's centre,
// and the ends of ranges.
const Setting awkwardValues[] = {
    {"Delay Time", 250.0},
    {"Delay Time", 375.0},
    {"Delay Time", 1.0},
    {"Delay Time", 8000.0},
    {"Delay Time", 1234.567},
    {"EQ Mid Freq", 1000.0},
    {"EQ Mid Freq", 100.0},
    {"EQ Mid Freq", 8000.0},
    {"EQ High Freq", 7200.0},
    {"EQ High Freq", 20000.0},
    {"High Cut", 7200.0},
    {"Damping", 7200.0},
    {"Low Cut", 180.0},
    {"Low Cut", 20.0},
    {"Low Cut", 1000.0},
    {"EQ Low Freq", 180.0},
    {"EQ Low Q", 0.7},
    {"EQ Low Q", 0.1},
    {"EQ Low Q", 10.0},
    {"EQ Mid Q", 0.8},
    {"EQ High Q", 0.7},
    {"Mix", 0.7},
    {"Mix", 0.4},
    {"Width", 1.5},
    {"Output", -24.0},
    {"Output", 12.0},
    {"EQ Mid Gain", -18.0},
    {"Pre Delay", 500.0},
    {"Epic Engine", 0.33},
    {"Note Division", 17.0},
    {"Repeat", 32.0},
    {"Tempo Sync", 0.0},
};

double asFloat (double value) { return (double)(float)value; }

// Sends one value event at time 0 through params flush, with no output list.
void setFromHost (clap_test::TestHost& host, const char* name, double value)
{
    clap_test::InputEvents in;
    in.addParamValue (0, host.paramId (name), value);
    host.params().flush (host.plugin(), in.list(), nullptr);
}

// Fails the test on an empty state but still returns the bytes to the caller.
Bytes save (clap_test::TestHost& host)
{
    auto data = host.saveState();
    EXPECT_FALSE (data.empty());
    return data;
}

bool load (clap_test::TestHost& host, const Bytes& data) { return host.loadState (data); }

class ClapExactValues : public ::testing::Test
{
protected:
    clap_test::TestHost host{clap_test::veltraneLibrary().factory()};

    void SetUp() override { ASSERT_NE (host.create(), nullptr); }
};

// Values accumulate on the same plug-in, and each is read straight after being set.
TEST_F (ClapExactValues, WhatTheHostSetsIsWhatItGets)
{
    for (const auto& s : awkwardValues)
    {
        SCOPED_TRACE (std::string (s.name) + " = " + std::to_string (s.value));
        setFromHost (host, s.name, s.value);
        EXPECT_EQ (host.paramValue (s.name), asFloat (s.value)) << "set through flush";
    }

    // The same through the audio thread's event list while processing.
    ASSERT_TRUE (host.activate (48000.0, 64));
    // Silent channels are used because only the values matter here.
    std::vector<std::vector<float>> audio (2, std::vector<float> (64, 0.0f));
    for (const auto& s : awkwardValues)
    {
        SCOPED_TRACE (std::string (s.name) + " = " + std::to_string (s.value));
        clap_test::InputEvents in;
        // This time the value arrives at frame 3 of a 64-frame block. The host's main loop runs
        // before the value is read back.
        in.addParamValue (3, host.paramId (s.name), s.value);
        host.process (audio, &in);
        host.runMainLoop();
        EXPECT_EQ (host.paramValue (s.name), asFloat (s.value)) << "set while processing";
    }
}

TEST_F (ClapExactValues, DefaultsAndHostValuesSurviveASavedState)
{
    clap_test::TestHost other (clap_test::veltraneLibrary().factory());
    ASSERT_NE (other.create(), nullptr);
    // The state saved from the untouched host must bring every parameter back to its default
    // exactly, including this 2000 ms.
    setFromHost (other, "Delay Time", 2000.0); // a state must overwrite it with the default
    ASSERT_TRUE (load (other, save (host)));
    const auto& params = host.params();
    for (uint32_t i = 0; i < params.count (host.plugin()); ++i)
    {
        clap_param_info info{};
        ASSERT_TRUE (params.get_info (host.plugin(), i, &info));
        // Starts at -1, so a get_value that reports success without writing is caught.
        double value = -1.0;
        ASSERT_TRUE (other.params().get_value (other.plugin(), info.id, &value));
        EXPECT_EQ (value, info.default_value) << info.name;
    }

    // host keeps each value set, and other is reloaded from a fresh save every time.
    for (const auto& s : awkwardValues)
    {
        SCOPED_TRACE (std::string (s.name) + " = " + std::to_string (s.value));
        setFromHost (host, s.name, s.value);
        ASSERT_TRUE (load (other, save (host)));
        EXPECT_EQ (other.paramValue (s.name), asFloat (s.value));
    }
}

TEST_F (ClapExactValues, AnEchoOf250MsAt48kHzLandsOnOneSample)
{
    // Free time, no diffusion, width 1 and a full mix leave only the wet echo. All are set before
    // activate.
    for (const Setting& s : {Setting{"Tempo Sync", 0.0}, Setting{"Delay Time", 250.0}, Setting{"Diffusion", 0.0},
                             Setting{"Width", 1.0}, Setting{"Mix", 1.0}})
        setFromHost (host, s.name, s.value);
    ASSERT_TRUE (host.activate (48000.0, 500));

    std::vector<float> left;
    // 25 blocks of 500 give 12500 samples, enough to reach sample 12000. The impulse goes in
    // sample 0 of both channels.
    for (int block = 0; block < 25; ++block)
    {
        std::vector<std::vector<float>> audio (2, std::vector<float> (500, 0.0f));
        if (block == 0)
            audio[0][0] = audio[1][0] = 1.0f;
        host.process (audio);
        left.insert (left.end(), audio[0].begin(), audio[0].end());
    }
    // 250 ms is 12000 samples: a delay even a hair short would spread the echo onto 11999.
    for (int i = 100; i < 12000; ++i)
        ASSERT_EQ (left[(size_t)i], 0.0f) << "sample " << i;
    // 250 ms × 48000 Hz = 12000, so the echo must sit exactly on this sample.
    EXPECT_GT (std::abs (left[12000]), 0.3f);
}
} // namespace
