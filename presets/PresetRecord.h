#pragma once

#include "engine/controls/EngineParameters.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace veltrane
{
// One preset: a display name, its delay type and the settings it recalls.
// Once read from a document, params.delayType always equals delayType.
struct PresetRecord
{
    juce::String name;
    int32_t delayType = 0; // 0 Ceruvan Sync, 1 Razo Zuvo, 2 Diffusion Cloud, 3 Gravity Bloom
    engine::EngineParameters params;
};
} // namespace veltrane
