#pragma once

#include "engine/controls/EngineParameters.h"

namespace veltrane::engine
{
// Turns a record from the host or a preset into one the engine can trust: a non-finite
// float keeps the previously stored value, everything is clamped to its range, the high
// cut keeps 100 Hz above the low cut, and the settings the engine does not honour are
// forced (feedback 0.6, no pre-delay).
EngineParameters sanitiseParameters (const EngineParameters& incoming, const EngineParameters& stored) noexcept;
} // namespace veltrane::engine
