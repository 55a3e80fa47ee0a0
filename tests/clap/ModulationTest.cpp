#include "AudioHelpers.h"
#include "host/PluginLibrary.h"
#include "host/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Host modulation through the dlopen host: an offset on top of a parameter's value that the
// sound follows exactly as if the value had been set, and that the value, the saved state and
// get_value never see.
namespace
{
using namespace clap_abi;
using clap_test::Audio;

constexpr uint32_t blockSize = 256;
constexpr uint32_t blocks = 6;
constexpr uint32_t settlingBlocks = 6; // 25 ms and more

struct Event
{
    uint32_t block, time;
    bool isModulation;
    double amount; // a value for value events
    int32_t noteId = -1;
};

class ClapModulation : public ::testing::Test
{
protected:
    std::unique_ptr<clap_test::TestHost> makeHost()
    {
        auto host = std::make_unique<clap_test::TestHost> (clap_test::veltraneLibrary().factory());
        EXPECT_NE (host->create(), nullptr);
        EXPECT_TRUE (host->activate (48000.0, blockSize));
        return host;
    }

    // Renders the same noise through `host`, handing each block the events meant for it.
    // `afterBlock` runs between blocks.
    Audio render (clap_test::TestHost& host, const std::string& name, const std::vector<Event>& events,
                  const std::function<void (uint32_t)>& afterBlock = {})
    {
        const auto input = clap_test::noise (2, blockSize * blocks, 11);
        const auto id = host.paramId (name);
        // Settle first: a delay time set at the start crossfades over 25 ms, and a change
        // arriving during a crossfade waits for it to end.
        for (uint32_t block = 0; block < settlingBlocks; ++block)
        {
            clap_test::InputEvents in;
            for (const auto& [setting, value] : {std::pair{"Tempo Sync", 0.0}, {"Delay Time", 3.0}, {"Mix", 1.0}})
                if (block == 0)
                    in.addParamValue (0, host.paramId (setting), value);
            for (const auto& e : events)
                if (e.block == 0 && block == 0 && !e.isModulation)
                    in.addParamValue (e.time, id, e.amount);
            auto part = clap_test::slice (input, 0, blockSize);
            host.process (part, &in);
        }
        Audio output;
        for (uint32_t block = 0; block < blocks; ++block)
        {
            clap_test::InputEvents in;
            // Free time, short echoes and a full mix: every setting is heard within the render.
            // (Events of the case at time 0 come after these and override them.)
            for (const auto& [setting, value] : {std::pair{"Tempo Sync", 0.0}, {"Delay Time", 3.0}, {"Mix", 1.0}})
                if (block == 0)
                    in.addParamValue (0, host.paramId (setting), value);
            for (const auto& e : events)
                if (e.block == block)
                {
                    if (e.isModulation)
                        in.addParamMod (e.time, id, e.amount, e.noteId);
                    else
                        in.addParamValue (e.time, id, e.amount);
                }
            auto part = clap_test::slice (input, block * blockSize, (block + 1) * blockSize);
            host.process (part, &in);
            clap_test::append (output, part);
            if (afterBlock)
                afterBlock (block);
        }
        return output;
    }

    static void expectSameSound (const Audio& a, const Audio& b)
    {
        ASSERT_EQ (a.size(), b.size());
        for (size_t c = 0; c < a.size(); ++c)
            for (size_t i = 0; i < a[c].size(); ++i)
                ASSERT_EQ (a[c][i], b[c][i]) << "channel " << c << ", sample " << i;
    }

    static bool differs (const Audio& a, const Audio& b) { return a != b; }
};

// Every amount and value below is exact in binary, so value + offset is the very value set.
TEST_F (ClapModulation, SoundsAsIfTheModulatedValueWereSetAndEndsWithAmountZero)
{
    const struct
    {
        const char* name;
        double value, amount, heard; // heard: value + amount, clamped to the range
    } cases[] = {
        {"Mix", 0.25, 0.5, 0.75},         {"Mix", 0.75, 0.5, 1.0},      {"Delay Time", 2.0, 3.0, 5.0},
        {"Delay Time", 4.0, -100.0, 1.0}, {"Output", -12.0, 6.0, -6.0}, {"Width", 1.0, 0.5, 1.5},
        {"Low Cut", 100.0, 300.0, 400.0}, {"Drive", 0.0, 0.25, 0.25},   {"Diffusion", 0.5, -0.25, 0.25},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.name) + " " + std::to_string (c.value) + " + " + std::to_string (c.amount));
        // Modulation starts mid-block, holds across blocks and ends with amount 0 mid-block.
        auto modulated = makeHost();
        std::vector<double> valuesSeen;
        const auto rendered =
            render (*modulated, c.name, {{0, 0, false, c.value}, {1, 77, true, c.amount}, {4, 131, true, 0.0}},
                    [&] (uint32_t) { valuesSeen.push_back (modulated->paramValue (c.name)); });
        auto direct = makeHost();
        const auto expected =
            render (*direct, c.name, {{0, 0, false, c.value}, {1, 77, false, c.heard}, {4, 131, false, c.value}});
        expectSameSound (rendered, expected);
        auto unmodulated = makeHost();
        EXPECT_TRUE (differs (rendered, render (*unmodulated, c.name, {{0, 0, false, c.value}})))
            << "the modulation is heard";
        EXPECT_EQ (valuesSeen, std::vector<double> (blocks, c.value)) << "get_value never shows the modulation";
    }
}

TEST_F (ClapModulation, LeavesTheValueAndTheSavedStateAlone)
{
    auto modulated = makeHost();
    auto plain = makeHost();
    render (*modulated, "Tail", {{0, 0, false, 0.25}, {2, 10, true, 0.5}});
    render (*plain, "Tail", {{0, 0, false, 0.25}});
    EXPECT_EQ (modulated->paramValue ("Tail"), plain->paramValue ("Tail"));
    EXPECT_EQ (modulated->saveState(), plain->saveState()) << "modulation is not part of the state";

    // A value set while modulated moves the base; the offset stays on top of it.
    auto moved = makeHost();
    auto direct = makeHost();
    expectSameSound (render (*moved, "Mix", {{0, 0, false, 0.25}, {1, 0, true, 0.25}, {3, 40, false, 0.5}}),
                     render (*direct, "Mix", {{0, 0, false, 0.25}, {1, 0, false, 0.5}, {3, 40, false, 0.75}}));
    EXPECT_EQ (moved->paramValue ("Mix"), 0.5);
}

TEST_F (ClapModulation, IgnoresVoiceModulationBadAmountsAndParametersThatCannotBeModulated)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* what;
        const char* name;
        double amount;
        int32_t noteId;
    } cases[] = {
        {"one voice", "Mix", 0.5, 7},
        {"not a number", "Mix", nan, -1},
        {"infinite", "Delay Time", infinity, -1},
        {"huge", "Delay Time", 1e30, -1},
        {"beyond the range's span", "Mix", 1.5, -1},
        {"a stepped parameter", "Delay Type", 1.0, -1},
        {"a switch", "Freeze", 1.0, -1},
        {"a setting the engine does not hear", "EQ Low Gain", 6.0, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto host = makeHost();
        const auto withBadEvent = render (*host, c.name, {{1, 20, true, c.amount, c.noteId}});
        auto plain = makeHost();
        expectSameSound (withBadEvent, render (*plain, c.name, {}));
    }
    // Arriving on top of a modulation in force, bad amounts leave it as it was.
    auto host = makeHost();
    auto reference = makeHost();
    expectSameSound (render (*host, "Delay Time", {{0, 0, true, 2.0}, {2, 5, true, nan}, {3, 9, true, 1e30}}),
                     render (*reference, "Delay Time", {{0, 0, true, 2.0}}));
}

TEST_F (ClapModulation, EndsWhenTheHostResetsThePlugIn)
{
    auto host = makeHost();
    auto plain = makeHost();
    const auto reset = [] (clap_test::TestHost& h)
    {
        return [&h] (uint32_t block)
        {
            if (block == 2)
                h.plugin()->reset (h.plugin());
        };
    };
    const auto modulated = render (*host, "Delay Time", {{0, 0, false, 2.0}, {0, 0, true, 2.5}}, reset (*host));
    const auto expected = render (*plain, "Delay Time", {{0, 0, false, 2.0}}, reset (*plain));
    const Audio modulatedAfter = clap_test::slice (modulated, 3 * blockSize, blocks * blockSize);
    const Audio expectedAfter = clap_test::slice (expected, 3 * blockSize, blocks * blockSize);
    expectSameSound (modulatedAfter, expectedAfter);
    EXPECT_TRUE (
        differs (clap_test::slice (modulated, 0, 3 * blockSize), clap_test::slice (expected, 0, 3 * blockSize)))
        << "the modulation was heard before the reset";
}
} // namespace
