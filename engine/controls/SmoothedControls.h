#pragma once

namespace veltrane::engine
{
// This sample's value of every smoothed engine control, read once per sample.
struct SmoothedControls
{
    double mixAmount = 0.0;
    double feedbackAmount = 0.0;
    double duckAmount = 0.0;
    double widthAmount = 0.0;
    double diffusionAmount = 0.0;
    double bloomAmount = 0.0;
    double epicAmount = 0.0;
    double driveAmount = 0.0;
    double repeatCount = 0.0;
    double densityAmount = 0.0;
    double smearAmount = 0.0;
    double tailAmount = 0.0;
    double typePosition = 0.0;
    double freezeAmount = 0.0;
    double throwAmount = 0.0;
    double outputLevel = 0.0;
    double straightGain = 0.0;
    double crossGain = 0.0;
    double pingAmount = 0.0;
    double lowCutCoef = 0.0;
    double highCutCoef = 0.0;
    double dampingCoef = 0.0;
};
} // namespace veltrane::engine
