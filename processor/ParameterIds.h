#pragma once

#include <array>
#include <string_view>

// The 36 parameter ids, in the order in which the layout adds them and hosts list them.
namespace veltrane::param
{
inline constexpr const char* mix = "mix";
inline constexpr const char* noteDivision = "noteDivision";
inline constexpr const char* tempoSync = "tempoSync";
inline constexpr const char* delayMs = "delayMs";
inline constexpr const char* delayType = "delayType";
inline constexpr const char* stereoMode = "stereoMode";
inline constexpr const char* feedback = "feedback";
inline constexpr const char* lowCut = "lowCut";
inline constexpr const char* highCut = "highCut";
inline constexpr const char* damping = "damping";
inline constexpr const char* duck = "duck";
inline constexpr const char* width = "width";
inline constexpr const char* diffusion = "diffusion";
inline constexpr const char* bloom = "bloom";
inline constexpr const char* drive = "drive";
inline constexpr const char* preDelayMs = "preDelayMs";
inline constexpr const char* repeat = "repeat";
inline constexpr const char* density = "density";
inline constexpr const char* smear = "smear";
inline constexpr const char* tail = "tail";
inline constexpr const char* eqLowFreq = "eqLowFreq";
inline constexpr const char* eqLowGain = "eqLowGain";
inline constexpr const char* eqLowQ = "eqLowQ";
inline constexpr const char* eqMidFreq = "eqMidFreq";
inline constexpr const char* eqMidGain = "eqMidGain";
inline constexpr const char* eqMidQ = "eqMidQ";
inline constexpr const char* eqHighFreq = "eqHighFreq";
inline constexpr const char* eqHighGain = "eqHighGain";
inline constexpr const char* eqHighQ = "eqHighQ";
inline constexpr const char* freeze = "freeze";
inline constexpr const char* throwId = "throw";
inline constexpr const char* outputGain = "outputGain";
inline constexpr const char* epicEngine = "epicEngine";
inline constexpr const char* epicEngineMode = "epicEngineMode";
inline constexpr const char* feedbackEngine = "feedbackEngine";
inline constexpr const char* bypass = "bypass";

inline constexpr std::array<const char*, 36> allIds = {
    mix, noteDivision, tempoSync, delayMs, delayType, stereoMode, feedback, lowCut, highCut,
    damping, duck, width, diffusion, bloom, drive, preDelayMs, repeat, density, smear, tail,
    eqLowFreq, eqLowGain, eqLowQ, eqMidFreq, eqMidGain, eqMidQ, eqHighFreq, eqHighGain, eqHighQ,
    freeze, throwId, outputGain, epicEngine, epicEngineMode, feedbackEngine, bypass
};
} // namespace veltrane::param
