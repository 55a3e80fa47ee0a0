/*
 * Builds a new parameter set from the incoming one. Each real value is held to its range, and a
 * non-finite value is replaced by the stored one before that limit. Indices are clamped and flags
 * copied, while feedback and pre-delay are set to fixed values whatever comes in. Last, the high
 * cut is pushed above the low cut.
 */
#include "engine/ParameterSanitiser.h"

#include <algorithm>
#include <cmath>

namespace veltrane::engine
{
namespace
{
template <typename Real> Real clampOrKeep (Real value, Real fallback, Real lo, Real hi) noexcept
{
    const Real chosen = std::isfinite (value) ? value : fallback;
    // For example, a delay of 9000 ms becomes 8000, and a NaN delay takes the stored delay held to
    // 1..8000.
    return chosen < lo ? lo : std::min (chosen, hi);
}

// Indices have no fallback: an out-of-range index goes to the nearer end.
int32_t clampIndex (int32_t value, int32_t lo, int32_t hi) noexcept { return value < lo ? lo : std::min (value, hi); }
} // namespace

EngineParameters sanitiseParameters (const EngineParameters& in, const EngineParameters& stored) noexcept
{
    EngineParameters out;
    // Keeps the float instantiation, so each range is given in float.
    const auto real = [] (float value, float fallback, float lo, float hi)
    { return clampOrKeep (value, fallback, lo, hi); };

    out.mix = real (in.mix, stored.mix, 0.0f, 1.0f);
    out.noteDivision = clampIndex (in.noteDivision, 0, 17);
    out.tempoSync = in.tempoSync;
    out.delayMs = real (in.delayMs, stored.delayMs, 1.0f, 8000.0f);
    out.delayType = clampIndex (in.delayType, 0, 3);
    out.stereoMode = clampIndex (in.stereoMode, 0, 2);
    // The incoming feedback is ignored.
    out.feedback = 0.6f;
    out.lowCutHz = real (in.lowCutHz, stored.lowCutHz, 20.0f, 4000.0f);
    out.highCutHz = real (in.highCutHz, stored.highCutHz, 500.0f, 20000.0f);
    out.dampingHz = real (in.dampingHz, stored.dampingHz, 1000.0f, 20000.0f);
    out.duck = real (in.duck, stored.duck, 0.0f, 1.0f);
    out.width = real (in.width, stored.width, 0.0f, 1.5f);
    out.diffusion = real (in.diffusion, stored.diffusion, 0.0f, 1.0f);
    out.bloom = real (in.bloom, stored.bloom, 0.0f, 1.0f);
    out.epicEngine = real (in.epicEngine, stored.epicEngine, 0.0f, 1.0f);
    out.epicEngineMode = clampIndex (in.epicEngineMode, 0, 1);
    out.feedbackEngineEnabled = in.feedbackEngineEnabled;
    out.drive = real (in.drive, stored.drive, 0.0f, 1.0f);
    // The incoming pre-delay is ignored as well.
    out.preDelayMs = 0.0f;
    out.repeat = clampIndex (in.repeat, 1, 32);
    out.density = real (in.density, stored.density, 0.0f, 1.0f);
    out.smear = real (in.smear, stored.smear, 0.0f, 1.0f);
    out.tail = real (in.tail, stored.tail, 0.0f, 1.0f);
    out.eqLowFreqHz = real (in.eqLowFreqHz, stored.eqLowFreqHz, 20.0f, 1000.0f);
    out.eqLowGainDb = real (in.eqLowGainDb, stored.eqLowGainDb, -18.0f, 12.0f);
    out.eqLowQ = real (in.eqLowQ, stored.eqLowQ, 0.1f, 10.0f);
    out.eqMidFreqHz = real (in.eqMidFreqHz, stored.eqMidFreqHz, 100.0f, 8000.0f);
    out.eqMidGainDb = real (in.eqMidGainDb, stored.eqMidGainDb, -18.0f, 12.0f);
    out.eqMidQ = real (in.eqMidQ, stored.eqMidQ, 0.1f, 10.0f);
    out.eqHighFreqHz = real (in.eqHighFreqHz, stored.eqHighFreqHz, 1000.0f, 20000.0f);
    out.eqHighGainDb = real (in.eqHighGainDb, stored.eqHighGainDb, -18.0f, 12.0f);
    out.eqHighQ = real (in.eqHighQ, stored.eqHighQ, 0.1f, 10.0f);
    out.freeze = in.freeze;
    out.throwActive = in.throwActive;
    out.outputGainDb = real (in.outputGainDb, stored.outputGainDb, -24.0f, 12.0f);
    // The host tempo is a double, so it goes through the template directly.
    out.hostBpm = clampOrKeep (in.hostBpm, stored.hostBpm, 20.0, 300.0);

    // The high cut must sit more than 100 Hz above the low cut. A low cut of 4000 Hz with a high
    // cut of 3000 Hz gives 4100 Hz.
    if (out.highCutHz <= out.lowCutHz + 100.0f)
        out.highCutHz = std::min (out.lowCutHz + 100.0f, 20000.0f);

    return out;
}
} // namespace veltrane::engine
