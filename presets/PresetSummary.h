#pragma once

#include "engine/controls/EngineParameters.h"

#include <juce_core/juce_core.h>

// The descriptive header of a preset document: written for people and other tools, never read back.
namespace veltrane
{
// "low", "medium", "high" or "edge".
juce::String feedbackRiskOf (float feedback);

// How much of the epic tail a preset brings in, 0..1.
float epicAmountOf (const veltrane::engine::EngineParameters& p);

// Seven lines joined by a line feed, no line feed after the last.
juce::String analysisText (const veltrane::engine::EngineParameters& p);
} // namespace veltrane
