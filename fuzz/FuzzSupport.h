#pragma once

#include "engine/controls/EngineParameters.h"
#include "processor/VeltraneAudioProcessor.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace veltrane::fuzzing
{
// One processor for the whole run, prepared at 48 kHz: building the parameter tree for
// every input would drown the code under test in set-up cost.
VeltraneAudioProcessor& preparedProcessor();

// Processes a block of a sine through it and checks that every sample comes out finite.
void processAndCheckFinite (VeltraneAudioProcessor& processor);

// The document reader takes a file: the input is written to this process's scratch file
// and read back from there, as the plug-in reads a preset or bank the user picked.
juce::ValueTree loadTreeFromBytes (const uint8_t* data, size_t size);

// Applies settings read from a document to a prepared processor, as a preset load does,
// and checks that every parameter then holds a finite value within its range and that a
// block of audio comes out finite.
void applyAndCheck (const veltrane::engine::EngineParameters& settings);
} // namespace veltrane::fuzzing
