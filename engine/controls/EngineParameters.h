#pragma once

#include <cstdint>

namespace veltrane::engine
{
// Every user setting of the delay, in plain units. Captured from the parameter tree
// once per block, stored as the settings of a preset, and written back when a preset
// or the built-in program is applied. The field order is the order in which the
// processor reads and writes them; the field names are the preset attribute names.
struct EngineParameters
{
    float mix = 0.4f;
    int32_t noteDivision = 8; // index into the note-division table ("1/8D")
    bool tempoSync = true;
    float delayMs = 375.0f;
    int32_t delayType = 0;  // 0 Ceruvan Sync, 1 Razo Zuvo, 2 Diffusion Cloud, 3 Gravity Bloom
    int32_t stereoMode = 0; // 0 Straight, 1 Cross, 2 Ping
    float feedback = 0.6f;  // carried for presets; the engine always works with 0.6
    float lowCutHz = 20.0f;
    float highCutHz = 20000.0f;
    float dampingHz = 20000.0f;
    float duck = 0.0f;
    float width = 1.5f;
    float diffusion = 0.5f;
    float bloom = 0.0f;
    float epicEngine = 0.0f;
    int32_t epicEngineMode = 0; // 0 Epic, 1 Ultimate; stored, never heard
    bool feedbackEngineEnabled = false;
    float drive = 0.0f;
    float preDelayMs = 0.0f; // carried for presets; the engine has no pre-delay
    int32_t repeat = 8;
    float density = 0.0f;
    float smear = 0.0f;
    float tail = 0.5f;
    // The equaliser settings travel with presets and the host but are not applied.
    float eqLowFreqHz = 180.0f;
    float eqLowGainDb = 0.0f;
    float eqLowQ = 0.7f;
    float eqMidFreqHz = 1000.0f;
    float eqMidGainDb = 0.0f;
    float eqMidQ = 0.8f;
    float eqHighFreqHz = 7200.0f;
    float eqHighGainDb = 0.0f;
    float eqHighQ = 0.7f;
    bool freeze = false;
    bool throwActive = false;
    float outputGainDb = 0.0f;
    double hostBpm = 120.0; // from the host's play head when it reports a tempo

    bool operator== (const EngineParameters&) const = default;
};
} // namespace veltrane::engine
