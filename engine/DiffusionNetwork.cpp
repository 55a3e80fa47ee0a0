#include "engine/DiffusionNetwork.h"

#include "engine/EngineHelpers.h"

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
    for (int channel = 0; channel < 2; ++channel)
        for (int stage = 0; stage < stagesPerChannel; ++stage)
        {
            // The stage delays by its whole buffer: it reads the slot it is about to overwrite.
            const auto samples = std::ceil (stageMs[channel][stage] * sampleRate / 1000.0) + 1.0;
            const auto length = std::isfinite (samples) && samples > 2.0 ? static_cast<int> (samples) : 2;
            auto& line = lines[(std::size_t)channel][(std::size_t)stage];
            line.buffer.assign ((std::size_t)length, 0.0);
            line.length = length;
        }
    reset();
}

void DiffusionNetwork::reset() noexcept
{
    for (auto& channel : lines)
        for (auto& line : channel)
        {
            std::fill (line.buffer.begin(), line.buffer.end(), 0.0);
            line.position = 0;
        }
    lowPass.fill (StereoLanes());
}

StereoLanes DiffusionNetwork::diffuse (StereoLanes x, const Voicing& voicing) noexcept
{
    auto v = x;
    const StageCoefficients<StereoLanes> k (voicing);
    // Unprepared, the network has no stages and passes its input.
    if (lines[0][0].length > 0)
        for (std::size_t stage = 0; stage < stagesPerChannel; ++stage)
        {
            auto& left = lines[0][stage];
            auto& right = lines[1][stage];
            StereoLanes written;
            v = allpassStage (StereoLanes (left.slot(), right.slot()), lowPass[stage], v, k, written);
            left.slot() = written.left();
            right.slot() = written.right();
            left.advance();
            right.advance();
        }
    return x + (v - x) * voicing.diffuseMix;
}

double DiffusionNetwork::diffuse (int channel, double x, const Voicing& voicing) noexcept
{
    const auto side = channel <= 0 ? 0 : 1;
    auto v = x;
    const StageCoefficients<double> k (voicing);
    for (std::size_t stage = 0; stage < stagesPerChannel; ++stage)
    {
        auto& line = lines[(std::size_t)side][stage];
        if (line.length == 0)
            continue;
        auto state = lowPass[stage].lane (side);
        double written = 0.0;
        v = allpassStage (line.slot(), state, v, k, written);
        lowPass[stage] = lowPass[stage].withLane (side, state);
        line.slot() = written;
        line.advance();
    }
    return x + (v - x) * voicing.diffuseMix;
}

int DiffusionNetwork::stageLength (int channel, int stage) const noexcept
{
    return static_cast<int> (lines[channel <= 0 ? 0 : 1][(std::size_t)stage].buffer.size());
}
} // namespace veltrane::engine
