#pragma once

namespace veltrane::engine
{
// The engine's per-sample constants and one-pole coefficients were tuned at 48 kHz; at any other
// rate these give the coefficient whose filter sounds as the 48 kHz one does. At 48 kHz itself
// (and for an unusable rate) they return their argument unchanged.
inline constexpr double referenceSampleRate = 48000.0;

// A one-pole low-pass y += a (x - y): the coefficient whose response matches, at the 48 kHz
// filter's -3 dB corner (or, where it has none or the rate cannot hold it, at the highest
// frequency both rates hold), the response of `atReference` at 48 kHz.
double lowPassAtRate (double atReference, double sampleRate) noexcept;

// The low cut's high-pass, h = (x + hPrev - xPrev) R: the pole R whose -3 dB corner is that of
// `poleAtReference` at 48 kHz.
double highPassPoleAtRate (double poleAtReference, double sampleRate) noexcept;

// How many samples at this rate last as long as one sample at 48 kHz.
inline double samplesPerReferenceSample (double sampleRate) noexcept
{
    return sampleRate > 0.0 ? sampleRate / referenceSampleRate : 1.0;
}
} // namespace veltrane::engine
