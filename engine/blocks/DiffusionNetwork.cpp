#include "engine/blocks/DiffusionNetwork.h"

#include "engine/lanes/EngineHelpers.h"

#include <algorithm>
#include <cmath>

namespace veltrane::engine
{
namespace
{
// Stage lengths in milliseconds, mutually prime-ish so the echoes do not line up.
constexpr double stageMs[2][DiffusionNetwork::stagesPerChannel] = {{7.1, 11.3, 17.9, 29.7}, {8.3, 13.7, 19.1, 31.1}};

// The voicing's stage coefficients, in both lanes for the two-lane form. Taken out of the
// voicing once per sample: the stages' buffer writes could alias it, so the compiler would
// otherwise load them again for every stage.
template <typename Value> struct StageCoefficients
{
    Value gain, dampCoef, dampBlend;

    explicit StageCoefficients (const Voicing& v) noexcept
        : gain (v.diffuseGain), dampCoef (v.diffuseDampCoef), dampBlend (v.diffuseDampBlend)
    {
    }
};

// One allpass stage with the damping low-pass in its delay path. `delayed` is what the
// stage's slot held; returns the stage's output and sets `written` to the slot's new value.
template <typename Value>
Value allpassStage (Value delayed, Value& lowPass, Value in, const StageCoefficients<Value>& k, Value& written) noexcept
{
    lowPass = lowPass + (delayed - lowPass) * k.dampCoef;
    const auto y = delayed + (lowPass - delayed) * k.dampBlend - k.gain * in;
    written = clampSafe (in + k.gain * y);
    return y;
}
} // namespace

void DiffusionNetwork::prepare (double sampleRate)
{
    std::array<int, lineCount> lengths{};
    for (int side = 0; side < 2; ++side)
        for (std::size_t stage = 0; stage < stagesPerChannel; ++stage)
        {
            const auto samplesPerStage = std::ceil (stageMs[side][stage] * sampleRate / 1000.0) + 1.0;
            lengths[lineOf (side, stage)] =
                std::isfinite (samplesPerStage) && samplesPerStage > 2.0 ? static_cast<int> (samplesPerStage) : 2;
        }
    lines.setLengths (lengths);
    reset();
}

void DiffusionNetwork::reset() noexcept
{
    lines.clear();
    lowPass.fill (StereoLanes());
}

StereoLanes DiffusionNetwork::diffuse (StereoLanes x, const Voicing& voicing) noexcept
{
    auto v = x;
    const StageCoefficients<StereoLanes> k (voicing);
    // Unprepared, the network has no stages and passes its input.
    if (!lines.empty())
    {
        for (std::size_t stage = 0; stage < stagesPerChannel; ++stage)
        {
            const auto left = lineOf (0, stage), right = lineOf (1, stage);
            StereoLanes written;
            v = allpassStage (lines.readWhole (left, right), lowPass[stage], v, k, written);
            lines.store (left, right, written);
        }
        lines.advanceAll();
    }
    return x + (v - x) * voicing.diffuseMix;
}

int DiffusionNetwork::stageLength (int channel, int stage) const noexcept
{
    return lines.length (lineOf (channel <= 0 ? 0 : 1, (std::size_t)stage));
}
} // namespace veltrane::engine
