#pragma once

#include "engine/EngineParameters.h"

#include <array>
#include <cstdint>
#include <variant>

namespace veltrane
{
// One row per stored setting: the field, which is also the attribute name inside a preset's
// Parameters element, and the parameter id it is applied to. Rows are in the order in which
// presets write them and the processor applies them.
struct PresetField
{
    const char* attribute;
    const char* parameterId;
    std::variant<float veltrane::engine::EngineParameters::*, int32_t veltrane::engine::EngineParameters::*, bool veltrane::engine::EngineParameters::*> member;
};

inline constexpr std::array<PresetField, 35> presetFields{{
    {"mix", "mix", &veltrane::engine::EngineParameters::mix},
    {"noteDivision", "noteDivision", &veltrane::engine::EngineParameters::noteDivision},
    {"tempoSync", "tempoSync", &veltrane::engine::EngineParameters::tempoSync},
    {"delayMs", "delayMs", &veltrane::engine::EngineParameters::delayMs},
    {"delayType", "delayType", &veltrane::engine::EngineParameters::delayType},
    {"stereoMode", "stereoMode", &veltrane::engine::EngineParameters::stereoMode},
    {"feedback", "feedback", &veltrane::engine::EngineParameters::feedback},
    {"lowCutHz", "lowCut", &veltrane::engine::EngineParameters::lowCutHz},
    {"highCutHz", "highCut", &veltrane::engine::EngineParameters::highCutHz},
    {"dampingHz", "damping", &veltrane::engine::EngineParameters::dampingHz},
    {"duck", "duck", &veltrane::engine::EngineParameters::duck},
    {"width", "width", &veltrane::engine::EngineParameters::width},
    {"diffusion", "diffusion", &veltrane::engine::EngineParameters::diffusion},
    {"bloom", "bloom", &veltrane::engine::EngineParameters::bloom},
    {"epicEngine", "epicEngine", &veltrane::engine::EngineParameters::epicEngine},
    {"epicEngineMode", "epicEngineMode", &veltrane::engine::EngineParameters::epicEngineMode},
    {"feedbackEngineEnabled", "feedbackEngine", &veltrane::engine::EngineParameters::feedbackEngineEnabled},
    {"drive", "drive", &veltrane::engine::EngineParameters::drive},
    {"preDelayMs", "preDelayMs", &veltrane::engine::EngineParameters::preDelayMs},
    {"repeat", "repeat", &veltrane::engine::EngineParameters::repeat},
    {"density", "density", &veltrane::engine::EngineParameters::density},
    {"smear", "smear", &veltrane::engine::EngineParameters::smear},
    {"tail", "tail", &veltrane::engine::EngineParameters::tail},
    {"eqLowFreqHz", "eqLowFreq", &veltrane::engine::EngineParameters::eqLowFreqHz},
    {"eqLowGainDb", "eqLowGain", &veltrane::engine::EngineParameters::eqLowGainDb},
    {"eqLowQ", "eqLowQ", &veltrane::engine::EngineParameters::eqLowQ},
    {"eqMidFreqHz", "eqMidFreq", &veltrane::engine::EngineParameters::eqMidFreqHz},
    {"eqMidGainDb", "eqMidGain", &veltrane::engine::EngineParameters::eqMidGainDb},
    {"eqMidQ", "eqMidQ", &veltrane::engine::EngineParameters::eqMidQ},
    {"eqHighFreqHz", "eqHighFreq", &veltrane::engine::EngineParameters::eqHighFreqHz},
    {"eqHighGainDb", "eqHighGain", &veltrane::engine::EngineParameters::eqHighGainDb},
    {"eqHighQ", "eqHighQ", &veltrane::engine::EngineParameters::eqHighQ},
    {"freeze", "freeze", &veltrane::engine::EngineParameters::freeze},
    {"throwActive", "throw", &veltrane::engine::EngineParameters::throwActive},
    {"outputGainDb", "outputGain", &veltrane::engine::EngineParameters::outputGainDb},
}};
} // namespace veltrane
