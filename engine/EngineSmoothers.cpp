/*
 * Keeps one ramped smoother per engine control and feeds them from the parameter set. prepare
 * snaps every smoother to its value with a ramp of floor(0.04 × rate) steps, which is 1764 at 44.1
 * kHz. setTargets clamps each setting and sets it as a new target. step advances all of them once,
 * storing that frame's SmoothedControls, and marks settled once none is still ramping. Feedback is
 * not taken from the parameters: both prepare and setTargets fix it at a shaped 0.6.
 */
#include "engine/EngineSmoothers.h"

#include "engine/EngineHelpers.h"
#include "engine/ToneCoefficients.h"

#include <cmath>

namespace
{
// Decibels to linear gain: 0 dB gives 1 and -6 dB gives about 0.501.
double levelFromDb (double db) noexcept { return std::pow (10.0, db * 0.05); }

// The engine always runs with a feedback setting of 0.6, taken as the 32-bit value.
double fixedFeedbackAmount () noexcept { return shapeFeedback (static_cast<double> (0.6f)); }

struct StereoGains
{
    double straight, cross, ping;
};

// Mode 0 or below is straight only. Mode 1 adds a 0.22 cross feed. Any higher mode is mostly
// crossed, with ping fully on.
StereoGains stereoGainsFor (int stereoMode) noexcept
{
    if (stereoMode <= 0)
        return {1.0, 0.0, 0.0};
    if (stereoMode == 1)
        return {1.0, 0.22, 0.0};
    return {0.18, 0.92, 1.0};
}
} // namespace

// A saturating curve from 0..1 onto 0..0.6755, divided so that x = 1 lands exactly on 0.6755. For
// x = 0.6: 1 − e^−1.95 ≈ 0.858 and 1 − e^−3.25 ≈ 0.961, so y ≈ 0.6755 × 0.892 ≈ 0.603.
double shapeFeedback (double x) noexcept
{
    x = limit01 (x);
    const auto y = 0.6755 * (1.0 - std::exp (-3.25 * x)) / (1.0 - std::exp (-3.25));
    return limit (y, 0.0, 0.6755);
}

void EngineSmoothers::prepare (const EngineParameters& p, double sr) noexcept
{
    settled = false;
    // A non-finite or non-positive rate gives a ramp length of 0.
    const int rampSteps = std::isfinite (sr) && sr > 0.0 ? static_cast<int> (std::floor (0.04 * sr)) : 0;
    // Setting current and target together means no ramp runs from a stale earlier value.
    const auto snap = [rampSteps] (Smoother& s, double value)
    {
        s.reset (rampSteps);
        s.setCurrentAndTargetValue (value);
    };

    snap (mixAmount, p.mix);
    snap (feedbackAmount, fixedFeedbackAmount ());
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
    // At prepare the high cut coefficient comes from the high cut alone. setTargets also passes
    // the low cut.
    snap (highCutCoef, highCutCoefficientAtPrepare (p.highCutHz, sr));
    snap (dampingCoef, dampingCoefficient (p.dampingHz, sr));
}

void EngineSmoothers::setTargets (const EngineParameters& p, double sr) noexcept
{
    // Any new target clears settled until step finds every smoother still.
    settled = false;
    mixAmount.setTargetValue (limit01 (p.mix));
    feedbackAmount.setTargetValue (fixedFeedbackAmount ());
    duckAmount.setTargetValue (limit01 (p.duck));
    // Width may reach 1.5, repeat runs 1..32 and the type 0..3. The other amounts are held to
    // 0..1.
    widthAmount.setTargetValue (limit (p.width, 0.0, 1.5));
    diffusionAmount.setTargetValue (limit01 (p.diffusion));
    bloomAmount.setTargetValue (limit01 (p.bloom));
    epicAmount.setTargetValue (limit01 (p.epicEngine));
    driveAmount.setTargetValue (limit01 (p.drive));
    repeatCount.setTargetValue (limit (p.repeat, 1.0, 32.0));
    densityAmount.setTargetValue (limit01 (p.density));
    smearAmount.setTargetValue (limit01 (p.smear));
    tailAmount.setTargetValue (limit01 (p.tail));
    typePosition.setTargetValue (limit (p.delayType, 0.0, 3.0));
    // Freeze and throw become 0 or 1 targets, so switching them ramps over the ramp length rather
    // than jumping.
    freezeAmount.setTargetValue (p.freeze ? 1.0 : 0.0);
    throwAmount.setTargetValue (p.throwActive ? 1.0 : 0.0);
    outputLevel.setTargetValue (levelFromDb (p.outputGainDb));
    const auto gains = stereoGainsFor (p.stereoMode);
    straightGain.setTargetValue (gains.straight);
    crossGain.setTargetValue (gains.cross);
    pingAmount.setTargetValue (gains.ping);
    lowCutCoef.setTargetValue (lowCutCoefficient (p.lowCutHz, sr));
    highCutCoef.setTargetValue (highCutCoefficient (p.highCutHz, p.lowCutHz, sr));
    dampingCoef.setTargetValue (dampingCoefficient (p.dampingHz, sr));
}

void EngineSmoothers::step () noexcept
{
    // The frame's values are taken first, and settled is set only after the advance on which no
    // smoother still ramps, so the final ramped value is still delivered.
    values = advance ();
    if (!anySmoothing ())
        settled = true;
}

bool EngineSmoothers::anySmoothing () const noexcept
{
    // All 22 smoothers are checked, stopping at the first one still ramping. A smoother that is
    // left out of this list could still be moving when settled is set.
    for (const auto* s : {&mixAmount,    &feedbackAmount, &duckAmount,  &widthAmount,   &diffusionAmount, &bloomAmount,
                          &epicAmount,   &driveAmount,    &repeatCount, &densityAmount, &smearAmount,     &tailAmount,
                          &typePosition, &freezeAmount,   &throwAmount, &outputLevel,   &straightGain,    &crossGain,
                          &pingAmount,   &lowCutCoef,     &highCutCoef, &dampingCoef})
        if (s->isSmoothing ())
            return true;
    return false;
}

// Each smoother advances exactly once per call, so one call must be made per frame.
SmoothedControls EngineSmoothers::advance () noexcept
{
    SmoothedControls c;
    c.mixAmount = mixAmount.getNextValue ();
    c.feedbackAmount = feedbackAmount.getNextValue ();
    c.duckAmount = duckAmount.getNextValue ();
    c.widthAmount = widthAmount.getNextValue ();
    c.diffusionAmount = diffusionAmount.getNextValue ();
    c.bloomAmount = bloomAmount.getNextValue ();
    c.epicAmount = epicAmount.getNextValue ();
    c.driveAmount = driveAmount.getNextValue ();
    c.repeatCount = repeatCount.getNextValue ();
    c.densityAmount = densityAmount.getNextValue ();
    c.smearAmount = smearAmount.getNextValue ();
    c.tailAmount = tailAmount.getNextValue ();
    c.typePosition = typePosition.getNextValue ();
    c.freezeAmount = freezeAmount.getNextValue ();
    c.throwAmount = throwAmount.getNextValue ();
    c.outputLevel = outputLevel.getNextValue ();
    c.straightGain = straightGain.getNextValue ();
    c.crossGain = crossGain.getNextValue ();
    c.pingAmount = pingAmount.getNextValue ();
    c.lowCutCoef = lowCutCoef.getNextValue ();
    c.highCutCoef = highCutCoef.getNextValue ();
    c.dampingCoef = dampingCoef.getNextValue ();
    return c;
}
