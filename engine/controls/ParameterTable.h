#pragma once

#include "engine/controls/EngineParameters.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

// Every host parameter in one row: how hosts see it, where it lives in the engine's record and
// in presets, and how the engine bounds it. The layout, the capture and apply of the record,
// the sanitiser, the preset mapping and the CLAP parameter info all read these rows, so a
// parameter is added or changed here and nowhere else.
namespace veltrane::engine
{
enum class ParameterKind
{
    real,
    choice,
    integer,
    toggle
};

// How a real parameter's value reads as text; choice, integer and toggle parameters use the
// framework's own texts.
enum class TextFamily
{
    framework,
    percentWhole,            // 40
    percentOneDecimal,       // 50.0
    percentWholeSigned,      // 25%
    percentOneDecimalSigned, // 100.0%
    milliseconds,
    hertz,
    decibels,
    width,
    qualityPosition // the knob position in percent, skewed by the range's centre
};

// What the engine makes of a setting.
enum class EngineUse
{
    heard,
    storedOnly,     // kept in the record and in presets, clamped, never heard
    fixedInEngine,  // never read from the host: the engine always works with `fixedValue`
    fixedEverywhere // as fixedInEngine, and applying a record writes `fixedValue` to the host too
};

// How the engine smooths a parameter between the stored settings and the per-sample loop
// (EngineSmoothers ramps each value over 40 ms). A row with a smoothing is all it takes: its
// values get their place in SmoothedControls and their ramps from this.
enum class Smoothing
{
    none,               // read once per block from the stored settings, or not heard
    bounded,            // the value itself, clamped to the engine bounds as a target
    level,              // decibels as a gain factor
    feedbackCurve,      // the fixed value through the loop's feedback curve
    stereoGains,        // three values: the mode's straight, cross and ping gains
    lowCutCoefficient,  // the filters' coefficients at the sample rate
    highCutCoefficient, // (the high cut's also reads the low cut)
    dampingCoefficient
};

// How many smoothed values a parameter has.
constexpr std::size_t smoothedValuesOf (Smoothing smoothing) noexcept
{
    return smoothing == Smoothing::none ? 0 : smoothing == Smoothing::stereoGains ? 3 : 1;
}

struct Span
{
    float low = 0.0f;
    float high = 1.0f;
};

using RecordField =
    std::variant<std::monostate, float EngineParameters::*, int32_t EngineParameters::*, bool EngineParameters::*>;

struct ParameterRow
{
    const char* id = nullptr;
    const char* name = nullptr;
    // The record field this parameter fills; its name is also the preset attribute. Empty for
    // bypass, which belongs to the host and is neither captured nor stored in presets.
    const char* attribute = nullptr;
    RecordField field{};
    // Position in the record's order: the order in which the record is captured, applied and
    // written to presets. -1 when the parameter has no field. Worked out from `field` (the
    // field's place in EngineParameters), never written in a row.
    int recordSlot = -1;
    ParameterKind kind = ParameterKind::real;
    Span range{};
    std::optional<double> centre{}; // the value half-way along the knob; linear without one
    float defaultValue = 0.0f;
    TextFamily text = TextFamily::framework;
    std::span<const char* const> choices{};
    Span engineBounds{}; // the sanitiser's clamp, which may be wider than the range
    EngineUse use = EngineUse::heard;
    float fixedValue = 0.0f;
    Smoothing smoothing = Smoothing::none;
};

// Choice texts, by index. The index is what states and presets store, so the order never
// changes: the dotted and triplet whole notes and thirty-seconds sit at the end.
inline constexpr std::array<const char*, 18> noteDivisionTexts{"1/1",   "1/2",  "1/2D", "1/2T", "1/4",   "1/4D",
                                                               "1/4T",  "1/8",  "1/8D", "1/8T", "1/16",  "1/16D",
                                                               "1/16T", "1/32", "1/1D", "1/1T", "1/32D", "1/32T"};
inline constexpr std::array<const char*, 4> delayTypeTexts{"Ceruvan Sync", "Razo Zuvo", "Diffusion Cloud",
                                                           "Gravity Bloom"};
inline constexpr std::array<const char*, 3> stereoModeTexts{"Straight", "Cross", "Ping"};
inline constexpr std::array<const char*, 2> epicEngineModeTexts{"Epic", "Ultimate"};

namespace rows
{
using enum ParameterKind;
using enum TextFamily;
using enum EngineUse;
using enum Smoothing;
using P = EngineParameters;
} // namespace rows

// True when the engine ignores what the host holds and works with `fixedValue`.
constexpr bool isFixedInEngine (const ParameterRow& row) noexcept
{
    return row.use == EngineUse::fixedInEngine || row.use == EngineUse::fixedEverywhere;
}

// The place of a record field among EngineParameters' fields, in declaration order; -1 for
// no field. Binding the record's fields by position makes adding a field without updating
// the list here fail to compile.
constexpr int recordSlotOf (const RecordField& field)
{
    if (std::holds_alternative<std::monostate> (field))
        return -1;
    EngineParameters record{};
    auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23,
           f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35] = record;
    const auto fields = std::tuple{&f0,  &f1,  &f2,  &f3,  &f4,  &f5,  &f6,  &f7,  &f8,  &f9,  &f10, &f11,
                                   &f12, &f13, &f14, &f15, &f16, &f17, &f18, &f19, &f20, &f21, &f22, &f23,
                                   &f24, &f25, &f26, &f27, &f28, &f29, &f30, &f31, &f32, &f33, &f34, &f35};
    const void* target = nullptr;
    std::visit (
        [&] (auto member)
        {
            if constexpr (!std::is_same_v<decltype (member), std::monostate>)
                target = &(record.*member);
        },
        field);
    int slot = -1;
    std::apply (
        [&] (const auto*... candidates)
        {
            int position = 0;
            ((slot = static_cast<const void*> (candidates) == target ? position : slot, ++position), ...);
        },
        fields);
    return slot;
}

// True for the continuous settings the engine hears: hosts may modulate them.
constexpr bool isModulatable (const ParameterRow& row) noexcept
{
    return row.kind == ParameterKind::real && row.use == EngineUse::heard;
}

// Rows in the order in which the layout adds them, which is the order hosts list them.
inline constexpr std::array<ParameterRow, 36> parameterTable = []
{
    using namespace rows;
    // clang-format off
    auto table = std::array<ParameterRow, 36> { {
        { .id = "mix", .name = "Mix", .attribute = "mix", .field = &P::mix, .range = { 0, 1 },
          .defaultValue = 0.4f, .text = percentWhole, .engineBounds = { 0, 1 }, .smoothing = bounded },
        { .id = "noteDivision", .name = "Note Division", .attribute = "noteDivision", .field = &P::noteDivision, .kind = choice, .range = { 0, 17 }, .defaultValue = 8, .choices = noteDivisionTexts,
          .engineBounds = { 0, 17 } },
        { .id = "tempoSync", .name = "Tempo Sync", .attribute = "tempoSync", .field = &P::tempoSync,
          .kind = toggle, .defaultValue = 1 },
        { .id = "delayMs", .name = "Delay Time", .attribute = "delayMs", .field = &P::delayMs,
          .range = { 1, 8000 }, .centre = 375, .defaultValue = 375, .text = milliseconds, .engineBounds = { 1, 8000 } },
        { .id = "delayType", .name = "Delay Type", .attribute = "delayType", .field = &P::delayType,
          .kind = choice, .range = { 0, 3 }, .choices = delayTypeTexts, .engineBounds = { 0, 3 }, .smoothing = bounded },
        { .id = "stereoMode", .name = "Stereo Mode", .attribute = "stereoMode", .field = &P::stereoMode, .kind = choice, .range = { 0, 2 }, .choices = stereoModeTexts, .engineBounds = { 0, 2 }, .smoothing = stereoGains },
        { .id = "feedback", .name = "Feedback", .attribute = "feedback", .field = &P::feedback,
          .range = { 0, 1 }, .defaultValue = 0.6f, .text = percentWhole, .use = fixedEverywhere, .fixedValue = 0.6f, .smoothing = feedbackCurve },
        // The engine keeps a low cut up to 4000 Hz (presets may carry one) though the knob stops at 1000.
        { .id = "lowCut", .name = "Low Cut", .attribute = "lowCutHz", .field = &P::lowCutHz,
          .range = { 20, 1000 }, .centre = 180, .defaultValue = 20, .text = hertz, .engineBounds = { 20, 4000 }, .smoothing = lowCutCoefficient },
        { .id = "highCut", .name = "High Cut", .attribute = "highCutHz", .field = &P::highCutHz,
          .range = { 1000, 20000 }, .centre = 7200, .defaultValue = 20000, .text = hertz,
          .engineBounds = { 500, 20000 }, .smoothing = highCutCoefficient },
        { .id = "damping", .name = "Damping", .attribute = "dampingHz", .field = &P::dampingHz,
          .range = { 1000, 20000 }, .centre = 7200, .defaultValue = 20000, .text = hertz,
          .engineBounds = { 1000, 20000 }, .smoothing = dampingCoefficient },
        { .id = "duck", .name = "Duck", .attribute = "duck", .field = &P::duck, .range = { 0, 1 },
          .text = percentWhole, .engineBounds = { 0, 1 }, .smoothing = bounded },
        { .id = "width", .name = "Width", .attribute = "width", .field = &P::width,
          .range = { 0, 1.5f }, .defaultValue = 1.5f, .text = width, .engineBounds = { 0, 1.5f }, .smoothing = bounded },
        { .id = "diffusion", .name = "Diffusion", .attribute = "diffusion", .field = &P::diffusion,
          .range = { 0, 1 }, .defaultValue = 0.5f, .text = percentOneDecimal, .engineBounds = { 0, 1 }, .smoothing = bounded },
        { .id = "bloom", .name = "Bloom", .attribute = "bloom", .field = &P::bloom, .range = { 0, 1 },
          .text = percentOneDecimal, .engineBounds = { 0, 1 }, .smoothing = bounded },
        { .id = "drive", .name = "Drive", .attribute = "drive", .field = &P::drive, .range = { 0, 1 },
          .text = percentWholeSigned, .engineBounds = { 0, 1 }, .smoothing = bounded },
        { .id = "preDelayMs", .name = "Pre Delay", .attribute = "preDelayMs", .field = &P::preDelayMs,
          .range = { 0, 500 }, .text = milliseconds, .use = fixedInEngine, .fixedValue = 0 },
        { .id = "repeat", .name = "Repeat", .attribute = "repeat", .field = &P::repeat,
          .kind = integer, .range = { 1, 32 }, .defaultValue = 8, .engineBounds = { 1, 32 }, .smoothing = bounded },
        { .id = "density", .name = "Density", .attribute = "density", .field = &P::density,
          .range = { 0, 1 }, .text = percentOneDecimal, .engineBounds = { 0, 1 }, .smoothing = bounded },
        { .id = "smear", .name = "Smear", .attribute = "smear", .field = &P::smear, .range = { 0, 1 },
          .text = percentOneDecimal, .engineBounds = { 0, 1 }, .smoothing = bounded },
        { .id = "tail", .name = "Tail", .attribute = "tail", .field = &P::tail, .range = { 0, 1 },
          .defaultValue = 0.5f, .text = percentOneDecimal, .engineBounds = { 0, 1 }, .smoothing = bounded },
        { .id = "eqLowFreq", .name = "EQ Low Freq", .attribute = "eqLowFreqHz", .field = &P::eqLowFreqHz, .range = { 20, 1000 }, .centre = 180, .defaultValue = 180, .text = hertz,
          .engineBounds = { 20, 1000 }, .use = storedOnly },
        { .id = "eqLowGain", .name = "EQ Low Gain", .attribute = "eqLowGainDb", .field = &P::eqLowGainDb, .range = { -18, 12 }, .text = decibels, .engineBounds = { -18, 12 }, .use = storedOnly },
        { .id = "eqLowQ", .name = "EQ Low Q", .attribute = "eqLowQ", .field = &P::eqLowQ,
          .range = { 0.1f, 10 }, .centre = 0.7, .defaultValue = 0.7f, .text = qualityPosition,
          .engineBounds = { 0.1f, 10 }, .use = storedOnly },
        { .id = "eqMidFreq", .name = "EQ Mid Freq", .attribute = "eqMidFreqHz", .field = &P::eqMidFreqHz, .range = { 100, 8000 }, .centre = 1000, .defaultValue = 1000, .text = hertz,
          .engineBounds = { 100, 8000 }, .use = storedOnly },
        { .id = "eqMidGain", .name = "EQ Mid Gain", .attribute = "eqMidGainDb", .field = &P::eqMidGainDb, .range = { -18, 12 }, .text = decibels, .engineBounds = { -18, 12 }, .use = storedOnly },
        { .id = "eqMidQ", .name = "EQ Mid Q", .attribute = "eqMidQ", .field = &P::eqMidQ,
          .range = { 0.1f, 10 }, .centre = 0.8, .defaultValue = 0.8f, .text = qualityPosition,
          .engineBounds = { 0.1f, 10 }, .use = storedOnly },
        { .id = "eqHighFreq", .name = "EQ High Freq", .attribute = "eqHighFreqHz", .field = &P::eqHighFreqHz, .range = { 1000, 20000 }, .centre = 7200, .defaultValue = 7200, .text = hertz,
          .engineBounds = { 1000, 20000 }, .use = storedOnly },
        { .id = "eqHighGain", .name = "EQ High Gain", .attribute = "eqHighGainDb", .field = &P::eqHighGainDb, .range = { -18, 12 }, .text = decibels, .engineBounds = { -18, 12 }, .use = storedOnly },
        { .id = "eqHighQ", .name = "EQ High Q", .attribute = "eqHighQ", .field = &P::eqHighQ,
          .range = { 0.1f, 10 }, .centre = 0.7, .defaultValue = 0.7f, .text = qualityPosition,
          .engineBounds = { 0.1f, 10 }, .use = storedOnly },
        { .id = "freeze", .name = "Freeze", .attribute = "freeze", .field = &P::freeze,
          .kind = toggle, .smoothing = bounded },
        { .id = "throw", .name = "Throw", .attribute = "throwActive", .field = &P::throwActive,
          .kind = toggle, .smoothing = bounded },
        { .id = "outputGain", .name = "Output", .attribute = "outputGainDb", .field = &P::outputGainDb, .range = { -24, 12 }, .text = decibels, .engineBounds = { -24, 12 }, .smoothing = level },
        { .id = "epicEngine", .name = "Epic Engine", .attribute = "epicEngine", .field = &P::epicEngine, .range = { 0, 1 }, .text = percentOneDecimalSigned, .engineBounds = { 0, 1 }, .smoothing = bounded },
        { .id = "epicEngineMode", .name = "Epic Engine Mode", .attribute = "epicEngineMode",
          .field = &P::epicEngineMode, .kind = choice, .range = { 0, 1 },
          .choices = epicEngineModeTexts, .engineBounds = { 0, 1 }, .use = storedOnly },
        { .id = "feedbackEngine", .name = "Feedback Engine", .attribute = "feedbackEngineEnabled",
          .field = &P::feedbackEngineEnabled, .kind = toggle },
        { .id = "bypass", .name = "Bypass", .kind = toggle },
    } };
    // clang-format on
    for (auto& row : table)
        row.recordSlot = recordSlotOf (row.field);
    return table;
}();

inline constexpr std::size_t parameterCount = parameterTable.size();

// The number of parameters that fill a record field: all but bypass.
inline constexpr std::size_t recordFieldCount = []
{
    std::size_t count = 0;
    for (const auto& row : parameterTable)
        count += row.recordSlot >= 0 ? 1 : 0;
    return count;
}();

// Row indices in record order. Building it fails to compile unless the slots number the record
// fields 0, 1, 2, ... with none used twice.
inline constexpr std::array<std::size_t, recordFieldCount> recordOrder = []
{
    std::array<std::size_t, recordFieldCount> order{};
    std::array<bool, recordFieldCount> taken{};
    for (std::size_t index = 0; index < parameterCount; ++index)
    {
        const int slot = parameterTable[index].recordSlot;
        if (slot < 0)
            continue;
        if ((std::size_t)slot >= recordFieldCount || taken[(std::size_t)slot])
            throw "record slots must be 0 .. recordFieldCount - 1, each once";
        taken[(std::size_t)slot] = true;
        order[(std::size_t)slot] = index;
    }
    return order;
}();

// A record field as the host's plain value: switches are 1 or 0, indices their number.
constexpr float plainValueOf (const RecordField& field, const EngineParameters& record) noexcept
{
    if (const auto* real = std::get_if<float EngineParameters::*> (&field))
        return record.*(*real);
    if (const auto* index = std::get_if<int32_t EngineParameters::*> (&field))
        return static_cast<float> (record.*(*index));
    if (const auto* on = std::get_if<bool EngineParameters::*> (&field))
        return record.*(*on) ? 1.0f : 0.0f;
    return 0.0f;
}

// Stores a host plain value in a record field: reals as they are, indices truncated toward
// zero, switches on above one half.
constexpr void storePlainValue (const RecordField& field, float plain, EngineParameters& record) noexcept
{
    if (const auto* real = std::get_if<float EngineParameters::*> (&field))
        record.*(*real) = plain;
    else if (const auto* index = std::get_if<int32_t EngineParameters::*> (&field))
        record.*(*index) = static_cast<int32_t> (plain);
    else if (const auto* on = std::get_if<bool EngineParameters::*> (&field))
        record.*(*on) = plain > 0.5f;
}

// The row with this id; naming a missing id in a constant expression does not compile.
consteval std::size_t parameterIndex (std::string_view id)
{
    for (std::size_t index = 0; index < parameterCount; ++index)
        if (id == parameterTable[index].id)
            return index;
    throw "no parameter has this id";
}
} // namespace veltrane::engine
