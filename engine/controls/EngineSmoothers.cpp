#include "engine/controls/EngineSmoothers.h"

#include "engine/controls/ToneCoefficients.h"
#include "engine/lanes/EngineHelpers.h"

#include <cmath>

namespace veltrane::engine
{
namespace
{
double levelFromDb (double db) noexcept { return std::pow (10.0, db * 0.05); }

// The engine always runs with a feedback setting of 0.6, taken as the 32-bit value.
double fixedFeedbackAmount() noexcept { return shapeFeedback (static_cast<double> (0.6f)); }

struct StereoGains
{
    double straight, cross, ping;
};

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
    const auto y = 0.6755 * (1.0 - std::exp (-3.25 * x)) / (1.0 - std::exp (-3.25));
    return limit (y, 0.0, 0.6755);
}

void EngineSmoothers::prepare (const EngineParameters& p, double sr) noexcept
{
    settled = false;
    const int rampSteps = std::isfinite (sr) && sr > 0.0 ? static_cast<int> (std::floor (0.04 * sr)) : 0;
    const auto snap = [rampSteps] (Smoother& s, double value)
    {
        s.reset (rampSteps);
        s.setCurrentAndTarget (value);
    };

    snap (mixAmount, p.mix);
    snap (feedbackAmount, fixedFeedbackAmount());
    snap (duckAmount, p.duck);
    snap (widthAmount, p.width);
    snap (diffusionAmount, p.diffusion);
    snap (bloomAmount, p.bloom);
    snap (epicAmount, p.epicEngine);
    snap (driveAmount, p.drive);
    snap (repeatCount, p.repeat);
    snap (densityAmount, p.density);
    snap (smearAmount, p.smear);
    snap (tailAmount, p.tail);
    snap (typePosition, p.delayType);
    snap (freezeAmount, p.freeze ? 1.0 : 0.0);
    snap (throwAmount, p.throwActive ? 1.0 : 0.0);
    snap (outputLevel, levelFromDb (p.outputGainDb));
    // The first block ramps these to the stereo mode's own values.
    snap (straightGain, 1.0);
    snap (crossGain, 0.22);
    snap (pingAmount, 0.0);
    snap (lowCutCoef, lowCutCoefficient (p.lowCutHz, sr));
    snap (highCutCoef, highCutCoefficientAtPrepare (p.highCutHz, sr));
    snap (dampingCoef, dampingCoefficient (p.dampingHz, sr));
}

void EngineSmoothers::setTargets (const EngineParameters& p, double sr) noexcept
{
    settled = false;
    mixAmount.setTarget (limit01 (p.mix));
    feedbackAmount.setTarget (fixedFeedbackAmount());
    duckAmount.setTarget (limit01 (p.duck));
    widthAmount.setTarget (limit (p.width, 0.0, 1.5));
    diffusionAmount.setTarget (limit01 (p.diffusion));
    bloomAmount.setTarget (limit01 (p.bloom));
    epicAmount.setTarget (limit01 (p.epicEngine));
    driveAmount.setTarget (limit01 (p.drive));
    repeatCount.setTarget (limit (p.repeat, 1.0, 32.0));
    densityAmount.setTarget (limit01 (p.density));
    smearAmount.setTarget (limit01 (p.smear));
    tailAmount.setTarget (limit01 (p.tail));
    typePosition.setTarget (limit (p.delayType, 0.0, 3.0));
    freezeAmount.setTarget (p.freeze ? 1.0 : 0.0);
    throwAmount.setTarget (p.throwActive ? 1.0 : 0.0);
    outputLevel.setTarget (levelFromDb (p.outputGainDb));
    const auto gains = stereoGainsFor (p.stereoMode);
    straightGain.setTarget (gains.straight);
    crossGain.setTarget (gains.cross);
    pingAmount.setTarget (gains.ping);
    lowCutCoef.setTarget (lowCutCoefficient (p.lowCutHz, sr));
    highCutCoef.setTarget (highCutCoefficient (p.highCutHz, p.lowCutHz, sr));
    dampingCoef.setTarget (dampingCoefficient (p.dampingHz, sr));
}

void EngineSmoothers::step() noexcept
{
    values = advance();
    if (!anySmoothing())
        settled = true;
}

bool EngineSmoothers::anySmoothing() const noexcept
{
    for (const auto* s : {&mixAmount,    &feedbackAmount, &duckAmount,  &widthAmount,   &diffusionAmount, &bloomAmount,
                          &epicAmount,   &driveAmount,    &repeatCount, &densityAmount, &smearAmount,     &tailAmount,
                          &typePosition, &freezeAmount,   &throwAmount, &outputLevel,   &straightGain,    &crossGain,
                          &pingAmount,   &lowCutCoef,     &highCutCoef, &dampingCoef})
        if (s->isMoving())
            return true;
    return false;
}

SmoothedControls EngineSmoothers::advance() noexcept
{
    SmoothedControls c;
    c.mixAmount = mixAmount.next();
    c.feedbackAmount = feedbackAmount.next();
    c.duckAmount = duckAmount.next();
    c.widthAmount = widthAmount.next();
    c.diffusionAmount = diffusionAmount.next();
    c.bloomAmount = bloomAmount.next();
    c.epicAmount = epicAmount.next();
    c.driveAmount = driveAmount.next();
    c.repeatCount = repeatCount.next();
    c.densityAmount = densityAmount.next();
    c.smearAmount = smearAmount.next();
    c.tailAmount = tailAmount.next();
    c.typePosition = typePosition.next();
    c.freezeAmount = freezeAmount.next();
    c.throwAmount = throwAmount.next();
    c.outputLevel = outputLevel.next();
    c.straightGain = straightGain.next();
    c.crossGain = crossGain.next();
    c.pingAmount = pingAmount.next();
    c.lowCutCoef = lowCutCoef.next();
    c.highCutCoef = highCutCoef.next();
    c.dampingCoef = dampingCoef.next();
    return c;
}
} // namespace veltrane::engine
