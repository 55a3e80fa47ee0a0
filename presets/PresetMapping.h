#pragma once

#include "engine/controls/EngineParameters.h"
#include "engine/controls/ParameterTable.h"

#include <array>
#include <cstdint>
#include <variant>

namespace veltrane
{
// One row per stored setting: the field, which is also the attribute name inside a preset's
// Parameters element, and the parameter id it is applied to. Rows are in the order in which
// presets write them and the processor applies them.
struct PresetField
{
    using Member = std::variant<float engine::EngineParameters::*, int32_t engine::EngineParameters::*,
                                bool engine::EngineParameters::*>;
    const char* attribute;
    const char* parameterId;
    Member member;
};

// The parameter table's record fields, in record order.
inline constexpr std::array<PresetField, engine::recordFieldCount> presetFields = []
{
    std::array<PresetField, engine::recordFieldCount> fields{};
    for (std::size_t slot = 0; slot < fields.size(); ++slot)
    {
        const auto& row = engine::parameterTable[engine::recordOrder[slot]];
        const auto member = std::visit (
            [] (auto field) -> PresetField::Member
            {
                if constexpr (std::is_same_v<decltype (field), std::monostate>)
                    throw "every record slot names a field";
                else
                    return field;
            },
            row.field);
        fields[slot] = {row.attribute, row.id, member};
    }
    return fields;
}();
} // namespace veltrane
