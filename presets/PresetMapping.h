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
    std::variant<float EngineParameters::*, int32_t EngineParameters::*, bool EngineParameters::*> member;
};

inline constexpr std::array<PresetField, 35> presetFields{{
    {"mix", "mix", &EngineParameters::mix},
    {"noteDivision", "noteDivision", &EngineParameters::noteDivision},
    {"tempoSync", "tempoSync", &EngineParameters::tempoSync},
    {"delayMs", "delayMs", &EngineParameters::delayMs},
    {"delayType", "delayType", &EngineParameters::delayType},
    {"stereoMode", "stereoMode", &EngineParameters::stereoMode},
    {"feedback", "feedback", &EngineParameters::feedback},
    {"lowCutHz", "lowCut", &EngineParameters::lowCutHz},
    {"highCutHz", "highCut", &EngineParameters::highCutHz},
    {"dampingHz", "damping", &EngineParameters::dampingHz},
    {"duck", "duck", &EngineParameters::duck},
    {"width", "width", &EngineParameters::width},
    {"diffusion", "diffusion", &EngineParameters::diffusion},
    {"bloom", "bloom", &EngineParameters::bloom},
    {"epicEngine", "epicEngine", &EngineParameters::epicEngine},
    {"epicEngineMode", "epicEngineMode", &EngineParameters::epicEngineMode},
    {"feedbackEngineEnabled", "feedbackEngine", &EngineParameters::feedbackEngineEnabled},
    {"drive", "drive", &EngineParameters::drive},
    {"preDelayMs", "preDelayMs", &EngineParameters::preDelayMs},
    {"repeat", "repeat", &EngineParameters::repeat},
    {"density", "density", &EngineParameters::density},
    {"smear", "smear", &EngineParameters::smear},
    {"tail", "tail", &EngineParameters::tail},
    {"eqLowFreqHz", "eqLowFreq", &EngineParameters::eqLowFreqHz},
    {"eqLowGainDb", "eqLowGain", &EngineParameters::eqLowGainDb},
    {"eqLowQ", "eqLowQ", &EngineParameters::eqLowQ},
    {"eqMidFreqHz", "eqMidFreq", &EngineParameters::eqMidFreqHz},
    {"eqMidGainDb", "eqMidGain", &EngineParameters::eqMidGainDb},
    {"eqMidQ", "eqMidQ", &EngineParameters::eqMidQ},
    {"eqHighFreqHz", "eqHighFreq", &EngineParameters::eqHighFreqHz},
    {"eqHighGainDb", "eqHighGain", &EngineParameters::eqHighGainDb},
    {"eqHighQ", "eqHighQ", &EngineParameters::eqHighQ},
    {"freeze", "freeze", &EngineParameters::freeze},
    {"throwActive", "throw", &EngineParameters::throwActive},
    {"outputGainDb", "outputGain", &EngineParameters::outputGainDb},
}};
} // namespace veltrane
