#pragma once

#include "engine/controls/ParameterTable.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace veltrane::engine
{
// Where the smoothed values of each parameter row start in SmoothedControls, or -1 for a row
// that is not smoothed; the rows' order is the values' order.
inline constexpr std::array<int, parameterCount> smoothedFirstValue = []
{
    std::array<int, parameterCount> first{};
    int next = 0;
    for (std::size_t index = 0; index < parameterCount; ++index)
    {
        const auto count = static_cast<int> (smoothedValuesOf (parameterTable[index].smoothing));
        first[index] = count > 0 ? next : -1;
        next += count;
    }
    return first;
}();

inline constexpr std::size_t smoothedValueCount = []
{
    std::size_t count = 0;
    for (const auto& row : parameterTable)
        count += smoothedValuesOf (row.smoothing);
    return count;
}();

// The parts of the stereo mode's smoothed values.
inline constexpr std::size_t straightGain = 0, crossGain = 1, pingAmount = 2;

// One smoothed value, named by its parameter's id (and part): `controls["mix"]`,
// `controls[{"stereoMode", crossGain}]`. Naming a row that is not smoothed does not compile.
struct SmoothedValue
{
    template <std::size_t length>
    consteval SmoothedValue (const char (&id)[length], std::size_t part = 0)
        : index (slotOf (std::string_view (id, length - 1), part))
    {
    }

    std::size_t index;

private:
    static consteval std::size_t slotOf (std::string_view id, std::size_t part)
    {
        const auto row = parameterIndex (id);
        if (smoothedFirstValue[row] < 0 || part >= smoothedValuesOf (parameterTable[row].smoothing))
            throw "this parameter has no such smoothed value";
        return static_cast<std::size_t> (smoothedFirstValue[row]) + part;
    }
};

// This sample's value of every smoothed engine control, read once per sample. What each
// value holds (the setting, a level, a coefficient) is its row's smoothing.
struct SmoothedControls
{
    std::array<double, smoothedValueCount> values{};

    double operator[] (SmoothedValue value) const noexcept { return values[value.index]; }
    double& operator[] (SmoothedValue value) noexcept { return values[value.index]; }
};
} // namespace veltrane::engine
