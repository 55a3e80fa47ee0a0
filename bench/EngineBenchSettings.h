#pragma once

// What the engine benchmarks share: the settings they measure and the noise they feed.

#include "engine/controls/EngineParameters.h"

#include <cstdint>

namespace veltrane::bench
{
inline engine::EngineParameters factoryInit() { return {}; }

// The full setting: the feedback engine with Gravity Bloom and everything at 1, drive 0.5.
inline engine::EngineParameters fullFeedbackEngine()
{
    engine::EngineParameters p;
    p.feedbackEngineEnabled = true;
    p.delayType = 3; // Gravity Bloom
    p.epicEngine = 1.0f;
    p.bloom = 1.0f;
    p.density = 1.0f;
    p.smear = 1.0f;
    p.diffusion = 1.0f;
    p.drive = 0.5f;
    return p;
}

// The next value of a xorshift generator: cheap, fixed noise for every run.
inline std::uint32_t nextRandom (std::uint32_t& state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}
} // namespace veltrane::bench
