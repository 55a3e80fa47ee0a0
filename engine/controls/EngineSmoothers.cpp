/*
 * Turns the stored settings into the values the engine smooths, one linear ramp per value, each
 * row's smoothing kind choosing how. prepare sets the ramp length and snaps every ramp to its
 * start. setTargets, once per block, gives the ramps new ends. next() steps them once per sample
 * until none is under way.
 */
#include "engine/controls/EngineSmoothers.h"

#include "engine/controls/ToneCoefficients.h"
#include "engine/lanes/EngineHelpers.h"

#include <cmath>

namespace veltrane::engine
{
namespace
{
// Decibels to a gain factor, 10^(dB/20): 0 dB gives 1, -6 dB about 0.5.
double levelFromDb (double db) noexcept { return std::pow (10.0, db * 0.05); }

struct StereoGains
{
    double straight, cross, ping;
};

// Mode 0 or below is Straight, 1 is Cross, and any other value is Ping.
StereoGains stereoGainsFor (int stereoMode) noexcept
{
    if (stereoMode <= 0)
        return {1.0, 0.0, 0.0};
    if (stereoMode == 1)
        return {1.0, 0.22, 0.0};
    return {0.18, 0.92, 1.0};
}
} // namespace

double shapeFeedback (double x) noexcept
{
    x = limit01 (x);
    // An exponential curve scaled so that x = 0 gives 0 and x = 1 gives 0.6755; the fixed feedback
    // of 0.6 gives about 0.603.
    const auto y = 0.6755 * (1.0 - std::exp (-3.25 * x)) / (1.0 - std::exp (-3.25));
    return limit (y, 0.0, 0.6755);
}

namespace
{
enum class Moment
{
    prepare, // the values the smoothers snap to
    target   // the values they ramp to in each block
};

// Writes a row's smoothed values, from `out` on.
void smoothedValuesFor (const ParameterRow& row, const EngineParameters& p, double sr, Moment moment,
                        double* out) noexcept
{
    const auto plain = static_cast<double> (plainValueOf (row.field, p));
    const bool preparing = moment == Moment::prepare;
    switch (row.smoothing)
    {
    case Smoothing::none:
        break;
    case Smoothing::bounded:
        // Only targets are clamped to the engine bounds; the prepare value is the stored value as
        // it stands.
        out[0] = preparing ? plain : limit (plain, row.engineBounds.low, row.engineBounds.high);
        break;
    case Smoothing::level:
        out[0] = levelFromDb (plain);
        break;
    case Smoothing::feedbackCurve:
        out[0] = shapeFeedback (static_cast<double> (row.fixedValue));
        break;
    case Smoothing::stereoGains:
    {
        // The first block ramps from Cross to the stereo mode's own values.
        const auto gains = preparing ? StereoGains{1.0, 0.22, 0.0} : stereoGainsFor (static_cast<int> (plain));
        out[straightGain] = gains.straight;
        out[crossGain] = gains.cross;
        out[pingAmount] = gains.ping;
        break;
    }
    case Smoothing::lowCutCoefficient:
        out[0] = lowCutCoefficient (plain, sr);
        break;
    case Smoothing::highCutCoefficient:
        // At prepare the high cut's coefficient ignores the low cut; as a target it reads the low
        // cut too.
        out[0] = preparing ? highCutCoefficientAtPrepare (plain, sr) : highCutCoefficient (plain, p.lowCutHz, sr);
        break;
    case Smoothing::dampingCoefficient:
        out[0] = dampingCoefficient (plain, sr);
        break;
    }
}

SmoothedControls smoothedValuesFor (const EngineParameters& p, double sr, Moment moment) noexcept
{
    SmoothedControls controls;
    for (std::size_t index = 0; index < parameterCount; ++index)
        if (smoothedFirstValue[index] >= 0)
            smoothedValuesFor (parameterTable[index], p, sr, moment,
                               &controls.values[static_cast<std::size_t> (smoothedFirstValue[index])]);
    return controls;
}
} // namespace

void EngineSmoothers::prepare (const EngineParameters& p, double sr) noexcept
{
    settled = false;
    // 40 ms of samples, e.g. 1920 steps at 48 kHz; a non-finite or non-positive rate gives 0
    // steps, so later targets jump.
    const int rampSteps = std::isfinite (sr) && sr > 0.0 ? static_cast<int> (std::floor (0.04 * sr)) : 0;
    const auto start = smoothedValuesFor (p, sr, Moment::prepare);
    // Reset comes first: it sets the length and ends any ramp under way, then each value is placed
    // on its start.
    ramps.reset (rampSteps);
    for (std::size_t i = 0; i < smoothedValueCount; ++i)
        ramps.setCurrentAndTarget (i, start.values[i]);
}

void EngineSmoothers::setTargets (const EngineParameters& p, double sr) noexcept
{
    const auto targets = smoothedValuesFor (p, sr, Moment::target);
    bool anyChanged = false;
    for (std::size_t i = 0; i < smoothedValueCount; ++i)
        anyChanged |= ramps.setTarget (i, targets.values[i]);
    if (anyChanged)
        settled = false;
}

void EngineSmoothers::step() noexcept
{
    // Once no ramp is under way, next() stops stepping until new targets arrive.
    if (!ramps.next())
        settled = true;
}
} // namespace veltrane::engine
