#pragma once

#include "engine/controls/Voicing.h"

namespace veltrane::engine
{
// How much of each delay type the smoothed type position (0..3) holds.
TypeWeights typeWeightsAt (double typePosition) noexcept;

// The smoothed controls a voicing is computed from, whenever they move.
struct VoicingInputs
{
    double diffusion = 0.0; // diffusionAmount
    double bloom = 0.0;     // bloomAmount plus the throw push, limited to 0..1
    double density = 0.0;   // half the densityAmount
    double smear = 0.0;     // smearAmount
    double epic = 0.0;      // epicAmount
    double typePosition = 0.0;
    bool feedbackEngineEnabled = false;
};

// The voicing before the loop completes it: the feedback-engine model (driven by diffusion,
// bloom, density and smear) or the classic one (driven by diffusion and the epic amount).
Voicing computeVoicing (const VoicingInputs& in, const TypeWeights& weights) noexcept;
// The same, written over `voicing`: every value but the four that completeVoicing fills in.
void computeVoicing (Voicing& voicing, const VoicingInputs& in, const TypeWeights& weights) noexcept;

// Fills in the damping-dependent tone coefficients and scales the layer levels by freeze
// and tail.
void completeVoicing (Voicing& voicing, double dampingCoef, double tailAmount, double freezeAmount) noexcept;
} // namespace veltrane::engine
