#pragma once

namespace veltrane::engine
{
// The voicing coefficients that the feedback-path blocks and the wet layers read. Rebuilt
// from the smoothed settings whenever they move (deriveControls, VoicingModel.h), so that a
// change of delay type or engine control morphs over the smoothers' ramp instead of switching.
// Every member is a `Value`: a double, or the lanes of several samples' voicings worked out
// together (VoicingBatch).
template <typename Value> struct VoicingOf
{
    // Diffusion network
    Value diffuseGain{};
    Value diffuseMix{};
    Value diffuseDampBlend{};
    Value diffuseDampCoef{};

    // Bloom network
    Value bloomGate{};
    Value bloomReturn{};
    Value bloomInput{};
    Value bloomMatrix{};
    Value bloomOutput{};
    Value bloomSide{};
    Value bloomDepth{}; // samples of modulation
    Value bloomReadCoef{};
    Value bloomToneBlend{};
    Value bloomToneCoef{};

    // Density taps
    Value tapsLevel{};
    Value tapsReturn{};
    Value tapsLayer{};
    Value tapsSpread{};
    Value tapsSide{};
    Value tapsToneBlend{};
    Value tapsToneCoef{};

    // Loop, layers and output
    Value feedbackScale{};
    Value layerLevel{};
    Value stereoSpan{};
    Value intensityBias{};
    Value guardAmount{};
    Value wetSpread{};
    Value wobbleDepth{};
    Value gritAmount{};
    Value feedbackSoften{};
    Value crossTwist{};
};

using Voicing = VoicingOf<double>;

// How much of each delay type the smoothed type position holds (0..1 each); the voicing
// models, the loop's injection and the wet layers read them.
template <typename Value> struct TypeWeightsOf
{
    Value syncWeight{};
    Value pingWeight{};
    Value cloudWeight{};
    Value gravityWeight{};
};

using TypeWeights = TypeWeightsOf<double>;
} // namespace veltrane::engine
