#include "engine/controls/VoicingModel.h"

#include "engine/lanes/EngineHelpers.h"

#include <array>
#include <cmath>

namespace veltrane::engine
{
namespace
{
// Per delay type: how the engine controls scale and bias the voicing.
struct TypeProfile
{
    double diffusionScale, bloomBias, bloomScale, densityScale, densityBias, smearScale, smearBias, diffusionCeiling;
};

constexpr std::array<TypeProfile, 4> typeProfiles{{
    {0.0, -1.25, 0.12, 0.02, 0.0, 0.02, 0.0, 0.03},  // Ceruvan Sync
    {0.1, -0.86, 0.22, 0.12, 0.0, 0.08, 0.0, 0.18},  // Razo Zuvo
    {1.16, 0.05, 1.22, 1.46, 0.0, 1.18, 0.0, 1.36},  // Diffusion Cloud
    {1.78, 0.42, 2.08, 1.74, 0.12, 2.54, 0.22, 1.94} // Gravity Bloom
}};

TypeProfile profileAt (double typePosition) noexcept
{
    const auto x = limit (typePosition, 0.0, 3.0);
    const auto i = static_cast<int> (std::floor (x));
    const auto j = std::min (i + 1, 3);
    const auto t = x - i;
    const auto& a = typeProfiles[static_cast<size_t> (i)];
    const auto& b = typeProfiles[static_cast<size_t> (j)];
    const auto lerp = [t] (double from, double to) { return from + (to - from) * t; };
    return {lerp (a.diffusionScale, b.diffusionScale), lerp (a.bloomBias, b.bloomBias),
            lerp (a.bloomScale, b.bloomScale),         lerp (a.densityScale, b.densityScale),
            lerp (a.densityBias, b.densityBias),       lerp (a.smearScale, b.smearScale),
            lerp (a.smearBias, b.smearBias),           lerp (a.diffusionCeiling, b.diffusionCeiling)};
}

Voicing feedbackEngineVoicing (const VoicingInputs& in, const TypeProfile& p, const TypeWeights& w) noexcept
{
    const auto wS = w.syncWeight, wP = w.pingWeight, wC = w.cloudWeight, wG = w.gravityWeight;

    const auto dif = limit01 ((1.08 * p.diffusionScale + 0.12) * in.diffusion);
    const auto blo = limit01 (p.bloomScale * in.bloom + p.bloomBias);
    const auto den = limit01 (p.densityScale * in.density + p.densityBias);
    const auto sme = limit01 (p.smearScale * in.smear + p.smearBias);

    const auto v = limit01 (dif / 0.56);
    const auto u = limit01 (blo / 0.74);
    const auto t = limit01 ((dif - 0.02) / 0.6);
    const auto o = limit01 ((dif - 0.04) / (0.7 - 0.04));

    const auto N = (0.18 * wG + 0.36 + 0.04 * wC) * smoothRamp (u);
    const auto J = (0.06 * wC + 0.48 + 0.24 * wG) * sme;
    const auto D = (0.08 * wC + 0.24 + 0.07 * wG) * den;
    const auto r = limit01 ((0.42 * wC + 1.46 + 0.22 * wG) * D + (0.08 * wC + 0.2 + 0.04 * wG) * smoothRamp (t) +
                            (0.26 * wG + 0.14) * N);
    const auto q = limit01 ((0.08 * wC + 0.3 + 0.16 * wG) * smoothRamp (o) + (0.28 * wG + 0.18) * N);
    const auto m = limit01 ((0.06 * wG + 0.12) * smoothRamp (o) + (0.34 * wG + 1.1) * J + (0.22 * wG + 0.08) * N);
    const auto s = smoothRamp (v);
    const auto W = (0.16 * wG + 0.38) * N;
    const auto X = 0.1 * wG;

    Voicing f;
    f.diffuseGain = limit (0.8 * s * p.diffusionCeiling + 0.2, 0.16, 0.92);
    f.diffuseMix = limit (1.04 * s, 0.0, 0.995);
    f.diffuseDampBlend = limit (0.14 * r + 0.2 * s + W + 0.08 * m + X, 0.0, 0.84);
    f.bloomGate = r;
    f.bloomReturn = limit (0.86 * r, 0.0, 0.98);
    f.bloomInput = (0.28 * wC + 0.78 + 0.38 * wG) * r;
    f.bloomMatrix = limit (((0.16 * wG + 0.1) * N + 0.36 * r + 0.22) * (1.0 - 0.12 * wC - 0.24 * wG), 0.12, 0.66);
    f.bloomOutput = ((0.34 * wG + 0.18) * N + 1.08) * r;
    f.bloomSide = limit (0.28 * r + 0.82 + 0.44 * N + 0.16 * wC + 0.34 * wG, 0.7, 1.68);
    f.bloomDepth = (45.0 * wC + 150.0 + 130.0 * N + 90.0 * wG) * q;
    f.bloomToneBlend = limit (0.42 * r + W + 0.1 * m + X, 0.0, 0.9);
    f.tapsLevel = m;
    f.tapsReturn = limit ((1.0 - 0.1 * wC - 0.22 * wG) * (0.14 * wG + 0.2) * m, 0.0, 0.34);
    f.tapsLayer = limit ((0.22 * wG + 0.66) * m, 0.0, 0.98);
    f.tapsSpread = limit ((0.1 * wG + 0.26) * m + 0.08 * q, 0.0, 0.68);
    f.tapsSide = limit (0.14 * m + 1.0 + 0.2 * N + 0.18 * wG, 0.85, 1.64);
    f.tapsToneBlend = limit ((0.1 * wG + 0.5) * m + 0.2 * N + 0.08 * r + 0.06 * wG, 0.0, 0.9);
    f.feedbackScale = ((0.2 * wG + 0.08) * N + 1.0 + (0.06 * wG + 0.02) * D) * (0.08 * wP + 1.0 + 0.1 * wG);
    f.layerLevel = (1.32 * wG + 1.34) * N + 1.0 + (0.28 * wG + 0.18) * D + (0.34 * wG + 0.16) * J;
    f.stereoSpan = limit (0.42 * N + 0.96 + 0.12 * r + 0.16 * m + 0.26 * wG, 0.82, 1.86);
    f.guardAmount = limit01 (0.5 * N + 0.16 + 0.22 * r + 0.18 * m + 0.08 * wC + 0.2 * wG);
    f.wetSpread = limit (0.72 * wP - 0.26 * wS + 0.22 * wC + 0.48 * wG, -0.34, 1.02);
    f.wobbleDepth = limit (0.2 * wP + 0.05 * wC + 0.2 * wG, 0.0, 0.44);
    f.gritAmount = limit (0.16 * wP + 0.04 * wG, 0.0, 0.18);
    f.feedbackSoften = limit (0.68 * wP + 0.04 * wC + 0.22 * wG, 0.0, 0.78);
    f.crossTwist = limit (0.24 * wP + 0.05 * wC + 0.16 * wG, 0.0, 0.42);
    f.intensityBias = 0.0;
    return f;
}

Voicing classicVoicing (const VoicingInputs& in, const TypeProfile& p, const TypeWeights& w) noexcept
{
    const auto wS = w.syncWeight, wP = w.pingWeight, wC = w.cloudWeight, wG = w.gravityWeight;

    const auto dif = limit01 ((0.54 * p.diffusionScale + 0.2) * in.diffusion);
    // Epic amounts above 0.8 act as 0.8.
    const auto E = limit01 (limit (in.epic, 0.0, 0.8) / 0.8);
    const auto Dd = limit01 (dif / 0.62);
    const auto P = smoothRamp (Dd);
    const auto K = limit01 (smoothRamp (E) * (0.28 * wG + 0.18 * wC + 0.5 - 0.1 * wS));
    const auto B = limit ((0.12 * wC + 0.2 + 0.2 * wG) * K + (0.06 * wC + 0.16 + 0.08 * wG) * P * K, 0.0, 0.72);
    const auto A = limit ((0.06 * wC + 0.16 + 0.12 * wG) * K + (0.04 * wG + 0.05) * P * K, 0.0, 0.56);
    const auto q = limit ((0.06 * wC + 0.18 + 0.1 * wG) * K + 0.1 * P * K, 0.0, 0.62);

    Voicing c;
    c.diffuseGain = limit (0.46 * P * limit (p.diffusionCeiling, 0.3, 1.0) + 0.18, 0.16, 0.76);
    c.diffuseMix = limit ((0.28 * K + 0.48) * P, 0.0, 0.82);
    c.diffuseDampBlend = limit (0.15 * P + 0.15 * B + (0.08 * wG + 0.2) * K + 0.06 * A, 0.0, 0.74);
    c.bloomGate = B;
    c.bloomReturn = limit ((0.08 * wG + 0.72) * B, 0.0, 0.72);
    c.bloomInput = (0.24 * wG + 0.18 * wC + 0.5) * B;
    c.bloomMatrix = limit (((0.018 * wG + 0.018) * K + 0.22 * B + 0.2) * (1.0 - 0.1 * wC - 0.18 * wG), 0.1, 0.42);
    c.bloomOutput = (0.26 * K + 0.82 + 0.18 * wG) * B;
    c.bloomSide = limit (0.13 * B + 0.92 + 0.09 * K + 0.08 * wC + 0.14 * wG, 0.8, 1.34);
    c.bloomDepth = (30.0 * wC + 70.0 + 48.0 * wG) * q;
    c.bloomToneBlend = limit ((0.09 * wG + 0.24) * K + 0.46 * B + 0.06 * A, 0.0, 0.78);
    c.tapsLevel = A;
    c.tapsReturn = limit ((0.05 * wG + 0.1) * A * (1.0 - 0.08 * wC - 0.16 * wG), 0.0, 0.14);
    c.tapsLayer = limit ((0.2 * wG + 0.7) * A, 0.0, 0.62);
    c.tapsSpread = limit ((0.06 * wG + 0.2) * A + 0.05 * q, 0.0, 0.34);
    c.tapsSide = limit (0.1 * A + 1.0 + 0.08 * K + 0.09 * wG, 0.9, 1.34);
    c.tapsToneBlend = limit ((0.08 * wG + 0.46) * A + 0.14 * K + 0.06 * B, 0.0, 0.78);
    c.feedbackScale = limit ((0.02 * wG + 0.02 + 0.01 * wP) * K + 1.0, 1.0, 1.055);
    c.layerLevel = (0.18 * wC + 0.46 + 0.34 * wG) * K + 1.0;
    c.stereoSpan = limit (0.18 * K + 0.98 + 0.08 * B + 0.08 * A + 0.12 * wG, 0.9, 1.44);
    c.intensityBias = (0.08 * wC + 0.16 + 0.16 * wG) * K;
    c.guardAmount = limit01 (0.42 * K + 0.18 + 0.16 * B + 0.1 * A + 0.06 * wC + 0.12 * wG);
    c.wetSpread = limit (0.52 * wP - 0.18 * wS + 0.18 * wC + 0.36 * wG, -0.24, 0.78);
    c.wobbleDepth = limit (0.16 * wP + 0.04 * wC + 0.14 * wG + 0.06 * K, 0.0, 0.34);
    c.gritAmount = limit (0.03 * wG + 0.12 * wP, 0.0, 0.14);
    c.feedbackSoften = limit (0.06 * wC + 0.52 * wP + 0.18 * wG + 0.08 * K, 0.0, 0.72);
    c.crossTwist = limit (0.2 * wP + 0.04 * wC + 0.1 * wG, 0.0, 0.36);
    return c;
}

// Scales a tone coefficient by its blend, then keeps it within 0.006..d.
double toneCoefficient (double blend, double scale, double d) noexcept
{
    const auto c = (1.0 - scale * blend) * d;
    return c < 0.006 ? 0.006 : std::min (c, d);
}
} // namespace

TypeWeights typeWeightsAt (double x) noexcept
{
    TypeWeights w;
    w.syncWeight = 1.0 - smoothRamp (std::min (std::max (x / 0.8, 0.0), 1.0));
    w.pingWeight = limit01 (1.0 - std::abs (x - 1.0));
    w.cloudWeight = limit01 (1.0 - std::abs (x - 2.0));
    w.gravityWeight = smoothRamp (limit01 ((x - 2.1) / (3.0 - 2.1)));
    return w;
}

Voicing computeVoicing (const VoicingInputs& in, const TypeWeights& weights) noexcept
{
    const auto profile = profileAt (in.typePosition);
    return in.feedbackEngineEnabled ? feedbackEngineVoicing (in, profile, weights)
                                    : classicVoicing (in, profile, weights);
}

void completeVoicing (Voicing& v, double d, double tailAmount, double freezeAmount) noexcept
{
    v.bloomReadCoef = d;
    v.diffuseDampCoef = toneCoefficient (v.diffuseDampBlend, 0.62, d);
    v.bloomToneCoef = toneCoefficient (v.bloomToneBlend, 0.74, d);
    v.tapsToneCoef = toneCoefficient (v.tapsToneBlend, 0.82, d);
    v.layerLevel *= (1.0 - 0.18 * freezeAmount);
    v.layerLevel *= limit (1.7 * tailAmount + 0.15, 0.15, 1.85);
    v.bloomOutput *= (1.0 - 0.12 * freezeAmount);
    v.tapsLayer *= (1.0 - 0.1 * freezeAmount);
}
} // namespace veltrane::engine
