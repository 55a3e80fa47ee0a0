/*
 * Checks what the library, its factory and the created plug-in announce before any audio runs. It
 * covers the factory ids, the single descriptor and its strings, the stdout warning printed when
 * another plug-in id is asked for, the exact set of extensions, latency and tail, lifecycle calls
 * made in the wrong order, and the audio port layouts. Each test builds its own TestHost from the
 * shared library's factory, and create has to run before any extension or activate call.
 */
#include "host/PluginLibrary.h"
#include "host/TestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace clap_abi;
using clap_test::veltraneLibrary;

// get_factory answers only the two listed ids. Neighbouring ids, an extra suffix and a null id
// each give nullptr, and the null case must not crash.
TEST (ClapEntry, AnnouncesAVersionOneInterfaceWithThePluginAndPresetDiscoveryFactories)
{
    const auto& entry = veltraneLibrary().entry();
    EXPECT_EQ (entry.clap_version.major, 1u);
    EXPECT_NE (entry.get_factory (pluginFactoryId), nullptr);
    EXPECT_NE (entry.get_factory ("clap.preset-discovery-factory/2"), nullptr);
    EXPECT_EQ (entry.get_factory ("clap.plugin-invalidation-factory/1"), nullptr);
    EXPECT_EQ (entry.get_factory ("clap.plugin-factory.extra"), nullptr);
    EXPECT_EQ (entry.get_factory (nullptr), nullptr);
}

// The count is exactly 1, so index 1 is already out of range and must give nullptr.
TEST (ClapFactory, DescribesExactlyOnePlugin)
{
    const auto& factory = veltraneLibrary().factory();
    ASSERT_EQ (factory.get_plugin_count (&factory), 1u);
    EXPECT_EQ (factory.get_plugin_descriptor (&factory, 1), nullptr);

    const auto* d = factory.get_plugin_descriptor (&factory, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->clap_version.major, 1u);
    EXPECT_STREQ (d->id, "com.orrinwood.veltrane");
    EXPECT_STREQ (d->name, "Veltrane");
    EXPECT_STREQ (d->vendor, "Orrinwood");
    EXPECT_STREQ (d->version, "0.9.0");
    EXPECT_STREQ (d->description, "Ceruvan series feedback delay effect");
    // The manual and support URLs are empty strings, not null pointers. url is only required to be
    // non-null.
    EXPECT_STREQ (d->manual_url, "");
    EXPECT_STREQ (d->support_url, "");
    ASSERT_NE (d->url, nullptr);

    std::vector<std::string> features;
    // features is a null-terminated array, and the loop stops at the first null. The order counts,
    // because the vectors are compared whole.
    for (auto* const* f = d->features; *f != nullptr; ++f)
        features.emplace_back (*f);
    EXPECT_EQ (features, (std::vector<std::string>{"audio-effect", "delay"}));
}

// Every refused id, including one with a trailing space and the empty id, must print exactly one
// warning line naming both the requested id and the plug-in's own id.
TEST (ClapFactory, RefusesForeignIdentifiersWithTheWarningLine)
{
    const struct
    {
        const char* requested;
    } cases[] = {{"com.example.other"}, {"com.orrinwood.veltrane2"}, {"com.orrinwood.veltrane "}, {""}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        clap_test::TestHost host (veltraneLibrary().factory());
        // Capture starts just before create, so only what create prints is compared. Each case
        // uses a fresh host.
        testing::internal::CaptureStdout();
        EXPECT_EQ (host.create (c.requested), nullptr);
        EXPECT_EQ (testing::internal::GetCapturedStdout(),
                   std::string ("Warning: CLAP asked for plugin_id '") + c.requested +
                       "' and JuceCLAPWrapper ID is 'com.orrinwood.veltrane'\n");
    }
}

// Creating with the default id must print nothing at all.
TEST (ClapFactory, CreatesTheOwnPluginSilently)
{
    clap_test::TestHost host (veltraneLibrary().factory());
    testing::internal::CaptureStdout();
    const auto* plugin = host.create();
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "");
    ASSERT_NE (plugin, nullptr);
    EXPECT_STREQ (plugin->desc->id, "com.orrinwood.veltrane");
}

TEST (ClapPlugin, OffersItsExtensionsAndNoOthers)
{
    clap_test::TestHost host (veltraneLibrary().factory());
    const auto* plugin = host.create();
    ASSERT_NE (plugin, nullptr);
    // Each extension listed here must be offered. The platform branch below decides the fd-support
    // case.
    for (const char* id :
         {extAudioPorts, extAudioPortsConfig, extParams, extState, extLatency, extTail, extGui, extTimerSupport})
        EXPECT_NE (plugin->get_extension (plugin, id), nullptr) << id;
#ifdef _WIN32 // JUCE's messages run in the host's Win32 message loop, without file descriptors
    EXPECT_EQ (plugin->get_extension (plugin, extPosixFdSupport), nullptr);
#else
    EXPECT_NE (plugin->get_extension (plugin, extPosixFdSupport), nullptr);
#endif
    // Ids are matched exactly, so near names, a trailing space and the empty id all give nullptr.
    for (const char* id : {"clap.note-ports", "clap.params.extra", "", "clap.gui "})
        EXPECT_EQ (plugin->get_extension (plugin, id), nullptr) << id;
}

// The tail is eight seconds of frames at each rate, for example 8 * 48000 = 384000. Latency is
// always 0.
TEST (ClapPlugin, ReportsNoLatencyAndAnEightSecondTail)
{
    clap_test::TestHost host (veltraneLibrary().factory());
    ASSERT_NE (host.create(), nullptr);
    const auto* latency = host.extension<clap_plugin_latency> (extLatency);
    const auto* tail = host.extension<clap_plugin_tail> (extTail);
    for (double rate : {44100.0, 48000.0, 96000.0})
    {
        ASSERT_TRUE (host.activate (rate, 512));
        EXPECT_EQ (latency->get (host.plugin()), 0u);
        EXPECT_EQ (tail->get (host.plugin()), (uint32_t)(8 * rate));
        // Deactivating first is needed, because a second activate while active is refused (see the
        // lifecycle test).
        host.deactivate();
    }
}

// After create, init again, activate with rate 0, with max frames 0 or with a NaN rate must all
// fail. Process before activation and process with a null argument must return processError. A
// reset while active must not crash.
TEST (ClapPlugin, LifecycleCallsOutOfOrderAreRefusedWithoutHarm)
{
    clap_test::TestHost host (veltraneLibrary().factory());
    const auto* plugin = host.create();
    ASSERT_NE (plugin, nullptr);
    EXPECT_FALSE (plugin->init (plugin));
    EXPECT_FALSE (plugin->activate (plugin, 0.0, 1, 512));
    EXPECT_FALSE (plugin->activate (plugin, 48000.0, 1, 0));
    EXPECT_FALSE (plugin->activate (plugin, std::numeric_limits<double>::quiet_NaN(), 1, 512));

    clap_process process{};
    EXPECT_EQ (plugin->process (plugin, &process), processError); // not active
    ASSERT_TRUE (host.activate (48000.0, 512));
    EXPECT_FALSE (plugin->activate (plugin, 48000.0, 1, 512));
    EXPECT_EQ (plugin->process (plugin, nullptr), processError);
    plugin->reset (plugin);
}

// The default layout is one stereo main port each way. The config at index 1 is Mono, and
// selecting it changes both ports.
TEST (ClapAudioPorts, OneStereoMainPortEachWayOrMonoByConfiguration)
{
    clap_test::TestHost host (veltraneLibrary().factory());
    ASSERT_NE (host.create(), nullptr);
    const auto* ports = host.extension<clap_plugin_audio_ports> (extAudioPorts);
    const auto* configs = host.extension<clap_plugin_audio_ports_config> (extAudioPortsConfig);
    ASSERT_NE (ports, nullptr);
    ASSERT_NE (configs, nullptr);
    const auto* plugin = host.plugin();

    // Checks both directions. Index 1 must fail, since each direction has exactly one port.
    const auto expectPorts = [&] (uint32_t channels, const char* type)
    {
        for (bool isInput : {true, false})
        {
            ASSERT_EQ (ports->count (plugin, isInput), 1u);
            clap_audio_port_info info{};
            ASSERT_TRUE (ports->get (plugin, 0, isInput, &info));
            EXPECT_STREQ (info.name, isInput ? "Input" : "Output");
            EXPECT_EQ (info.flags & audioPortIsMain, audioPortIsMain);
            EXPECT_EQ (info.channel_count, channels);
            EXPECT_STREQ (info.port_type, type);
            EXPECT_EQ (info.in_place_pair, 0u);
            EXPECT_FALSE (ports->get (plugin, 1, isInput, &info));
        }
    };
    expectPorts (2, portStereo);

    ASSERT_EQ (configs->count (plugin), 2u);
    clap_audio_ports_config mono{};
    ASSERT_TRUE (configs->get (plugin, 1, &mono));
    EXPECT_STREQ (mono.name, "Mono");
    EXPECT_EQ (mono.main_input_channel_count, 1u);
    EXPECT_EQ (mono.main_output_channel_count, 1u);
    EXPECT_TRUE (mono.has_main_input && mono.has_main_output);
    EXPECT_FALSE (configs->get (plugin, 2, &mono));

    // Selects by the id that get returned, not by the index. Id 7 is unknown and is refused.
    ASSERT_TRUE (configs->select (plugin, mono.id));
    expectPorts (1, portMono);
    EXPECT_FALSE (configs->select (plugin, 7));

    ASSERT_TRUE (host.activate (48000.0, 256));
    EXPECT_FALSE (configs->select (plugin, 0)); // only while deactivated
    // One channel of 256 frames matches the mono layout, and processing it must not fail.
    std::vector<std::vector<float>> audio (1, std::vector<float> (256, 0.25f));
    EXPECT_NE (host.process (audio), processError);
    host.deactivate();

    // Selecting is allowed again only after deactivate, and config 0 restores stereo.
    ASSERT_TRUE (configs->select (plugin, 0));
    expectPorts (2, portStereo);
}
} // namespace
