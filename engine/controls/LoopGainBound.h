#pragma once

#include "engine/controls/Voicing.h"
#include "engine/lanes/StereoLanes.h"

namespace veltrane::engine
{
// The most the feedback path can raise a signal's level on one pass round the loop besides the
// loop gain itself: the bloom network's and the density taps' returns at the frequencies where
// their delays line up, and the stereo-mode matrix on the lines' writes. Each factor is a bound
// on the small-signal gain of a stereo pair (its Euclidean norm), so at least 1 for the matrix.
double largestReturnGain (const Voicing& voicing, StereoLanes lineOwn, StereoLanes lineOther) noexcept;

// The loop gain with the returns counted: unchanged while `loopGain` times the largest return
// gain stays at or below the ceiling that lets every sound die away, else lowered to it. Freeze
// and throw, held by the player, give the loop gain back as they engage.
double loopGainWithinCeiling (double loopGain, double largestReturn, double freezeAmount, double throwAmount) noexcept;
} // namespace veltrane::engine
