#pragma once

namespace veltrane::engine
{
// The voicing coefficients that the feedback-path blocks and the wet layers read. Rebuilt
// from the smoothed settings whenever they move (deriveControls, VoicingModel.h), so that a
// change of delay type or engine control morphs over the smoothers' ramp instead of switching.
struct Voicing
{
    // Diffusion network
    double diffuseGain = 0.0;
    double diffuseMix = 0.0;
    double diffuseDampBlend = 0.0;
    double diffuseDampCoef = 0.0;

    // Bloom network
    double bloomGate = 0.0;
    double bloomReturn = 0.0;
    double bloomInput = 0.0;
    double bloomMatrix = 0.0;
    double bloomOutput = 0.0;
    double bloomSide = 0.0;
    double bloomDepth = 0.0; // samples of modulation
    double bloomReadCoef = 0.0;
    double bloomToneBlend = 0.0;
    double bloomToneCoef = 0.0;

    // Density taps
    double tapsLevel = 0.0;
    double tapsReturn = 0.0;
    double tapsLayer = 0.0;
    double tapsSpread = 0.0;
    double tapsSide = 0.0;
    double tapsToneBlend = 0.0;
    double tapsToneCoef = 0.0;

    // Loop, layers and output
    double feedbackScale = 0.0;
    double layerLevel = 0.0;
    double stereoSpan = 0.0;
    double intensityBias = 0.0;
    double guardAmount = 0.0;
    double wetSpread = 0.0;
    double wobbleDepth = 0.0;
    double gritAmount = 0.0;
    double feedbackSoften = 0.0;
    double crossTwist = 0.0;
};

// How much of each delay type the smoothed type position holds (0..1 each); the voicing
// models, the loop's injection and the wet layers read them.
struct TypeWeights
{
    double syncWeight = 0.0;
    double pingWeight = 0.0;
    double cloudWeight = 0.0;
    double gravityWeight = 0.0;
};
} // namespace veltrane::engine
