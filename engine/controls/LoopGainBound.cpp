#include "engine/controls/LoopGainBound.h"

#include "engine/lanes/EngineHelpers.h"

#include <algorithm>
#include <cmath>

namespace veltrane::engine
{
namespace
{
// The largest singular value of the 2x2 matrix ((a, b), (c, d)).
double largestSingularValue (double a, double b, double c, double d) noexcept
{
    const auto sum = a * a + b * b + c * c + d * d;
    const auto determinant = a * d - b * c;
    return std::sqrt ((sum + std::sqrt (std::max (sum * sum - 4.0 * determinant * determinant, 0.0))) / 2.0);
}

// The bloom network. Its four inputs are the left, the right, their mid and their side, a vector
// at most sqrt 1.5 times the input pair; its lines recirculate through half a Hadamard matrix
// (orthogonal) times the matrix gain, and their tone filters, read smoothing and saturation never
// raise a level, so its lines hold at most input / (1 - matrix) of it; the output rows then mix
// them into a mid and a side, each output side their sum or difference over the side norm.
double bloomGain (const Voicing& v) noexcept
{
    if (v.bloomGate <= 0.0)
        return 0.0;
    const auto side = v.bloomSide * v.stereoSpan;
    // Gram matrix of the rows (0.36, 0.36, 0.58, 0) and (0.32, -0.32, -0.08, 0.72) side.
    const auto midRow = 0.36 * 0.36 * 2.0 + 0.58 * 0.58;
    const auto sideRow = (0.32 * 0.32 * 2.0 + 0.08 * 0.08 + 0.72 * 0.72) * side * side;
    const auto across = -0.58 * 0.08 * side;
    const auto rows = std::sqrt (
        (midRow + sideRow + std::sqrt ((midRow - sideRow) * (midRow - sideRow) + 4.0 * across * across)) / 2.0);
    const auto outputNorm = std::sqrt (0.24 * v.bloomSide * v.bloomSide + 1.0);
    const auto lines = v.bloomInput * std::sqrt (1.5) / std::max (1.0 - v.bloomMatrix, 1.0e-6);
    return std::sqrt (2.0) * rows * v.bloomOutput / outputNorm * lines;
}

// The density taps: each side's weighted taps sum to at most 0.79 of it, then the mid/side
// shaping (the same for a pair as its matrix on mid and side) and the level.
double tapsGain (const Voicing& v) noexcept
{
    if (v.tapsLevel <= 0.0)
        return 0.0;
    const auto b = v.tapsSpread;
    const auto s = v.stereoSpan * v.tapsSide;
    const auto shaping = largestSingularValue (1.0, -0.08 * b, 0.06 * b, 0.16 * s + 0.7 + 0.1 * b);
    return 0.79 * shaping / std::sqrt (0.36 * b * b + 1.0 + 0.18 * s) * v.tapsLevel;
}

// Below this the loop loses at least 0.33 dB a pass at every frequency, whatever the returns.
constexpr double loopCeiling = 0.963;
} // namespace

double largestReturnGain (const Voicing& v, StereoLanes lineOwn, StereoLanes lineOther) noexcept
{
    const auto withBloom = (bloomGain (v) * v.bloomReturn + 1.0) / (0.48 * v.bloomReturn + 1.0);
    const auto withTaps = (tapsGain (v) * v.tapsReturn + 1.0) / (0.18 * v.tapsReturn + 1.0);
    const auto writes = largestSingularValue (lineOwn.left(), lineOther.left(), lineOther.right(), lineOwn.right());
    return withBloom * withTaps * writes;
}

double loopGainWithinCeiling (double loopGain, double largestReturn, double freezeAmount, double throwAmount) noexcept
{
    if (loopGain * largestReturn <= loopCeiling)
        return loopGain;
    // Freeze and throw, held by the player, ask for the loop gain as it is.
    const auto held = std::max (freezeAmount, throwAmount);
    const auto bounded = loopCeiling / largestReturn;
    return bounded + (loopGain - bounded) * held;
}
} // namespace veltrane::engine
