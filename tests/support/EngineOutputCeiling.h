#pragma once

#include "engine/lanes/EngineHelpers.h"

namespace veltrane::test
{
// The largest magnitude the engine lets out: its output clamp, asked for its answer to a
// sample far beyond it. Anything louder came from somewhere past the engine's last guard.
inline const float engineOutputCeiling = (float)veltrane::engine::clampSafe (1.0e300);
} // namespace veltrane::test
