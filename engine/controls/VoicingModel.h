#pragma once

#include "engine/controls/ControlLimits.h"
#include "engine/controls/Voicing.h"
#include "engine/lanes/QuadLanes.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace veltrane::engine
{
// How much of each delay type the smoothed type position (0..3) holds.
TypeWeights typeWeightsAt (double typePosition) noexcept;

// The smoothed controls a voicing is computed from, whenever they move; each a `Value` (a
// double, or the lanes of several samples' controls).
template <typename Value> struct VoicingInputsOf
{
    Value diffusion{}; // diffusionAmount
    Value bloom{};     // bloomAmount plus the throw push, limited to 0..1
    Value density{};   // half the densityAmount
    Value smear{};     // smearAmount
    Value epic{};      // epicAmount
    Value typePosition{};
    bool feedbackEngineEnabled = false;
};
using VoicingInputs = VoicingInputsOf<double>;

// The voicing's inputs from the smoothed controls they come from.
template <typename Value>
VoicingInputsOf<Value> voicingInputsFrom (Value diffusion, Value bloom, Value throwAmount, Value density, Value smear,
                                          Value epic, Value typePosition, bool feedbackEngineEnabled) noexcept
{
    VoicingInputsOf<Value> inputs;
    inputs.diffusion = diffusion;
    inputs.bloom = atMost (atLeast (bloom + 0.3 * throwAmount, 0.0), 1.0); // throw pushes the bloom
    inputs.density = 0.5 * density;
    inputs.smear = smear;
    inputs.epic = epic;
    inputs.typePosition = typePosition;
    inputs.feedbackEngineEnabled = feedbackEngineEnabled;
    return inputs;
}

// The voicing before the loop completes it: the feedback-engine model (driven by diffusion,
// bloom, density and smear) or the classic one (driven by diffusion and the epic amount).
Voicing computeVoicing (const VoicingInputs& in, const TypeWeights& weights) noexcept;
// The same, written over `voicing`: every value but the four that completeVoicing fills in.
void computeVoicing (Voicing& voicing, const VoicingInputs& in, const TypeWeights& weights) noexcept;

// Fills in the damping-dependent tone coefficients and scales the layer levels by freeze
// and tail.
void completeVoicing (Voicing& voicing, double dampingCoef, double tailAmount, double freezeAmount) noexcept;

// The voicings and type weights of `size` samples in a row, worked out together as the lanes
// of one value (the same arithmetic as computeVoicing and typeWeightsAt, lane by lane): while
// the settings move the loop needs one voicing every sample, and in the AVX2 build, where four
// lanes are one register, four at a time cost far less than four one by one. The baseline
// build's four lanes are two registers, and there batches measured dearer than single
// voicings, so its loop works them out one at a time.
#if defined(__AVX__)
inline constexpr bool voicingsInBatches = true;
#else
inline constexpr bool voicingsInBatches = false;
#endif

class VoicingBatch
{
public:
    static constexpr int size = 4;

    // Each lane of the inputs is one sample's.
    void compute (const VoicingInputsOf<QuadLanes>& inputs) noexcept;
    // Sample `index`'s voicing (as computeVoicing leaves it, the four values completeVoicing
    // fills in at 0) and type weights.
    void take (int index, Voicing& voicing, TypeWeights& weights) const noexcept;

private:
    // One array of `size` lanes per member of a voicing or of the weights, all doubles.
    template <typename Values> using LanesOf = std::array<std::array<double, size>, sizeof (Values) / sizeof (double)>;

    template <typename Values, typename LaneValues>
    static void storeLanes (const LaneValues& values, LanesOf<Values>& lanes) noexcept
    {
        constexpr auto count = sizeof (Values) / sizeof (double);
        static_assert (sizeof (LaneValues) == count * sizeof (QuadLanes), "every member is one QuadLanes");
        // Member by member from its bytes, as takeLane writes them.
        const auto* bytes = reinterpret_cast<const unsigned char*> (&values);
        for (std::size_t i = 0; i < count; ++i)
        {
            QuadLanes member;
            std::memcpy (&member, bytes + i * sizeof (QuadLanes), sizeof (QuadLanes));
            member.store (lanes[i].data());
        }
    }

    // Writes lane `index` of every member over `values`, member by member into its bytes (the
    // members are doubles with no padding, so member i starts i doubles in).
    template <typename Values> static void takeLane (const LanesOf<Values>& lanes, int index, Values& values) noexcept
    {
        auto* bytes = reinterpret_cast<unsigned char*> (&values);
#pragma GCC unroll 64
        for (std::size_t i = 0; i < lanes.size(); ++i)
            std::memcpy (bytes + i * sizeof (double), &lanes[i][static_cast<std::size_t> (index)], sizeof (double));
    }

    alignas (32) LanesOf<Voicing> voicingLanes{};
    alignas (32) LanesOf<TypeWeights> weightLanes{};
};
} // namespace veltrane::engine
