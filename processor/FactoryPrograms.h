#pragma once

#include "engine/controls/EngineParameters.h"

#include <juce_core/juce_core.h>

struct FactoryProgram
{
    juce::String name;
    veltrane::engine::EngineParameters values;
};

namespace veltrane
{
// The built-in programs offered to hosts; built once and shared by every instance.
const juce::Array<FactoryProgram>& factoryPrograms();
} // namespace veltrane
