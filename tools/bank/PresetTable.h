#pragma once

#include "RenderOptions.h"

#include "presets/PresetRecord.h"

#include <variant>

namespace veltrane
{
class VeltraneAudioProcessor;
} // namespace veltrane

namespace veltrane::bank
{
// A measurable property a preset promises, checked by rendering it (tests/tools/EssentialsTest.cpp).
// The written forms, with N a number and ID a parameter id:
//   centred correlation at most N | centred correlation at least N
//       left/right correlation of the repeats of a centred hit
//   alternation at least N dB
//       how far the first two repeats of a centred hit step apart: the first's left level over its
//       right and the second's right over its left, the smaller
//   repeat K at least N dB darker above 5 kHz
//       how much repeat K of a noise burst loses above 5 kHz against below, beyond the burst's own balance
//   below -60 dBFS within N s
//       time from the end of the test signal until the output stays below -60 dBFS
//   setting ID to VALUE changes the output by N dB or more
//       level of the difference against the preset's own output: the control is audible
struct Promise
{
    enum class Kind
    {
        correlationAtMost,
        correlationAtLeast,
        alternationAtLeast,
        repeatDarkerBy,
        quietWithin,
        controlAudible
    };
    Kind kind = Kind::correlationAtMost;
    double bound = 0.0;
    int repeat = 1;                  // for repeatDarkerBy: which repeat
    render::ParameterSetting change; // for controlAudible: the control and the value it is set to
    juce::String written;
};

// Reads a promise as written in the table; an error says which forms are accepted.
std::variant<Promise, juce::String> readPromise (const juce::String& text);

// One preset of a preset table: a name, what it is for, and the parameters it changes from
// "Factory Init", as written.
struct TablePreset
{
    juce::String name;
    juce::String intent;
    bool sustains = false; // meant to ring on for longer than 8 seconds
    std::vector<render::ParameterSetting> settings;
    std::vector<Promise> promises;
};

struct PresetTable
{
    juce::String bankName;
    std::vector<TablePreset> presets;
};

// Reads the text format of presets/essentials/Essentials.txt. Errors name the line.
std::variant<PresetTable, juce::String> readPresetTable (const juce::String& text);

// The record of a table preset: "Factory Init" with the preset's settings applied through the
// processor's parameters, as the preset bar would capture it.
std::variant<PresetRecord, juce::String> buildRecord (const TablePreset& preset, VeltraneAudioProcessor& processor);
} // namespace veltrane::bank
