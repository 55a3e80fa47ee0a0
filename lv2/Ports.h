#pragma once

#include "engine/controls/ParameterTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The LV2 plug-in's ports, in index order: the stereo audio input, the stereo audio output,
// then one control input per setting the engine hears, in the parameter table's order, then an
// atom input on which the host tells its transport (tempo and position). The
// bundle's description (lv2/BundleWriter.cpp) and the plug-in read this one list, so the
// two cannot disagree. Settings the engine never hears have no port; they travel in the state.
namespace veltrane::lv2
{
inline constexpr const char* pluginUri = "https://orrinwood.example/plugins/veltrane";
inline constexpr const char* uiUri = "https://orrinwood.example/plugins/veltrane:UI";
// The state's one property: the processor's saved state, base64 in an atom:String. 0.9.0
// saved its state under the same key in the same form, so its sessions load unchanged.
inline constexpr const char* stateKey = "https://orrinwood.example/plugins/veltrane:StateString";

inline constexpr uint32_t audioChannels = 2;
inline constexpr uint32_t firstAudioInput = 0;
inline constexpr uint32_t firstAudioOutput = firstAudioInput + audioChannels;
inline constexpr uint32_t firstControlPort = firstAudioOutput + audioChannels;

inline constexpr bool hasPort (const engine::ParameterRow& row) noexcept { return row.use == engine::EngineUse::heard; }

inline constexpr std::size_t controlPortCount = []
{
    std::size_t count = 0;
    for (const auto& row : engine::parameterTable)
        count += hasPort (row) ? 1 : 0;
    return count;
}();

// The parameter table index behind each control port.
inline constexpr std::array<std::size_t, controlPortCount> controlPortRows = []
{
    std::array<std::size_t, controlPortCount> rows{};
    std::size_t port = 0;
    for (std::size_t index = 0; index < engine::parameterCount; ++index)
        if (hasPort (engine::parameterTable[index]))
            rows[port++] = index;
    return rows;
}();

inline constexpr uint32_t transportPort = firstControlPort + (uint32_t)controlPortCount;
inline constexpr uint32_t portCount = transportPort + 1;

// Bypass is the host's "enabled" switch: the port holds 1 while the effect is on, the
// parameter 1 while it is bypassed.
inline constexpr bool isEnabledPort (const engine::ParameterRow& row) noexcept
{
    return std::string_view (row.id) == "bypass";
}

inline constexpr const char* portSymbol (const engine::ParameterRow& row) noexcept
{
    return isEnabledPort (row) ? "enabled" : row.id;
}

inline constexpr float portValueOf (const engine::ParameterRow& row, float plain) noexcept
{
    return isEnabledPort (row) ? 1.0f - plain : plain;
}

inline constexpr float plainValueOfPort (const engine::ParameterRow& row, float port) noexcept
{
    return isEnabledPort (row) ? (port >= 0.5f ? 0.0f : 1.0f) : port;
}
} // namespace veltrane::lv2
