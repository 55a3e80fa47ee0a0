#pragma once

#include "engine/controls/ParameterTable.h"

#include <array>
#include <string_view>

// Parameter ids as the rest of the plug-in names them. The ids themselves live in the
// parameter table.
namespace veltrane::param
{
// The id of a parameter, checked while compiling: a misspelt id does not build.
consteval const char* id (std::string_view parameterId)
{
    return engine::parameterTable[engine::parameterIndex (parameterId)].id;
}

// Every id, in the order in which the layout adds them and hosts list them.
inline constexpr std::array<const char*, engine::parameterCount> allIds = []
{
    std::array<const char*, engine::parameterCount> ids{};
    for (std::size_t index = 0; index < ids.size(); ++index)
        ids[index] = engine::parameterTable[index].id;
    return ids;
}();
} // namespace veltrane::param
