#pragma once

#include "engine/controls/ParameterTable.h"

#include <array>
#include <cstdint>
#include <optional>

namespace veltrane
{
// How the host automates a parameter, as hosts tell it.
enum class HostAutomation : uint32_t
{
    none,
    present, // the host has automation for it but is not playing it
    playing,
    recording,
    overriding, // the user is moving it against automation that would play
};

// What a host tells the plug-in about each parameter so the editor can show it on the control:
// the colour of a hardware control mapped to it, and the state of its automation. Hosts set
// these on the main thread; the editor reads them there. Never saved.
struct HostIndication
{
    bool mapped = false;
    std::optional<uint32_t> mappingColour; // ARGB
    HostAutomation automation = HostAutomation::none;
    std::optional<uint32_t> automationColour; // ARGB

    bool operator== (const HostIndication&) const = default;
};

using HostIndications = std::array<HostIndication, engine::parameterCount>;
} // namespace veltrane
