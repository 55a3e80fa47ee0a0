#include "engine/DiffusionNetwork.h"

#include "engine/EngineHelpers.h"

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
    int total = 0;
    for (int side = 0; side < 2; ++side)
        for (std::size_t stage = 0; stage < stagesPerChannel; ++stage)
        {
            const auto samplesPerStage = std::ceil (stageMs[side][stage] * sampleRate / 1000.0) + 1.0;
            const auto length =
                std::isfinite (samplesPerStage) && samplesPerStage > 2.0 ? static_cast<int> (samplesPerStage) : 2;
            const auto line = lineOf (side, stage);
            lineLength[line] = length;
            lineEnd[line] = total + length;
            total += length;
        }
    samples.assign ((std::size_t)total, 0.0);
    reset();
}

void DiffusionNetwork::reset() noexcept
{
    std::fill (samples.begin(), samples.end(), 0.0);
    for (std::size_t line = 0; line < lineCount; ++line)
        slot[line] = lineEnd[line] - lineLength[line];
    lowPass.fill (StereoLanes());
}

StereoLanes DiffusionNetwork::stageSlots (std::size_t stage) const noexcept
{
    const auto* data = samples.data();
    return {data[slot[lineOf (0, stage)]], data[slot[lineOf (1, stage)]]};
}

void DiffusionNetwork::storeStageSlots (std::size_t stage, StereoLanes written) noexcept
{
    auto* data = samples.data();
    data[slot[lineOf (0, stage)]] = written.left();
    data[slot[lineOf (1, stage)]] = written.right();
}

void DiffusionNetwork::advanceLine (std::size_t line) noexcept
{
    auto& at = slot[line];
    if (++at == lineEnd[line])
        at -= lineLength[line];
}

void DiffusionNetwork::advanceAllLines() noexcept
{
#if VELTRANE_STEREO_LANES_SSE2
    // Four lines per step instead of a compare and branch for each: a line whose next slot is
    // its end goes back by its length.
    const auto one = _mm_set1_epi32 (1);
    for (std::size_t first = 0; first < lineCount; first += 4)
    {
        auto* slots = reinterpret_cast<__m128i*> (slot.data() + first);
        const auto ends = _mm_load_si128 (reinterpret_cast<const __m128i*> (lineEnd.data() + first));
        const auto lengths = _mm_load_si128 (reinterpret_cast<const __m128i*> (lineLength.data() + first));
        const auto next = _mm_add_epi32 (_mm_load_si128 (slots), one);
        _mm_store_si128 (slots, _mm_sub_epi32 (next, _mm_and_si128 (_mm_cmpeq_epi32 (next, ends), lengths)));
    }
#else
    for (std::size_t line = 0; line < lineCount; ++line)
        advanceLine (line);
#endif
}

StereoLanes DiffusionNetwork::diffuse (StereoLanes x, const Voicing& voicing) noexcept
{
    auto v = x;
    const StageCoefficients<StereoLanes> k (voicing);
    // Unprepared, the network has no stages and passes its input.
    if (lineLength[0] > 0)
    {
        for (std::size_t stage = 0; stage < stagesPerChannel; ++stage)
        {
            StereoLanes written;
            v = allpassStage (stageSlots (stage), lowPass[stage], v, k, written);
            storeStageSlots (stage, written);
        }
        advanceAllLines();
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
        const auto line = lineOf (side, stage);
        if (lineLength[line] == 0)
            continue;
        auto& stored = samples.data()[slot[line]];
        auto state = lowPass[stage].lane (side);
        double written = 0.0;
        v = allpassStage (stored, state, v, k, written);
        lowPass[stage] = lowPass[stage].withLane (side, state);
        stored = written;
        advanceLine (line);
    }
    return x + (v - x) * voicing.diffuseMix;
}

int DiffusionNetwork::stageLength (int channel, int stage) const noexcept
{
    return lineLength[lineOf (channel <= 0 ? 0 : 1, (std::size_t)stage)];
}
} // namespace veltrane::engine
