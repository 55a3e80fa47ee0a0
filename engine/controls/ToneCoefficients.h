#pragma once

namespace veltrane::engine
{
// Coefficients of the feedback path's one-pole filters for a sample rate sr. An unusable
// sample rate (zero, negative, not finite) gives the neutral fallbacks.

// High-pass pole for the low cut, limited to 10 Hz..0.4 sr.
double lowCutCoefficient (double lowCutHz, double sr) noexcept;

// One-pole low-pass coefficient of the high cut. The block form first keeps the corner at
// least 100 Hz above the (limited) low cut; prepare passes the high cut as it is.
double highCutCoefficient (double highCutHz, double lowCutHz, double sr) noexcept;
double highCutCoefficientAtPrepare (double highCutHz, double sr) noexcept;

// Low-pass coefficient that the diffusion, bloom and tap blocks smooth with.
double dampingCoefficient (double dampingHz, double sr) noexcept;

// The low cut limited to 10 Hz..0.4 sr, as both forms see it.
double limitedLowCut (double lowCutHz, double sr) noexcept;
} // namespace veltrane::engine
