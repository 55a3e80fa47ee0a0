// The VST3 plug-in as a VST3 host meets it: the built bundle loaded through JUCE's own VST3
// hosting, checked against what the CLAP module of the same build declares and renders.
#include "Vst3Session.h"

#include "host/PluginLibrary.h"
#include "host/TestHost.h"
#include "support/SavedFileCorpus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
using namespace vst3_test;

// What the first release with a VST3 plug-in (0.9.0) saved sessions with: JUCE derives the
// class id from the maker and plug-in codes, and each parameter's id from its parameter id.
// (JUCE's older deprecatedUid differs between platforms, so only uniqueId is pinned.)
constexpr int pinnedUniqueId = 1135672088;
// clang-format off
const std::map<juce::String, juce::String> pinnedParameterIds = {
    {"Bloom", "93832707"},
    {"Bypass", "773352680"},
    {"Damping", "1437187330"},
    {"Delay Time", "1550347913"},
    {"Delay Type", "1678394205"},
    {"Density", "1552717032"},
    {"Diffusion", "1317489605"},
    {"Drive", "95852938"},
    {"Duck", "3094713"},
    {"EQ High Freq", "1922026502"},
    {"EQ High Gain", "1922040077"},
    {"EQ High Q", "600892835"},
    {"EQ Low Freq", "1373017504"},
    {"EQ Low Gain", "1373031079"},
    {"EQ Low Q", "850793033"},
    {"EQ Mid Freq", "2071199380"},
    {"EQ Mid Gain", "2071212955"},
    {"EQ Mid Q", "850816469"},
    {"Epic Engine", "1263233447"},
    {"Epic Engine Mode", "2126834666"},
    {"Feedback", "1955982213"},
    {"Feedback Engine", "1087592999"},
    {"Freeze", "881080983"},
    {"High Cut", "915452224"},
    {"Low Cut", "1050588750"},
    {"Mix", "108124"},
    {"Note Division", "660419263"},
    {"Output", "873230368"},
    {"Pre Delay", "571647590"},
    {"Repeat", "1212951963"},
    {"Smear", "109552316"},
    {"Stereo Mode", "687311291"},
    {"Tail", "3552336"},
    {"Tempo Sync", "1984086102"},
    {"Throw", "110339814"},
    {"Width", "113126854"},
};
// clang-format on

int loudestSampleFrom (const juce::AudioBuffer<float>& audio, int start, int end)
{
    int loudest = start;
    for (int i = start; i < end; ++i)
        if (std::abs (audio.getSample (0, i)) > std::abs (audio.getSample (0, loudest)))
            loudest = i;
    return loudest;
}

float peakBetween (const juce::AudioBuffer<float>& audio, int start, int end)
{
    return std::max (audio.getMagnitude (0, start, end - start), audio.getMagnitude (1, start, end - start));
}

TEST (Vst3Module, DeclaresOneStereoDelayEffect)
{
    const auto found = scanVeltrane();
    ASSERT_EQ (found.size(), 1);
    const auto& description = *found[0];
    EXPECT_EQ (description.name, "Veltrane");
    EXPECT_EQ (description.manufacturerName, "Orrinwood");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.category, "Fx|Delay");
    EXPECT_EQ (description.version, "0.9.0");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);

    auto plugin = loadVeltrane();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_NEAR (plugin->getTailLengthSeconds(), 8.0, 1.0 / sampleRate);
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);
    EXPECT_FALSE (plugin->acceptsMidi());
    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    EXPECT_EQ (plugin->getBypassParameter()->getName (64), "Bypass");
}

// Saved VST3 sessions name the plug-in by its class id and each parameter by its VST3 id:
// a build that changed either would load old sessions without their settings.
TEST (Vst3Module, IdentifiersOfSavedSessionsNeverChange)
{
    const auto found = scanVeltrane();
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0]->uniqueId, pinnedUniqueId);

    auto plugin = loadVeltrane();
    ASSERT_NE (plugin, nullptr);
    std::map<juce::String, juce::String> ids;
    for (auto* parameter : plugin->getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            ids[hosted->getName (128)] = hosted->getParameterID();
    EXPECT_EQ (ids, pinnedParameterIds);
}

// The same parameters, in the same order, with the same texts as the CLAP module.
TEST (Vst3Module, ParametersMatchTheClapModule)
{
    clap_test::TestHost clap (clap_test::veltraneLibrary().factory());
    ASSERT_NE (clap.create(), nullptr);
    const auto& clapParams = clap.params();
    const auto count = clapParams.count (clap.plugin());

    auto plugin = loadVeltrane();
    ASSERT_NE (plugin, nullptr);
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), 36);
    ASSERT_EQ ((uint32_t)parameters.size(), count);
    for (uint32_t i = 0; i < count; ++i)
    {
        clap_abi::clap_param_info info{};
        ASSERT_TRUE (clapParams.get_info (clap.plugin(), i, &info));
        char text[256] = {};
        ASSERT_TRUE (clapParams.value_to_text (clap.plugin(), info.id, info.default_value, text, sizeof (text)));

        auto& parameter = *parameters[(int)i];
        SCOPED_TRACE (info.name);
        EXPECT_EQ (parameter.getName (128), juce::String (info.name));
        EXPECT_EQ (parameter.getCurrentValueAsText(), juce::String (text));
        EXPECT_FLOAT_EQ (parameter.getValue(), parameter.getDefaultValue());
        EXPECT_EQ (parameter.isDiscrete(), (info.flags & clap_abi::paramIsStepped) != 0);
    }
}

TEST (Vst3Processing, AnImpulseEchoesAfterTheDefaultDelay)
{
    auto plugin = loadVeltrane();
    ASSERT_NE (plugin, nullptr);
    const auto out = render (*plugin, impulse (24000));
    // 375 ms at 48 kHz: a dotted eighth at the default 120 BPM.
    EXPECT_EQ (loudestSampleFrom (out, 1, out.getNumSamples()), 18000);
    EXPECT_LT (peakBetween (out, 100, 17990), 1e-4f);
}

TEST (Vst3Processing, TempoSyncedTimesFollowTheHostTempo)
{
    auto plugin = loadVeltrane();
    ASSERT_NE (plugin, nullptr);
    PlayingTransport transport;
    transport.bpm = 90.0; // a dotted eighth is 0.5 s
    plugin->setPlayHead (&transport);
    const auto out = render (*plugin, impulse (30000));
    EXPECT_EQ (loudestSampleFrom (out, 1, out.getNumSamples()), 24000);
    plugin->setPlayHead (nullptr);
}

// The host moves Delay Time and Mix while audio runs: the echo moves, then the wet signal goes.
TEST (Vst3Processing, AutomationDuringARenderTakesEffect)
{
    auto plugin = loadVeltrane();
    ASSERT_NE (plugin, nullptr);
    auto& tempoSync = parameterNamed (*plugin, "Tempo Sync");
    auto& delayTime = parameterNamed (*plugin, "Delay Time");
    auto& mix = parameterNamed (*plugin, "Mix");

    const auto out = render (*plugin, impulse (96000, 24000),
                             [&] (int block)
                             {
                                 if (block == 10)
                                 {
                                     tempoSync.setValueNotifyingHost (0.0f);
                                     setFromText (delayTime, "250 ms");
                                 }
                                 if (block == 100) // 48000, after the first two repeats
                                     mix.setValueNotifyingHost (0.0f);
                             });
    EXPECT_EQ (loudestSampleFrom (out, 24001, 47000), 24000 + 12000);
    EXPECT_GT (peakBetween (out, 47000, 49000), 0.05f); // the second repeat is still there
    EXPECT_LT (peakBetween (out, 56000, 96000), 1e-5f); // with Mix at 0 only the (silent) input remains
}

// A session's state reloads byte for byte, and a second instance from it renders the same.
TEST (Vst3State, RoundTripsAndRendersTheSame)
{
    auto first = loadVeltrane();
    ASSERT_NE (first, nullptr);
    setFromText (parameterNamed (*first, "Delay Type"), "Gravity Bloom");
    setFromText (parameterNamed (*first, "Mix"), "70%");
    parameterNamed (*first, "Feedback Engine").setValueNotifyingHost (1.0f);
    setFromText (parameterNamed (*first, "Epic Engine"), "60%");
    render (*first, impulse (blockSize)); // the host hands the changes over with a block

    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    auto second = loadVeltrane();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), (int)saved.getSize());
    juce::MemoryBlock resaved;
    second->getStateInformation (resaved);
    EXPECT_EQ (saved, resaved);
    EXPECT_EQ (parameterNamed (*second, "Delay Type").getCurrentValueAsText(), "Gravity Bloom");

    // Both start from silence with the same settings.
    for (auto* plugin : {first.get(), second.get()})
    {
        plugin->releaseResources();
        plugin->prepareToPlay (sampleRate, blockSize);
    }
    const auto input = noise (96000, 24000);
    const auto a = render (*first, input), b = render (*second, input);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (channel, i), b.getSample (channel, i)) << "channel " << channel << ", sample " << i;
    EXPECT_GT (a.getMagnitude (0, 48000), 0.01f);
}

// A CLAP session's state given to the VST3 plug-in renders exactly what the CLAP renders.
TEST (Vst3State, ClapStateRendersAsInTheClapModule)
{
    struct Setting
    {
        const char* name;
        double value;
    };
    const Setting settings[] = {
        {"Tempo Sync", 0.0},      {"Delay Time", 123.4}, {"Delay Type", 3.0},  {"Stereo Mode", 2.0},
        {"Feedback Engine", 1.0}, {"Bloom", 0.7},        {"Density", 0.6},     {"Smear", 0.5},
        {"Drive", 0.4},           {"Diffusion", 0.8},    {"Epic Engine", 0.6}, {"Low Cut", 120.0},
        {"High Cut", 9000.0},     {"Duck", 0.3},         {"Mix", 0.7},         {"Output", -4.5}};
    std::vector<uint8_t> clapState;
    {
        clap_test::TestHost setter (clap_test::veltraneLibrary().factory());
        ASSERT_NE (setter.create(), nullptr);
        clap_test::InputEvents events;
        for (const auto& s : settings)
            events.addParamValue (0, setter.paramId (s.name), s.value);
        setter.params().flush (setter.plugin(), events.list(), nullptr);
        clapState = setter.saveState();
        ASSERT_FALSE (clapState.empty());
    }

    clap_test::TestHost clap (clap_test::veltraneLibrary().factory());
    ASSERT_NE (clap.create(), nullptr);
    ASSERT_TRUE (clap.loadState (clapState));
    ASSERT_TRUE (clap.activate (sampleRate, blockSize));

    auto plugin = loadVeltrane();
    ASSERT_NE (plugin, nullptr);
    const auto hostedState = asHostedComponentState (juce::MemoryBlock (clapState.data(), clapState.size()));
    plugin->setStateInformation (hostedState.getData(), (int)hostedState.getSize());
    EXPECT_EQ (parameterNamed (*plugin, "Delay Type").getCurrentValueAsText(), "Gravity Bloom");
    plugin->releaseResources();
    plugin->prepareToPlay (sampleRate, blockSize);

    const auto input = noise (96000, 24000);
    const auto vst3 = render (*plugin, input);
    int differing = 0;
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        std::vector<std::vector<float>> audio (2);
        for (int channel = 0; channel < 2; ++channel)
            audio[(size_t)channel].assign (input.getReadPointer (channel, start),
                                           input.getReadPointer (channel, start) + blockSize);
        ASSERT_NE (clap.process (audio), clap_abi::processError);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                differing += audio[(size_t)channel][(size_t)i] != vst3.getSample (channel, start + i);
    }
    EXPECT_EQ (differing, 0);
    EXPECT_GT (vst3.getMagnitude (0, 48000), 0.01f);
}
} // namespace

namespace
{
using namespace veltrane::saved_files;

// The component state a VST3 host stored in its session for version 0.9.0 (the settings of the
// CLAP corpus file) loads to the values and the sound that version gave.
TEST (Vst3SavedSession, LoadsToTheValuesAndSoundOfTheVersionThatWroteIt)
{
    std::ifstream file (savedPath ("state.vst3"), std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    ASSERT_GT (bytes.size(), 8u);

    auto plugin = loadVeltrane();
    ASSERT_NE (plugin, nullptr);
    const auto hostedState = asHostedComponentState (juce::MemoryBlock (bytes.data(), bytes.size()));
    plugin->setStateInformation (hostedState.getData(), (int)hostedState.getSize());

    // The texts the CLAP module gives the plain values that version read back.
    clap_test::TestHost clap (clap_test::veltraneLibrary().factory());
    ASSERT_NE (clap.create(), nullptr);
    const auto expected = readParameterFile (savedPath ("state.vst3.params"));
    ASSERT_EQ (expected.size(), 36u);
    for (const auto& [id, parameter] : expected)
    {
        char text[256] = {};
        ASSERT_TRUE (
            clap.params().value_to_text (clap.plugin(), clap.paramId (parameter.name), parameter.value, text, 256));
        EXPECT_EQ (parameterNamed (*plugin, parameter.name).getCurrentValueAsText(), juce::String (text)) << id;
    }

    plugin->releaseResources();
    plugin->prepareToPlay (renderRate, renderBlock);
    // The corpus keeps its audio channel after channel, as the buffer below is read.
    auto input = renderInput();
    float* channels[] = {input.data(), input.data() + renderFrames};
    const auto output = render (*plugin, juce::AudioBuffer<float> (channels, 2, renderFrames), {}, renderBlock);
    std::vector<float> rendered (output.getReadPointer (0), output.getReadPointer (0) + renderFrames);
    rendered.insert (rendered.end(), output.getReadPointer (1), output.getReadPointer (1) + renderFrames);
    EXPECT_EQ (movedSamples (rendered, readRender (savedPath ("state.vst3.f32"))), 0u);
}
} // namespace
