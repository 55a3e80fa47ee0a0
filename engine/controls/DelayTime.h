#pragma once

#include "engine/controls/EngineParameters.h"

namespace veltrane::engine
{
// The longest delay the main lines hold, free or synced.
inline constexpr double longestDelaySeconds = 8.0;

// Length of note division `index` in quarter-note beats; indices outside 0..17 read the
// nearest end of the table.
double noteDivisionBeats (int index) noexcept;

// The delay time of the stored settings in samples, at least 1 and never more than 8 s or
// lineLength - 3 (or 1 for a tiny line). Follows the host tempo when tempo sync is on.
double delayLengthSamples (const EngineParameters& stored, double sampleRate, int lineLength) noexcept;
} // namespace veltrane::engine
