#pragma once

#include "engine/controls/EngineParameters.h"

#include <juce_core/juce_core.h>

namespace veltrane
{
struct FactoryProgram
{
    juce::String name;
    engine::EngineParameters values;
};

// The built-in programs offered to hosts; built once and shared by every instance.
const juce::Array<FactoryProgram>& factoryPrograms();
} // namespace veltrane
