#pragma once

#include "clap/PluginFactory.h"
#include "clap/PluginInstance.h"
#include "host/TestHost.h"
#include "processor/VeltraneAudioProcessor.h"

#include <gtest/gtest.h>

namespace clap_test
{
// The plug-in created in-process through the same factory the module exports, so a test
// can reach the processor as the editor does and watch what the host receives.
class BridgeFixture : public ::testing::Test
{
protected:
    TestHost host{
        *static_cast<const clap_abi::clap_plugin_factory*> (veltrane::clap::getFactory (clap_abi::pluginFactoryId))};
    veltrane::VeltraneAudioProcessor* processor = nullptr;

    void SetUp() override
    {
        ASSERT_NE (host.create(), nullptr);
        processor = veltrane::clap::PluginInstance::from (host.plugin())->getProcessor();
        ASSERT_NE (processor, nullptr);
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor->parameters.getParameter (id); }
};
} // namespace clap_test
