/*
 * Holds the shared parameter table to a written-out copy: for each row its id, name, kind, host
 * range, skew centre, default, text style and engine use, then its record field, which must hold
 * the row's default in a default-built record, its fixed value or engine bounds. A second test
 * walks recordOrder, which indexes into parameterTable, and checks that the attributes come in the
 * listed order and that their fields' byte offsets in EngineParameters only ever increase, so the
 * order matches the order in which the record declares its fields.
 */
#include "engine/controls/ParameterTable.h"

#include <gtest/gtest.h>

#include <string>

using namespace veltrane::engine;

namespace
{
using enum ParameterKind;
using enum TextFamily;
using enum EngineUse;

// What one table row should hold; the rows below are in the same order as parameterTable, and the
// first test compares them index by index.
struct ExpectedRow
{
    const char* id;
    const char* name;
    // Decides which later checks apply: choices need a matching list, toggles skip the bounds
    // check.
    ParameterKind kind;
    Span range;
    double centre; // 0: linear
    float defaultValue;
    TextFamily text;
    const char* attribute; // "" for bypass
    Span engineBounds;     // unused for switches, bypass and fixed settings
    // Whether the setting is heard, only stored, or forced to fixedValue.
    EngineUse use;
    // Only checked for rows that isFixedInEngine picks out; zero everywhere else.
    float fixedValue;
};

// Every parameter in host order, as the plug-in documents them: layout, record mapping and the
// engine's clamps side by side.
const ExpectedRow expectedRows[] = {
    {"mix", "Mix", real, {0, 1}, 0, 0.4f, percentWhole, "mix", {0, 1}, heard, 0},
    {"noteDivision", "Note Division", choice, {0, 17}, 0, 8, framework, "noteDivision", {0, 17}, heard, 0},
    {"tempoSync", "Tempo Sync", toggle, {0, 1}, 0, 1, framework, "tempoSync", {}, heard, 0},
    {"delayMs", "Delay Time", real, {1, 8000}, 375, 375, milliseconds, "delayMs", {1, 8000}, heard, 0},
    {"delayType", "Delay Type", choice, {0, 3}, 0, 0, framework, "delayType", {0, 3}, heard, 0},
    {"stereoMode", "Stereo Mode", choice, {0, 2}, 0, 0, framework, "stereoMode", {0, 2}, heard, 0},
    {"feedback", "Feedback", real, {0, 1}, 0, 0.6f, percentWhole, "feedback", {}, fixedEverywhere, 0.6f},
    {"lowCut", "Low Cut", real, {20, 1000}, 180, 20, hertz, "lowCutHz", {20, 4000}, heard, 0},
    {"highCut", "High Cut", real, {1000, 20000}, 7200, 20000, hertz, "highCutHz", {500, 20000}, heard, 0},
    {"damping", "Damping", real, {1000, 20000}, 7200, 20000, hertz, "dampingHz", {1000, 20000}, heard, 0},
    {"duck", "Duck", real, {0, 1}, 0, 0, percentWhole, "duck", {0, 1}, heard, 0},
    {"width", "Width", real, {0, 1.5f}, 0, 1.5f, width, "width", {0, 1.5f}, heard, 0},
    {"diffusion", "Diffusion", real, {0, 1}, 0, 0.5f, percentOneDecimal, "diffusion", {0, 1}, heard, 0},
    {"bloom", "Bloom", real, {0, 1}, 0, 0, percentOneDecimal, "bloom", {0, 1}, heard, 0},
    {"drive", "Drive", real, {0, 1}, 0, 0, percentWholeSigned, "drive", {0, 1}, heard, 0},
    {"preDelayMs", "Pre Delay", real, {0, 500}, 0, 0, milliseconds, "preDelayMs", {}, fixedInEngine, 0},
    {"repeat", "Repeat", integer, {1, 32}, 0, 8, framework, "repeat", {1, 32}, heard, 0},
    {"density", "Density", real, {0, 1}, 0, 0, percentOneDecimal, "density", {0, 1}, heard, 0},
    {"smear", "Smear", real, {0, 1}, 0, 0, percentOneDecimal, "smear", {0, 1}, heard, 0},
    {"tail", "Tail", real, {0, 1}, 0, 0.5f, percentOneDecimal, "tail", {0, 1}, heard, 0},
    {"eqLowFreq", "EQ Low Freq", real, {20, 1000}, 180, 180, hertz, "eqLowFreqHz", {20, 1000}, storedOnly, 0},
    {"eqLowGain", "EQ Low Gain", real, {-18, 12}, 0, 0, decibels, "eqLowGainDb", {-18, 12}, storedOnly, 0},
    {"eqLowQ", "EQ Low Q", real, {0.1f, 10}, 0.7, 0.7f, qualityPosition, "eqLowQ", {0.1f, 10}, storedOnly, 0},
    {"eqMidFreq", "EQ Mid Freq", real, {100, 8000}, 1000, 1000, hertz, "eqMidFreqHz", {100, 8000}, storedOnly, 0},
    {"eqMidGain", "EQ Mid Gain", real, {-18, 12}, 0, 0, decibels, "eqMidGainDb", {-18, 12}, storedOnly, 0},
    {"eqMidQ", "EQ Mid Q", real, {0.1f, 10}, 0.8, 0.8f, qualityPosition, "eqMidQ", {0.1f, 10}, storedOnly, 0},
    {"eqHighFreq",
     "EQ High Freq",
     real,
     {1000, 20000},
     7200,
     7200,
     hertz,
     "eqHighFreqHz",
     {1000, 20000},
     storedOnly,
     0},
    {"eqHighGain", "EQ High Gain", real, {-18, 12}, 0, 0, decibels, "eqHighGainDb", {-18, 12}, storedOnly, 0},
    {"eqHighQ", "EQ High Q", real, {0.1f, 10}, 0.7, 0.7f, qualityPosition, "eqHighQ", {0.1f, 10}, storedOnly, 0},
    {"freeze", "Freeze", toggle, {0, 1}, 0, 0, framework, "freeze", {}, heard, 0},
    {"throw", "Throw", toggle, {0, 1}, 0, 0, framework, "throwActive", {}, heard, 0},
    {"outputGain", "Output", real, {-24, 12}, 0, 0, decibels, "outputGainDb", {-24, 12}, heard, 0},
    {"epicEngine", "Epic Engine", real, {0, 1}, 0, 0, percentOneDecimalSigned, "epicEngine", {0, 1}, heard, 0},
    {"epicEngineMode", "Epic Engine Mode", choice, {0, 1}, 0, 0, framework, "epicEngineMode", {0, 1}, storedOnly, 0},
    {"feedbackEngine", "Feedback Engine", toggle, {0, 1}, 0, 0, framework, "feedbackEngineEnabled", {}, heard, 0},
    {"bypass", "Bypass", toggle, {0, 1}, 0, 0, framework, "", {}, heard, 0},
};

// The record's order: how the processor captures and applies it and how presets write it.
const char* const expectedRecordOrder[] = {
    "mix",
    "noteDivision",
    "tempoSync",
    "delayMs",
    "delayType",
    "stereoMode",
    "feedback",
    "lowCutHz",
    "highCutHz",
    "dampingHz",
    "duck",
    "width",
    "diffusion",
    "bloom",
    "epicEngine",
    "epicEngineMode",
    "feedbackEngineEnabled",
    "drive",
    "preDelayMs",
    "repeat",
    "density",
    "smear",
    "tail",
    "eqLowFreqHz",
    "eqLowGainDb",
    "eqLowQ",
    "eqMidFreqHz",
    "eqMidGainDb",
    "eqMidQ",
    "eqHighFreqHz",
    "eqHighGainDb",
    "eqHighQ",
    "freeze",
    "throwActive",
    "outputGainDb",
};

// Turns a RecordField into a byte offset within EngineParameters, so record order can be checked
// against declaration order.
std::ptrdiff_t offsetOf (const RecordField& field)
{
    // One static default record serves every call; only member addresses are read from it, never
    // its values.
    static const EngineParameters record;
    const auto* base = reinterpret_cast<const char*> (&record);
    return std::visit (
        [base] (auto member) -> std::ptrdiff_t
        {
            // A field with no member (the bypass row) gives -1, which is below every real offset
            // and would fail the increasing-offset check if it ever entered recordOrder.
            if constexpr (std::is_same_v<decltype (member), std::monostate>)
                return -1;
            else
                return reinterpret_cast<const char*> (&(record.*member)) - base;
        },
        field);
}
} // namespace

TEST (ParameterTable, RowsHoldEveryParameterInHostOrderWithItsRangesBoundsAndUse)
{
    // Stops at once if the table has more or fewer rows, since the index-by-index comparison below
    // would then pair the wrong rows.
    ASSERT_EQ (parameterTable.size(), std::size (expectedRows));
    const EngineParameters defaults;
    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& row = parameterTable[i];
        const auto& expected = expectedRows[i];
        // Tags each failure with the row's id, since the loop runs over every row.
        SCOPED_TRACE (expected.id);
        EXPECT_EQ (std::string (row.id), expected.id);
        EXPECT_EQ (std::string (row.name), expected.name);
        EXPECT_EQ (row.kind, expected.kind);
        EXPECT_EQ (row.range.low, expected.range.low);
        EXPECT_EQ (row.range.high, expected.range.high);
        // An absent centre reads as 0, the same as a linear row in the expected table.
        EXPECT_EQ (row.centre.value_or (0.0), expected.centre);
        EXPECT_EQ (row.defaultValue, expected.defaultValue);
        EXPECT_EQ (row.text, expected.text);
        EXPECT_EQ (row.use, expected.use);
        // A choice row needs exactly high + 1 labels; for example noteDivision, with range 0 to
        // 17, needs 18. Rows of any other kind must have none.
        EXPECT_EQ (row.choices.size(), row.kind == choice ? (size_t)row.range.high + 1 : 0u);

        // A null attribute is compared as an empty string; such a row has no record field, so the
        // remaining checks are skipped.
        EXPECT_EQ (std::string (row.attribute == nullptr ? "" : row.attribute), expected.attribute);
        if (row.attribute == nullptr)
            continue;
        // Reading the field from a default-built record must give the row's default, tying the
        // record's initialisers to the table.
        EXPECT_EQ (plainValueOf (row.field, defaults), row.defaultValue) << "the record starts at the default";
        // Fixed rows are checked for their forced value; their engine bounds are left unchecked.
        if (isFixedInEngine (row))
        {
            EXPECT_EQ (row.fixedValue, expected.fixedValue);
        }
        else if (row.kind != toggle)
        {
            EXPECT_EQ (row.engineBounds.low, expected.engineBounds.low);
            EXPECT_EQ (row.engineBounds.high, expected.engineBounds.high);
        }
    }
}

TEST (ParameterTable, RecordOrderFollowsTheRecordsFieldsAndThePresetAttributes)
{
    ASSERT_EQ (recordOrder.size(), std::size (expectedRecordOrder));
    // Starting at -1 lets the first field, at offset 0, pass the strictly-greater check.
    std::ptrdiff_t previousOffset = -1;
    for (size_t slot = 0; slot < recordOrder.size(); ++slot)
    {
        // Each slot of recordOrder is an index into parameterTable, not a position in host order.
        const auto& row = parameterTable[recordOrder[slot]];
        EXPECT_EQ (std::string (row.attribute), expectedRecordOrder[slot]);
        const auto offset = offsetOf (row.field);
        // Strictly greater, so two slots naming the same field also fail.
        EXPECT_GT (offset, previousOffset) << row.attribute << " is declared out of order in the record";
        previousOffset = offset;
    }
}
