#pragma once

#include "engine/controls/EngineParameters.h"
#include "engine/controls/LinearRamp.h"
#include "engine/controls/SmoothedControls.h"

namespace veltrane::engine
{
// The fixed feedback setting shaped into the loop's feedback amount.
double shapeFeedback (double x) noexcept;

// The 22 linear smoothers between the stored settings and the per-sample loop. Targets
// are set once per block; every smoother advances exactly once per sample.
class EngineSmoothers
{
public:
    // Ramp length 40 ms; values snap to the stored settings without a ramp.
    void prepare (const EngineParameters& stored, double sampleRate) noexcept;
    void setTargets (const EngineParameters& stored, double sampleRate) noexcept;
    // This sample's values; the reference stays valid until the next call. Once every ramp
    // has ended the values are handed out again without touching the smoothers.
    const SmoothedControls& next() noexcept
    {
        repeated = settled;
        if (!settled)
            step();
        return values;
    }
    // True when the last next() handed out exactly the values of the one before it.
    bool repeatedLastValues() const noexcept { return repeated; }

private:
    void step() noexcept;
    SmoothedControls advance() noexcept;
    bool anySmoothing() const noexcept;

    using Smoother = LinearRamp;

    Smoother mixAmount, feedbackAmount, duckAmount, widthAmount, diffusionAmount, bloomAmount, epicAmount, driveAmount,
        repeatCount, densityAmount, smearAmount, tailAmount, typePosition, freezeAmount, throwAmount, outputLevel,
        straightGain, crossGain, pingAmount, lowCutCoef, highCutCoef, dampingCoef;

    // The last values handed out; once every ramp has ended they stay put until the next
    // targets arrive.
    SmoothedControls values;
    bool settled = false;
    bool repeated = false;
};
} // namespace veltrane::engine
