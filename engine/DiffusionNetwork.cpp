#include "engine/DiffusionNetwork.h"

#include "engine/EngineHelpers.h"

#include <cmath>

namespace veltrane::engine
{
namespace
{
// Stage lengths in milliseconds, mutually prime-ish so the echoes do not line up.
constexpr double stageMs[2][DiffusionNetwork::stagesPerChannel] = {{7.1, 11.3, 17.9, 29.7}, {8.3, 13.7, 19.1, 31.1}};
} // namespace

void DiffusionNetwork::prepare (double sampleRate)
{
    for (int channel = 0; channel < 2; ++channel)
        for (int stage = 0; stage < stagesPerChannel; ++stage)
        {
            // The stage delays by its whole buffer: it reads the slot it is about to overwrite.
            const auto samples = std::ceil (stageMs[channel][stage] * sampleRate / 1000.0) + 1.0;
            const auto length = std::isfinite (samples) && samples > 2.0 ? static_cast<int> (samples) : 2;
            auto& s = stages[(std::size_t)channel][(std::size_t)stage];
            s.buffer.assign ((std::size_t)length, 0.0);
            s.length = length;
        }
    reset();
}

void DiffusionNetwork::reset() noexcept
{
    for (auto& channel : stages)
        for (auto& stage : channel)
        {
            std::fill (stage.buffer.begin(), stage.buffer.end(), 0.0);
            stage.position = 0;
            stage.lowPass = 0.0;
        }
}

double DiffusionNetwork::diffuse (int channel, double x, const Voicing& voicing) noexcept
{
    const auto gain = voicing.diffuseGain;
    const auto dampBlend = voicing.diffuseDampBlend;
    const auto dampCoef = voicing.diffuseDampCoef;
    auto v = x;
    for (auto& stage : stages[channel <= 0 ? 0 : 1])
    {
        const auto length = stage.length;
        if (length == 0)
            continue;
        auto& slot = stage.buffer.data()[stage.position];
        const auto e = slot;
        stage.lowPass = stage.lowPass + (e - stage.lowPass) * dampCoef;
        const auto y = e + (stage.lowPass - e) * dampBlend - gain * v;
        slot = clampSafe (v + gain * y);
        if (++stage.position >= length)
            stage.position = 0;
        v = y;
    }
    return x + (v - x) * voicing.diffuseMix;
}

int DiffusionNetwork::stageLength (int channel, int stage) const noexcept
{
    return static_cast<int> (stages[channel <= 0 ? 0 : 1][(std::size_t)stage].buffer.size());
}
} // namespace veltrane::engine
