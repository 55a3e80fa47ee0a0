/*
 * Maps the smoothed delay type position and engine controls onto the voicing coefficients.
 * typeWeightsOf turns the position into four overlapping type weights, and profileAt blends the
 * two neighbouring rows of a per-type scale and bias table. computeVoicingOf then runs either the
 * feedback engine formulas or the classic ones. Every formula is templated on Value, so the same
 * code works out one double or four samples at once; VoicingBatch::compute fills the lanes and
 * take pulls one sample back out. Neither formula sets the four tone and read coefficients, so
 * completeVoicing must run once on each result: it fills those coefficients from the damping
 * coefficient and applies the freeze and tail scaling.
 */
#include "engine/controls/VoicingModel.h"

#include "engine/controls/ControlLimits.h"
#include "engine/lanes/EngineHelpers.h"

#include <array>
#include <cmath>

namespace veltrane::engine
{
namespace
{
// Per delay type: how the engine controls scale and bias the voicing.
template <typename Value> struct TypeProfileOf
{
    // Scales multiply an engine control and biases are added after it. diffusionCeiling bounds the
    // diffusion gain.
    Value diffusionScale, bloomBias, bloomScale, densityScale, densityBias, smearScale, smearBias, diffusionCeiling;
};
using TypeProfile = TypeProfileOf<double>;

// One row per integer type position 0..3, with fields in the struct's order.
constexpr std::array<TypeProfile, 4> typeProfiles{{
    {0.0, -1.25, 0.12, 0.02, 0.0, 0.02, 0.0, 0.03},  // Ceruvan Sync
    {0.1, -0.86, 0.22, 0.12, 0.0, 0.08, 0.0, 0.18},  // Razo Zuvo
    {1.16, 0.05, 1.22, 1.46, 0.0, 1.18, 0.0, 1.36},  // Diffusion Cloud
    {1.78, 0.42, 2.08, 1.74, 0.12, 2.54, 0.22, 1.94} // Gravity Bloom
}};

// Linear blend between the rows around the clamped position. For example, 2.25 gives lower 2,
// upper 3 and fraction 0.25, so diffusionScale = 1.16 + 0.62 * 0.25 = 1.315.
TypeProfile profileAt (double typePosition) noexcept
{
    const auto position = limitValue (typePosition, 0.0, 3.0);
    const auto lower = static_cast<int> (std::floor (position));
    // At exactly 3.0, upper stays 3 and the fraction is 0, so the index never passes the last row.
    const auto upper = std::min (lower + 1, 3);
    const auto fraction = position - lower;
    const auto& from = typeProfiles[static_cast<size_t> (lower)];
    const auto& to = typeProfiles[static_cast<size_t> (upper)];
    const auto lerp = [fraction] (double start, double end) { return start + (end - start) * fraction; };
    return {lerp (from.diffusionScale, to.diffusionScale), lerp (from.bloomBias, to.bloomBias),
            lerp (from.bloomScale, to.bloomScale),         lerp (from.densityScale, to.densityScale),
            lerp (from.densityBias, to.densityBias),       lerp (from.smearScale, to.smearScale),
            lerp (from.smearBias, to.smearBias),           lerp (from.diffusionCeiling, to.diffusionCeiling)};
}

// Each lane's profile, as profileAt gives it.
TypeProfileOf<QuadLanes> profileAt (QuadLanes typePositions) noexcept
{
    // Each lane's position is profiled as a scalar, then every field is gathered back into lanes
    // through a pointer to member.
    alignas (32) double positions[4];
    typePositions.store (positions);
    const auto a = profileAt (positions[0]), b = profileAt (positions[1]), c = profileAt (positions[2]),
               d = profileAt (positions[3]);
    const auto lanes = [&] (double TypeProfile::*field) { return QuadLanes (a.*field, b.*field, c.*field, d.*field); };
    return {lanes (&TypeProfile::diffusionScale), lanes (&TypeProfile::bloomBias),
            lanes (&TypeProfile::bloomScale),     lanes (&TypeProfile::densityScale),
            lanes (&TypeProfile::densityBias),    lanes (&TypeProfile::smearScale),
            lanes (&TypeProfile::smearBias),      lanes (&TypeProfile::diffusionCeiling)};
}

template <typename Value>
void feedbackEngineVoicing (VoicingOf<Value>& voicing, const VoicingInputsOf<Value>& in,
                            const TypeProfileOf<Value>& profile, const TypeWeightsOf<Value>& weights) noexcept
{
    const auto syncWeight = weights.syncWeight, pingWeight = weights.pingWeight, cloudWeight = weights.cloudWeight,
               gravityWeight = weights.gravityWeight;

    // The type scales how much the diffusion control counts. For example, at position 0 the scale
    // is 0, leaving only 0.12 of it.
    const auto diffusion = limitValue01 ((1.08 * profile.diffusionScale + 0.12) * in.diffusion);
    const auto bloom = limitValue01 (profile.bloomScale * in.bloom + profile.bloomBias);
    const auto density = limitValue01 (profile.densityScale * in.density + profile.densityBias);
    const auto smear = limitValue01 (profile.smearScale * in.smear + profile.smearBias);

    // While the settings move this runs every sample: the divisions by constants are
    // multiplications by their reciprocals, worked out by the compiler.
    const auto diffusionRise = limitValue01 (diffusion * (1.0 / 0.56));
    const auto bloomRise = limitValue01 (bloom * (1.0 / 0.74));
    const auto diffusionIntoBloom = limitValue01 ((diffusion - 0.02) * (1.0 / 0.6));
    const auto diffusionIntoMotion = limitValue01 ((diffusion - 0.04) * (1.0 / (0.7 - 0.04)));

    // The bloom swell's reach grows with the cloud and gravity weights. For example, a full
    // gravity weight alone gives 0.54 times the ramp.
    const auto bloomSwell = (0.18 * gravityWeight + 0.36 + 0.04 * cloudWeight) * smoothRamp (bloomRise);
    const auto smearShare = (0.06 * cloudWeight + 0.48 + 0.24 * gravityWeight) * smear;
    const auto densityShare = (0.08 * cloudWeight + 0.24 + 0.07 * gravityWeight) * density;
    // The bloom gate combines the density share, the diffusion send and the swell, each weighted
    // by type, and is clamped to 0..1. Most bloom members below follow from it.
    const auto gate =
        limitValue01 ((0.42 * cloudWeight + 1.46 + 0.22 * gravityWeight) * densityShare +
                      (0.08 * cloudWeight + 0.2 + 0.04 * gravityWeight) * smoothRamp (diffusionIntoBloom) +
                      (0.26 * gravityWeight + 0.14) * bloomSwell);
    const auto motion =
        limitValue01 ((0.08 * cloudWeight + 0.3 + 0.16 * gravityWeight) * smoothRamp (diffusionIntoMotion) +
                      (0.28 * gravityWeight + 0.18) * bloomSwell);
    // The density taps level comes mostly from the smear share, plus the diffusion send and the
    // swell.
    const auto tapsLevel =
        limitValue01 ((0.06 * gravityWeight + 0.12) * smoothRamp (diffusionIntoMotion) +
                      (0.34 * gravityWeight + 1.1) * smearShare + (0.22 * gravityWeight + 0.08) * bloomSwell);
    const auto diffuseShape = smoothRamp (diffusionRise);
    const auto dampingLift = (0.16 * gravityWeight + 0.38) * bloomSwell;
    const auto gravityTone = 0.1 * gravityWeight;

    // Gain is 0.2 with no diffusion and is capped at 0.92. For example, the last row's ceiling of
    // 1.94 reaches the cap at full diffuseShape, while the first row's 0.03 gives about 0.22.
    voicing.diffuseGain = limitValue (0.8 * diffuseShape * profile.diffusionCeiling + 0.2, 0.16, 0.92);
    voicing.diffuseMix = limitValue (1.04 * diffuseShape, 0.0, 0.995);
    voicing.diffuseDampBlend =
        limitValue (0.14 * gate + 0.2 * diffuseShape + dampingLift + 0.08 * tapsLevel + gravityTone, 0.0, 0.84);
    voicing.bloomGate = gate;
    voicing.bloomReturn = limitValue (0.86 * gate, 0.0, 0.98);
    voicing.bloomInput = (0.28 * cloudWeight + 0.78 + 0.38 * gravityWeight) * gate;
    voicing.bloomMatrix = limitValue (((0.16 * gravityWeight + 0.1) * bloomSwell + 0.36 * gate + 0.22) *
                                          (1.0 - 0.12 * cloudWeight - 0.24 * gravityWeight),
                                      0.12, 0.66);
    voicing.bloomOutput = ((0.34 * gravityWeight + 0.18) * bloomSwell + 1.08) * gate;
    voicing.bloomSide =
        limitValue (0.28 * gate + 0.82 + 0.44 * bloomSwell + 0.16 * cloudWeight + 0.34 * gravityWeight, 0.7, 1.68);
    // Bloom modulation depth in samples. The motion term scales the whole sum, so it is zero with
    // no motion.
    voicing.bloomDepth = (45.0 * cloudWeight + 150.0 + 130.0 * bloomSwell + 90.0 * gravityWeight) * motion;
    voicing.bloomToneBlend = limitValue (0.42 * gate + dampingLift + 0.1 * tapsLevel + gravityTone, 0.0, 0.9);
    voicing.tapsLevel = tapsLevel;
    voicing.tapsReturn = limitValue (
        (1.0 - 0.1 * cloudWeight - 0.22 * gravityWeight) * (0.14 * gravityWeight + 0.2) * tapsLevel, 0.0, 0.34);
    voicing.tapsLayer = limitValue ((0.22 * gravityWeight + 0.66) * tapsLevel, 0.0, 0.98);
    voicing.tapsSpread = limitValue ((0.1 * gravityWeight + 0.26) * tapsLevel + 0.08 * motion, 0.0, 0.68);
    voicing.tapsSide = limitValue (0.14 * tapsLevel + 1.0 + 0.2 * bloomSwell + 0.18 * gravityWeight, 0.85, 1.64);
    voicing.tapsToneBlend = limitValue (
        (0.1 * gravityWeight + 0.5) * tapsLevel + 0.2 * bloomSwell + 0.08 * gate + 0.06 * gravityWeight, 0.0, 0.9);
    // The loop's feedback rises with the swell and density share, and a little more for the ping
    // and gravity types.
    voicing.feedbackScale =
        ((0.2 * gravityWeight + 0.08) * bloomSwell + 1.0 + (0.06 * gravityWeight + 0.02) * densityShare) *
        (0.08 * pingWeight + 1.0 + 0.1 * gravityWeight);
    voicing.layerLevel = (1.32 * gravityWeight + 1.34) * bloomSwell + 1.0 +
                         (0.28 * gravityWeight + 0.18) * densityShare + (0.34 * gravityWeight + 0.16) * smearShare;
    voicing.stereoSpan =
        limitValue (0.42 * bloomSwell + 0.96 + 0.12 * gate + 0.16 * tapsLevel + 0.26 * gravityWeight, 0.82, 1.86);
    voicing.guardAmount = limitValue01 (0.5 * bloomSwell + 0.16 + 0.22 * gate + 0.18 * tapsLevel + 0.08 * cloudWeight +
                                        0.2 * gravityWeight);
    // Spread may go negative, down to -0.34, where the sync weight outweighs the others.
    voicing.wetSpread =
        limitValue (0.72 * pingWeight - 0.26 * syncWeight + 0.22 * cloudWeight + 0.48 * gravityWeight, -0.34, 1.02);
    voicing.wobbleDepth = limitValue (0.2 * pingWeight + 0.05 * cloudWeight + 0.2 * gravityWeight, 0.0, 0.44);
    voicing.gritAmount = limitValue (0.16 * pingWeight + 0.04 * gravityWeight, 0.0, 0.18);
    voicing.feedbackSoften = limitValue (0.68 * pingWeight + 0.04 * cloudWeight + 0.22 * gravityWeight, 0.0, 0.78);
    voicing.crossTwist = limitValue (0.24 * pingWeight + 0.05 * cloudWeight + 0.16 * gravityWeight, 0.0, 0.42);
    // This mode adds no intensity bias, since the epic amount that drives it in the classic mode
    // is not read here.
    voicing.intensityBias = Value{};
}

template <typename Value>
void classicVoicing (VoicingOf<Value>& voicing, const VoicingInputsOf<Value>& in, const TypeProfileOf<Value>& profile,
                     const TypeWeightsOf<Value>& weights) noexcept
{
    const auto syncWeight = weights.syncWeight, pingWeight = weights.pingWeight, cloudWeight = weights.cloudWeight,
               gravityWeight = weights.gravityWeight;

    // The classic mode reads only diffusion and epic from the inputs, and only the profile's
    // diffusion scale and ceiling.
    const auto diffusion = limitValue01 ((0.54 * profile.diffusionScale + 0.2) * in.diffusion);
    // Epic amounts above 0.8 act as 0.8.
    const auto epic = limitValue01 (limitValue (in.epic, 0.0, 0.8) * (1.0 / 0.8));
    const auto diffusionReach = limitValue01 (diffusion * (1.0 / 0.62));
    const auto diffuseShape = smoothRamp (diffusionReach);
    // The type sets epicDrive's reach. For example, a sync weight of 1 alone gives 0.5 - 0.1 =
    // 0.4.
    const auto epicDrive =
        limitValue01 (smoothRamp (epic) * (0.28 * gravityWeight + 0.18 * cloudWeight + 0.5 - 0.1 * syncWeight));
    // Every term of gate, tapsLevel and motion is scaled by epicDrive, so all three are zero with
    // no epic.
    const auto gate = limitValue ((0.12 * cloudWeight + 0.2 + 0.2 * gravityWeight) * epicDrive +
                                      (0.06 * cloudWeight + 0.16 + 0.08 * gravityWeight) * diffuseShape * epicDrive,
                                  0.0, 0.72);
    const auto tapsLevel = limitValue ((0.06 * cloudWeight + 0.16 + 0.12 * gravityWeight) * epicDrive +
                                           (0.04 * gravityWeight + 0.05) * diffuseShape * epicDrive,
                                       0.0, 0.56);
    const auto motion = limitValue (
        (0.06 * cloudWeight + 0.18 + 0.1 * gravityWeight) * epicDrive + 0.1 * diffuseShape * epicDrive, 0.0, 0.62);

    // The ceiling counts only within 0.3..1, so the last row's 1.94 acts as 1 and the first row's
    // 0.03 as 0.3.
    voicing.diffuseGain =
        limitValue (0.46 * diffuseShape * limitValue (profile.diffusionCeiling, 0.3, 1.0) + 0.18, 0.16, 0.76);
    voicing.diffuseMix = limitValue ((0.28 * epicDrive + 0.48) * diffuseShape, 0.0, 0.82);
    voicing.diffuseDampBlend = limitValue (
        0.15 * diffuseShape + 0.15 * gate + (0.08 * gravityWeight + 0.2) * epicDrive + 0.06 * tapsLevel, 0.0, 0.74);
    voicing.bloomGate = gate;
    voicing.bloomReturn = limitValue ((0.08 * gravityWeight + 0.72) * gate, 0.0, 0.72);
    voicing.bloomInput = (0.24 * gravityWeight + 0.18 * cloudWeight + 0.5) * gate;
    voicing.bloomMatrix = limitValue (((0.018 * gravityWeight + 0.018) * epicDrive + 0.22 * gate + 0.2) *
                                          (1.0 - 0.1 * cloudWeight - 0.18 * gravityWeight),
                                      0.1, 0.42);
    voicing.bloomOutput = (0.26 * epicDrive + 0.82 + 0.18 * gravityWeight) * gate;
    voicing.bloomSide =
        limitValue (0.13 * gate + 0.92 + 0.09 * epicDrive + 0.08 * cloudWeight + 0.14 * gravityWeight, 0.8, 1.34);
    voicing.bloomDepth = (30.0 * cloudWeight + 70.0 + 48.0 * gravityWeight) * motion;
    voicing.bloomToneBlend =
        limitValue ((0.09 * gravityWeight + 0.24) * epicDrive + 0.46 * gate + 0.06 * tapsLevel, 0.0, 0.78);
    voicing.tapsLevel = tapsLevel;
    voicing.tapsReturn = limitValue (
        (0.05 * gravityWeight + 0.1) * tapsLevel * (1.0 - 0.08 * cloudWeight - 0.16 * gravityWeight), 0.0, 0.14);
    voicing.tapsLayer = limitValue ((0.2 * gravityWeight + 0.7) * tapsLevel, 0.0, 0.62);
    voicing.tapsSpread = limitValue ((0.06 * gravityWeight + 0.2) * tapsLevel + 0.05 * motion, 0.0, 0.34);
    voicing.tapsSide = limitValue (0.1 * tapsLevel + 1.0 + 0.08 * epicDrive + 0.09 * gravityWeight, 0.9, 1.34);
    voicing.tapsToneBlend =
        limitValue ((0.08 * gravityWeight + 0.46) * tapsLevel + 0.14 * epicDrive + 0.06 * gate, 0.0, 0.78);
    // Feedback scale stays within 1..1.055 in this mode.
    voicing.feedbackScale =
        limitValue ((0.02 * gravityWeight + 0.02 + 0.01 * pingWeight) * epicDrive + 1.0, 1.0, 1.055);
    voicing.layerLevel = (0.18 * cloudWeight + 0.46 + 0.34 * gravityWeight) * epicDrive + 1.0;
    voicing.stereoSpan =
        limitValue (0.18 * epicDrive + 0.98 + 0.08 * gate + 0.08 * tapsLevel + 0.12 * gravityWeight, 0.9, 1.44);
    // Intensity bias grows with epicDrive and more for cloud and gravity.
    voicing.intensityBias = (0.08 * cloudWeight + 0.16 + 0.16 * gravityWeight) * epicDrive;
    voicing.guardAmount = limitValue01 (0.42 * epicDrive + 0.18 + 0.16 * gate + 0.1 * tapsLevel + 0.06 * cloudWeight +
                                        0.12 * gravityWeight);
    voicing.wetSpread =
        limitValue (0.52 * pingWeight - 0.18 * syncWeight + 0.18 * cloudWeight + 0.36 * gravityWeight, -0.24, 0.78);
    voicing.wobbleDepth =
        limitValue (0.16 * pingWeight + 0.04 * cloudWeight + 0.14 * gravityWeight + 0.06 * epicDrive, 0.0, 0.34);
    voicing.gritAmount = limitValue (0.03 * gravityWeight + 0.12 * pingWeight, 0.0, 0.14);
    voicing.feedbackSoften =
        limitValue (0.06 * cloudWeight + 0.52 * pingWeight + 0.18 * gravityWeight + 0.08 * epicDrive, 0.0, 0.72);
    voicing.crossTwist = limitValue (0.2 * pingWeight + 0.04 * cloudWeight + 0.1 * gravityWeight, 0.0, 0.36);
}

// Scales a tone coefficient by its blend, then keeps it within 0.006..ceiling.
double toneCoefficient (double blend, double scale, double ceiling) noexcept
{
    // For example, a blend of 0.5 with scale 0.62 and ceiling 0.4 gives (1 - 0.31) * 0.4 = 0.276.
    const auto coefficient = (1.0 - scale * blend) * ceiling;
    // The floor is checked first, so for a ceiling below 0.006 the result is 0.006.
    return coefficient < 0.006 ? 0.006 : atMost (coefficient, ceiling);
}

template <typename Value> TypeWeightsOf<Value> typeWeightsOf (Value typePosition) noexcept
{
    TypeWeightsOf<Value> weights;
    // Sync weight falls from position 0 as the ramp's input reaches 1 at 0.8. Ping and cloud are
    // triangles peaking at 1 and 2, reaching zero one step away. Gravity's ramp runs from 2.1 to
    // 3. The weights need not sum to 1; for example, at 2.5 cloud is 0.5 while gravity ramps from
    // 0.44.
    weights.syncWeight = 1.0 - smoothRamp (atMost (atLeast (typePosition * (1.0 / 0.8), 0.0), 1.0));
    weights.pingWeight = limitValue01 (1.0 - absOf (typePosition - 1.0));
    weights.cloudWeight = limitValue01 (1.0 - absOf (typePosition - 2.0));
    weights.gravityWeight = smoothRamp (limitValue01 ((typePosition - 2.1) * (1.0 / (3.0 - 2.1))));
    return weights;
}

template <typename Value>
void computeVoicingOf (VoicingOf<Value>& voicing, const VoicingInputsOf<Value>& in,
                       const TypeWeightsOf<Value>& weights) noexcept
{
    // The profile comes from in.typePosition, but the weights are the caller's. The batch path
    // works both out from the same position.
    const auto profile = profileAt (in.typePosition);
    // A plain branch, so every lane of a batch takes the same mode.
    if (in.feedbackEngineEnabled)
        feedbackEngineVoicing (voicing, in, profile, weights);
    else
        classicVoicing (voicing, in, profile, weights);
}
} // namespace

// The scalar entry points run the same templates with Value = double.
TypeWeights typeWeightsAt (double typePosition) noexcept { return typeWeightsOf (typePosition); }

void computeVoicing (Voicing& voicing, const VoicingInputs& in, const TypeWeights& weights) noexcept
{
    computeVoicingOf (voicing, in, weights);
}

Voicing computeVoicing (const VoicingInputs& in, const TypeWeights& weights) noexcept
{
    Voicing voicing;
    // The coefficient members come back unset by the voicing functions; completeVoicing still has
    // to run.
    computeVoicing (voicing, in, weights);
    return voicing;
}

void VoicingBatch::compute (const VoicingInputsOf<QuadLanes>& inputs) noexcept
{
    static_assert (size == 4, "the batch's samples are the lanes of a QuadLanes");
    // All four samples are worked out together, then stored per lane so that take can return any
    // one of them.
    const auto weights = typeWeightsOf (inputs.typePosition);
    VoicingOf<QuadLanes> voicing;
    computeVoicingOf (voicing, inputs, weights);
    storeLanes<Voicing> (voicing, voicingLanes);
    storeLanes<TypeWeights> (weights, weightLanes);
}

void VoicingBatch::take (int index, Voicing& voicing, TypeWeights& weights) const noexcept
{
    // The index picks a lane stored by the last compute. The taken voicing still needs
    // completeVoicing.
    takeLane (voicingLanes, index, voicing);
    takeLane (weightLanes, index, weights);
}

void completeVoicing (Voicing& voicing, double dampingCoef, double tailAmount, double freezeAmount) noexcept
{
    // The bloom read uses the damping coefficient itself. The other three tone coefficients shrink
    // from it by their blends, each with its own scale.
    voicing.bloomReadCoef = dampingCoef;
    voicing.diffuseDampCoef = toneCoefficient (voicing.diffuseDampBlend, 0.62, dampingCoef);
    voicing.bloomToneCoef = toneCoefficient (voicing.bloomToneBlend, 0.74, dampingCoef);
    voicing.tapsToneCoef = toneCoefficient (voicing.tapsToneBlend, 0.82, dampingCoef);
    // This multiplies in place, so calling it twice on one voicing compounds the scaling. A full
    // freeze leaves 0.82 of the layer level, 0.88 of the bloom output and 0.9 of the taps layer.
    voicing.layerLevel *= (1.0 - 0.18 * freezeAmount);
    // The tail factor is 1.7 * tail + 0.15, held within 0.15..1.85. For example, a tail of 0.5
    // gives 1.0.
    voicing.layerLevel *= limitValue (1.7 * tailAmount + 0.15, 0.15, 1.85);
    voicing.bloomOutput *= (1.0 - 0.12 * freezeAmount);
    voicing.tapsLayer *= (1.0 - 0.1 * freezeAmount);
}
} // namespace veltrane::engine
