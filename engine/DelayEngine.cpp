#include "engine/DelayEngine.h"

void DelayEngine::setParameters (const EngineParameters& values) noexcept { stored = values; }

void DelayEngine::prepare (double, int, int) { reset(); }

void DelayEngine::reset() noexcept {}

void DelayEngine::process (juce::AudioBuffer<float>&) noexcept {}

void DelayEngine::process (juce::AudioBuffer<double>&) noexcept {}
