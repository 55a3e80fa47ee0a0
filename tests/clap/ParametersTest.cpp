/*
 * Checks the plug-in's CLAP parameter interface through a test host. The fixture creates one
 * instance and keeps its params table, and each test calls that table directly. Parameters are
 * named by their display names and turned into ids with the host's paramId, so no test relies on
 * the id numbers themselves. The tests cover the full description of each parameter in layout
 * order, ids that stay the same across instances, conversion between values and texts under buffer
 * limits, refusal of bad ids and null pointers, and flush applying host events with clamping while
 * reporting nothing back.
 */
#include "host/PluginLibrary.h"
#include "host/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace
{
using namespace clap_abi;

// Gives each test a freshly created instance; plugin and params stay null until SetUp has run, so
// the helpers below are only usable inside test bodies.
class ClapParameters : public ::testing::Test
{
protected:
    // Built from the library's plug-in factory before SetUp runs; the instance itself is made in
    // SetUp.
    clap_test::TestHost host{clap_test::veltraneLibrary().factory()};
    const clap_plugin* plugin = nullptr;
    // Refers to the table the host hands out by reference, so it is only valid while the fixture's
    // host lives.
    const clap_plugin_params* params = nullptr;

    void SetUp() override
    {
        plugin = host.create();
        // A fatal failure here stops SetUp, and gtest then skips the test body, so params is never
        // dereferenced while null.
        ASSERT_NE (plugin, nullptr);
        params = &host.params();
    }

    // Fills capacity + 8 bytes with the sentinel 0x7f, lets the plug-in write at most capacity
    // bytes, and then checks that the byte at index capacity is still the sentinel. For example,
    // with capacity 4 a text of "375 ms" must shrink to "375" plus its terminator in bytes 0 to 3.
    std::string text (const std::string& name, double value, uint32_t capacity = 256)
    {
        std::string buffer (capacity + 8, '\x7f');
        EXPECT_TRUE (params->value_to_text (plugin, host.paramId (name), value, buffer.data(), capacity));
        EXPECT_EQ (buffer[capacity], '\x7f') << "wrote past the capacity";
        // Building the std::string from c_str stops at the first null byte, so a text the plug-in
        // failed to terminate would show trailing sentinels and fail the comparison.
        return buffer.c_str();
    }

    double fromText (const std::string& name, const char* text)
    {
        // Starts from a value no case expects, so a call that reports success without writing
        // still fails the comparison.
        double value = -12345.0;
        EXPECT_TRUE (params->text_to_value (plugin, host.paramId (name), text, &value));
        return value;
    }
};

// How hosts may use a parameter: a knob the engine hears is automated and modulated, a stepped
// control is automated, and the settings kept only for presets are hidden from host lists.
enum Role
{
    knob,
    steps,
    hiddenKnob,
    // Stepped and hidden: going by the flag checks below, it is neither automatable nor
    // modulatable.
    hiddenSteps
};

// The table's order is the get_info index order, and it must hold exactly as many rows as the
// plug-in reports.
TEST_F (ClapParameters, DescribesAll36InLayoutOrder)
{
    const struct
    {
        const char* name;
        double min, max, defaultValue;
        Role role;
    } expected[] = {
        {"Mix", 0, 1, 0.4, knob},
        {"Note Division", 0, 17, 8, steps},
        {"Tempo Sync", 0, 1, 1, steps},
        {"Delay Time", 1, 8000, 375, knob},
        {"Delay Type", 0, 3, 0, steps},
        {"Stereo Mode", 0, 2, 0, steps},
        {"Feedback", 0, 1, 0.6, hiddenKnob},
        {"Low Cut", 20, 1000, 20, knob},
        {"High Cut", 1000, 20000, 20000, knob},
        {"Damping", 1000, 20000, 20000, knob},
        {"Duck", 0, 1, 0, knob},
        {"Width", 0, 1.5, 1.5, knob},
        {"Diffusion", 0, 1, 0.5, knob},
        {"Bloom", 0, 1, 0, knob},
        {"Drive", 0, 1, 0, knob},
        {"Pre Delay", 0, 500, 0, hiddenKnob},
        {"Repeat", 1, 32, 8, steps},
        {"Density", 0, 1, 0, knob},
        {"Smear", 0, 1, 0, knob},
        {"Tail", 0, 1, 0.5, knob},
        {"EQ Low Freq", 20, 1000, 180, hiddenKnob},
        {"EQ Low Gain", -18, 12, 0, hiddenKnob},
        {"EQ Low Q", 0.1, 10, 0.7, hiddenKnob},
        {"EQ Mid Freq", 100, 8000, 1000, hiddenKnob},
        {"EQ Mid Gain", -18, 12, 0, hiddenKnob},
        {"EQ Mid Q", 0.1, 10, 0.8, hiddenKnob},
        {"EQ High Freq", 1000, 20000, 7200, hiddenKnob},
        {"EQ High Gain", -18, 12, 0, hiddenKnob},
        {"EQ High Q", 0.1, 10, 0.7, hiddenKnob},
        {"Freeze", 0, 1, 0, steps},
        {"Throw", 0, 1, 0, steps},
        {"Output", -24, 12, 0, knob},
        {"Epic Engine", 0, 1, 0, knob},
        {"Epic Engine Mode", 0, 1, 0, hiddenSteps},
        {"Feedback Engine", 0, 1, 0, steps},
        {"Bypass", 0, 1, 0, steps},
    };
    // ASSERT rather than EXPECT, so the loop never asks get_info for an index that the reported
    // count does not cover.
    ASSERT_EQ (params->count (plugin), std::size (expected));

    std::set<clap_id> ids;
    for (uint32_t i = 0; i < std::size (expected); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.name);
        clap_param_info info{};
        ASSERT_TRUE (params->get_info (plugin, i, &info));
        EXPECT_STREQ (info.name, e.name);
        EXPECT_STREQ (info.module, "");
        // Each value is the parameter's 32-bit float, exactly, skewed ranges included.
        const auto asFloat = [] (double v) { return (double)(float)v; };
        EXPECT_EQ (info.min_value, asFloat (e.min));
        EXPECT_EQ (info.max_value, asFloat (e.max));
        EXPECT_EQ (info.default_value, asFloat (e.defaultValue));
        // Every flag follows from the role. Feedback, a hidden knob, must be neither stepped,
        // automatable nor modulatable, and Tempo Sync, a stepped control, must be automatable but
        // not modulatable.
        const bool stepped = e.role == steps || e.role == hiddenSteps;
        const bool hidden = e.role == hiddenKnob || e.role == hiddenSteps;
        EXPECT_EQ ((info.flags & paramIsStepped) != 0, stepped);
        EXPECT_EQ ((info.flags & paramIsHidden) != 0, hidden);
        EXPECT_EQ ((info.flags & paramIsAutomatable) != 0, !hidden) << "automation lists hold only what acts";
        EXPECT_EQ ((info.flags & paramIsModulatable) != 0, e.role == knob);
        EXPECT_EQ ((info.flags & paramIsBypass) != 0, std::string (e.name) == "Bypass");
        EXPECT_EQ (info.flags & paramIsReadonly, 0u);
        EXPECT_NE (info.id, invalidId);
        // Collected so that the size check after the loop catches two parameters sharing an id.
        ids.insert (info.id);

        double value = -1.0;
        ASSERT_TRUE (params->get_value (plugin, info.id, &value));
        // A fresh instance reports each default, rounded to float like the description.
        EXPECT_EQ (value, asFloat (e.defaultValue));
    }
    EXPECT_EQ (ids.size(), std::size (expected)) << "ids must be unique";

    clap_param_info info{};
    // Index 36 is one past the last row and must be refused.
    EXPECT_FALSE (params->get_info (plugin, 36, &info));
}

// A second host with its own instance must map the same names to the same ids, so an id belongs to
// the parameter and not to the instance.
TEST_F (ClapParameters, IdsStayTheSameForEveryInstance)
{
    clap_test::TestHost other (clap_test::veltraneLibrary().factory());
    ASSERT_NE (other.create(), nullptr);
    for (const char* name : {"Mix", "Delay Time", "Bypass"})
        EXPECT_EQ (host.paramId (name), other.paramId (name)) << name;
}

// Each parameter has its own format. Mix shows decimals only for 0.333, Width and EQ Mid Q show a
// 0 to 100 position instead of the value (0.75 of Width's 0 to 1.5 reads 50.0), and Pre Delay
// rounds halves to even, so 12.5 gives 12 and 13.5 gives 14.
TEST_F (ClapParameters, ValuesReadAsTheParametersOwnTexts)
{
    const struct
    {
        const char* name;
        double value;
        const char* text;
    } cases[] = {
        {"Mix", 0.4, "40"},
        {"Mix", 0.333, "33.3"},
        {"Diffusion", 0.5, "50.0"},
        {"Drive", 0.25, "25%"},
        {"Epic Engine", 1.0, "100.0%"},
        {"Width", 0.75, "50.0"},
        {"Width", 1.5, "100.0"},
        {"EQ Mid Q", 0.8, "50"},
        {"Output", -24.0, "-24.0 dB"},
        {"Delay Time", 375.0, "375 ms"},
        {"Pre Delay", 12.5, "12 ms"},
        {"Pre Delay", 13.5, "14 ms"},
        {"Low Cut", 180.0, "180 Hz"},
        {"Note Division", 14, "1/1D"},
        {"Note Division", 8, "1/8D"},
        {"Delay Type", 2, "Diffusion Cloud"},
        {"Stereo Mode", 2, "Ping"},
        {"Epic Engine Mode", 1, "Ultimate"},
        {"Repeat", 8, "8"},
        {"Tempo Sync", 1, "On"},
        {"Bypass", 0, "Off"},
        // Outside the range the text is the limit's.
        {"Delay Time", 99999.0, "8000 ms"},
        {"Mix", -3.0, "0"},
    };
    for (const auto& c : cases)
    {
        // to_string prints six decimals, so a failing case shows which of the repeated names and
        // values it came from.
        SCOPED_TRACE (std::string (c.name) + " " + std::to_string (c.value));
        EXPECT_EQ (text (c.name, c.value), c.text);
    }
}

// Capacity 4 leaves room for three characters and the terminator, so "375 ms" becomes "375".
// Capacity 1 holds only the terminator, so the delay type's name comes back empty.
TEST_F (ClapParameters, TextsTooLongForTheHostsBufferAreCutAndTerminated)
{
    EXPECT_EQ (text ("Delay Time", 375.0, 4), "375");
    EXPECT_EQ (text ("Delay Type", 2, 1), "");
}

TEST_F (ClapParameters, TextsReadBackAsPlainValues)
{
    const struct
    {
        const char* name;
        const char* text;
        double value;
        double tolerance;
    } cases[] = {
        {"Width", "200", 1.5, 1e-6},
        {"Width", "50.0", 0.75, 1e-6},
        {"EQ Mid Q", "50", 0.8, 1e-4},
        {"EQ Mid Q", "0", 0.1, 1e-6},
        {"EQ Mid Q", "100", 10.0, 1e-5},
        {"Mix", "40", 0.4, 1e-6},
        {"Mix", "40%", 0.4, 1e-6},
        {"Delay Time", "375 ms", 375.0, 1e-3},
        {"Delay Time", "1.5 s", 1500.0, 1e-3},
        {"High Cut", "2 kHz", 2000.0, 1e-3},
        {"Output", "+6dB", 6.0, 1e-5},
        {"Output", "-6.5 dB", -6.5, 1e-5},
        {"Delay Type", "Razo Zuvo", 1.0, 0.0},
        {"Note Division", "1/32T", 17.0, 0.0},
        {"Tempo Sync", "off", 0.0, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.name) + " '" + c.text + "'");
        EXPECT_NEAR (fromText (c.name, c.text), c.value, c.tolerance);
    }
    // Texts that say no value are refused, so the host keeps the one it has.
    for (const auto& [name, text] : {std::pair{"Low Cut", "no digits"}, {"Mix", "abc"}, {"Delay Time", "2 kHz"}})
    {
        double value = -1.0;
        // "2 kHz" for a time in milliseconds is refused as well, because the unit does not fit the
        // parameter.
        EXPECT_FALSE (params->text_to_value (plugin, host.paramId (name), text, &value)) << name << " '" << text << "'";
    }
}

TEST_F (ClapParameters, UnknownIdsAndMissingBuffersAreRefused)
{
    // An id that no parameter in the table has.
    const clap_id unknown = 0x12345;
    double value = 0.0;
    char buffer[32];
    EXPECT_FALSE (params->get_value (plugin, unknown, &value));
    EXPECT_FALSE (params->value_to_text (plugin, unknown, 0.5, buffer, sizeof (buffer)));
    EXPECT_FALSE (params->text_to_value (plugin, unknown, "1", &value));
    EXPECT_FALSE (params->get_value (plugin, host.paramId ("Mix"), nullptr));
    EXPECT_FALSE (params->value_to_text (plugin, host.paramId ("Mix"), 0.5, nullptr, 32));
    // A NaN value is refused rather than turned into text.
    EXPECT_FALSE (params->value_to_text (plugin, host.paramId ("Mix"), std::nan (""), buffer, sizeof (buffer)));
    EXPECT_FALSE (params->text_to_value (plugin, host.paramId ("Mix"), nullptr, &value));
}

// A single flush carries events of every kind. Mix is taken as given, Delay Time is clamped to
// 8000, and Note Division 4.4 lands on step 4. The NaN for Output, the event in space 77 for Duck
// and the unknown id are all dropped, so Output and Duck keep their default of 0.
TEST_F (ClapParameters, FlushAppliesHostValuesClampedAndIgnoresForeignEvents)
{
    clap_test::InputEvents in;
    in.addParamValue (0, host.paramId ("Mix"), 0.75);
    in.addParamValue (0, host.paramId ("Delay Time"), 123456.0);  // above the range
    in.addParamValue (0, host.paramId ("Note Division"), 4.4);    // between steps
    in.addParamValue (0, host.paramId ("Output"), std::nan ("")); // not a number
    in.addParamValue (0, host.paramId ("Duck"), 0.9, 77);         // another event space
    in.addParamValue (0, 0x12345, 0.5);                           // unknown id
    clap_test::OutputEvents out;
    params->flush (plugin, in.list(), out.list());

    EXPECT_NEAR (host.paramValue ("Mix"), 0.75, 1e-6);
    EXPECT_NEAR (host.paramValue ("Delay Time"), 8000.0, 1e-3);
    EXPECT_EQ (host.paramValue ("Note Division"), 4.0);
    EXPECT_EQ (host.paramValue ("Output"), 0.0);
    EXPECT_EQ (host.paramValue ("Duck"), 0.0);
    EXPECT_TRUE (out.events.empty()) << "values set by the host are not reported back";

    // Running the main loop first means any main-thread work left by the first flush has happened
    // before the eventless second flush is checked. It must neither emit events nor ask the host
    // for another flush.
    host.runMainLoop();
    out.events.clear();
    params->flush (plugin, nullptr, out.list());
    EXPECT_TRUE (out.events.empty());
    EXPECT_EQ (host.requestFlushCalls, 0);
}
} // namespace
