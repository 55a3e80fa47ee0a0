/*
 * Builds a sanitised record field by field in record order, each field's type choosing the rule.
 * It then bounds the host tempo and keeps the high cut above the low cut.
 */
#include "engine/controls/ParameterSanitiser.h"

#include "engine/controls/ParameterTable.h"

#include <algorithm>
#include <cmath>

namespace veltrane::engine
{
namespace
{
template <typename Real> Real clampOrKeep (Real value, Real fallback, Real lo, Real hi) noexcept
{
    // A NaN or infinite value takes the stored one before clamping: a NaN mix with 0.4 stored
    // gives 0.4, and a mix of 1.3 gives 1.
    const Real chosen = std::isfinite (value) ? value : fallback;
    return chosen < lo ? lo : std::min (chosen, hi);
}

int32_t clampIndex (int32_t value, int32_t lo, int32_t hi) noexcept { return value < lo ? lo : std::min (value, hi); }

// One field, by its row's bounds: reals fall back to the stored value and are clamped, indices
// are clamped, switches are copied, and fixed settings take their fixed value.
struct FieldSanitiser
{
    const ParameterRow& row;
    const EngineParameters& in;
    const EngineParameters& stored;
    EngineParameters& out;

    void operator() (std::monostate) const noexcept {}

    void operator() (float EngineParameters::*field) const noexcept
    {
        out.*field = isFixedInEngine (row)
                         ? row.fixedValue
                         : clampOrKeep (in.*field, stored.*field, row.engineBounds.low, row.engineBounds.high);
    }

    void operator() (int32_t EngineParameters::*field) const noexcept
    {
        // The float bounds are cast to whole numbers; an out-of-range index lands on the nearer
        // end.
        out.*field = clampIndex (in.*field, (int32_t)row.engineBounds.low, (int32_t)row.engineBounds.high);
    }

    void operator() (bool EngineParameters::*field) const noexcept { out.*field = in.*field; }
};
} // namespace

EngineParameters sanitiseParameters (const EngineParameters& in, const EngineParameters& stored) noexcept
{
    EngineParameters out;
    for (const auto index : recordOrder)
    {
        const auto& row = parameterTable[index];
        std::visit (FieldSanitiser{row, in, stored, out}, row.field);
    }
    // hostBpm has no table row, so it is bounded here, from 20 to 300.
    out.hostBpm = clampOrKeep (in.hostBpm, stored.hostBpm, 20.0, 300.0);

    // Runs after the loop, so both cuts are already clamped: a low cut of 1000 with a high cut of
    // 1050 gives a high cut of 1100.
    if (out.highCutHz <= out.lowCutHz + 100.0f)
        out.highCutHz = std::min (out.lowCutHz + 100.0f, 20000.0f);

    return out;
}
} // namespace veltrane::engine
