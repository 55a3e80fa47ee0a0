/*
 * Turns a text preset table into presets and then into records a processor can capture.
 * readPresetTable reads KEY: VALUE lines into presets and passes every "promise:" value to
 * readPromise, which matches it against a fixed set of sentence forms through matchForm.
 * buildRecord takes one parsed preset and a processor, resets the processor to factory program 0,
 * applies each setting through the parameter's own text parser, checks the parameters and value
 * texts named in control-audible promises, and captures the engine parameters. Every failure comes
 * back as a message string in the variant, and the first failure ends the call.
 */
#include "PresetTable.h"

#include "ParameterValueText.h"

#include "processor/VeltraneAudioProcessor.h"

namespace veltrane::bank
{
namespace
{
// Matches `text` word by word against `form`, where "N" stands for a number, "ID" for a
// parameter id and "VALUE" for one word of value text. Returns the words that stood for them.
std::optional<juce::StringArray> matchForm (const juce::String& text, const juce::String& form)
{
    const auto words = juce::StringArray::fromTokens (text, " ", "");
    const auto pattern = juce::StringArray::fromTokens (form, " ", "");
    // Word counts must match first, so "centred correlation at most 0.3" can fit its form with
    // five words, while "at most 0.3" fits none.
    if (words.size() != pattern.size())
        return std::nullopt;
    juce::StringArray slots;
    for (int i = 0; i < words.size(); ++i)
    {
        // An N word must parse as a strict number or the whole form fails. ID and VALUE accept any
        // word.
        if (pattern[i] == "N" && !render::parseStrictNumber (words[i]))
            return std::nullopt;
        // Slots are kept in order of appearance. For "repeat 3 at least 6 dB darker above 5 kHz"
        // the slots are "3" and "6", while "5" and "kHz" are literal words that must match
        // exactly.
        if (pattern[i] == "N" || pattern[i] == "ID" || pattern[i] == "VALUE")
            slots.add (words[i]);
        else if (words[i] != pattern[i])
            return std::nullopt;
    }
    return slots;
}
} // namespace

std::variant<Promise, juce::String> readPromise (const juce::String& text)
{
    using Kind = Promise::Kind;
    // The forms differ in their first words or in their fourth, so at most one can match. The
    // order matters only for the list in the error message.
    static const std::pair<Kind, const char*> forms[] = {
        {Kind::correlationAtMost, "centred correlation at most N"},
        {Kind::correlationAtLeast, "centred correlation at least N"},
        {Kind::alternationAtLeast, "alternation at least N dB"},
        {Kind::repeatDarkerBy, "repeat N at least N dB darker above 5 kHz"},
        {Kind::quietWithin, "below -60 dBFS within N s"},
        {Kind::controlAudible, "setting ID to VALUE changes the output by N dB or more"},
    };
    juce::StringArray accepted;
    for (const auto& [kind, form] : forms)
    {
        accepted.add (form);
        if (const auto slots = matchForm (text, form))
        {
            Promise promise;
            promise.kind = kind;
            promise.written = text;
            // In every form the final slot is an N, so the bound is always the last number. It
            // cannot fail to parse because matchForm already checked it.
            promise.bound = *render::parseStrictNumber (slots->strings.getLast());
            if (kind == Kind::controlAudible)
                promise.change = {(*slots)[0], (*slots)[1]};
            if (kind == Kind::repeatDarkerBy)
            {
                promise.repeat = (*slots)[0].getIntValue();
                // The string round trip rejects forms getIntValue would pass: "2.5" reads as 2 and
                // "03" as 3, but neither equals its integer's text.
                if (promise.repeat < 1 || promise.repeat > 8 || (*slots)[0] != juce::String (promise.repeat))
                    return "the repeat in '" + text + "' is not one of 1 to 8";
            }
            return promise;
        }
    }
    // Reached only when no form fits. The message lists all six forms, joined by "; ".
    return "unknown promise '" + text + "'; the forms are: " + accepted.joinIntoString ("; ");
}

std::variant<PresetTable, juce::String> readPresetTable (const juce::String& text)
{
    PresetTable table;
    const auto lines = juce::StringArray::fromLines (text);
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].trim();
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;
        // Line numbers count from 1 and include blank lines and lines starting with '#'.
        const auto where = "line " + juce::String (i + 1) + ": ";
        if (!line.contains (":"))
            return where + "expected KEY: VALUE";
        // Only the first colon splits the line, so "intent: a: b" gives the key "intent" and the
        // value "a: b".
        const auto key = line.upToFirstOccurrenceOf (":", false, false).trim();
        const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();

        // "bank" and "preset" are accepted anywhere, but any other key needs a preset before it. A
        // new preset starts with only its name and with sustains false.
        if (key == "bank")
            table.bankName = value;
        else if (key == "preset")
            table.presets.push_back ({value, {}, false, {}, {}});
        else if (table.presets.empty())
            return where + "'" + key + "' before the first 'preset:'";
        else if (key == "intent")
            table.presets.back().intent = value;
        else if (key == "sustains")
            table.presets.back().sustains = value == "yes";
        else if (key == "promise")
        {
            auto promise = readPromise (value);
            if (auto* error = std::get_if<juce::String> (&promise))
                return where + *error;
            table.presets.back().promises.push_back (std::get<Promise> (promise));
        }
        else
            table.presets.back().settings.push_back ({key, value});
    }
    // Names and intents are checked only after the whole text is read. A blank "preset:" line
    // gives an empty name, so the message can show ''.
    for (const auto& preset : table.presets)
        if (preset.name.isEmpty() || preset.intent.isEmpty())
            return "every preset needs a name and an intent ('" + preset.name + "' has none)";
    return table;
}

std::variant<PresetRecord, juce::String> buildRecord (const TablePreset& preset, VeltraneAudioProcessor& processor)
{
    // Starting from factory program 0 means parameters the preset leaves out take that program's
    // values, not whatever the processor held before. Settings apply in table order, so a repeated
    // id keeps its last value.
    processor.loadFactoryProgram (0);
    for (const auto& setting : preset.settings)
    {
        auto* parameter = processor.parameters.getParameter (setting.id);
        if (parameter == nullptr)
            return preset.name + ": unknown parameter '" + setting.id + "'";
        const auto value = render::plainValueFromText (*parameter, setting.text);
        if (auto* error = std::get_if<render::ValueTextError> (&value))
            return preset.name + ": " + error->message;
        processor.setParameterValue (setting.id, std::get<float> (value));
    }
    // These promise values are only checked, never applied, so the captured state holds just what
    // the settings set.
    for (const auto& promise : preset.promises)
        if (promise.kind == Promise::Kind::controlAudible)
        {
            auto* parameter = processor.parameters.getParameter (promise.change.id);
            if (parameter == nullptr)
                return preset.name + ": unknown parameter '" + promise.change.id + "' in promise '" + promise.written +
                       "'";
            const auto value = render::plainValueFromText (*parameter, promise.change.text);
            if (auto* error = std::get_if<render::ValueTextError> (&value))
                return preset.name + ": " + error->message;
        }
    PresetRecord record;
    record.name = preset.name;
    record.params = processor.captureEngineParameters();
    // delayType is copied out of the captured parameters so the record carries it in its own field
    // as well.
    record.delayType = record.params.delayType;
    return record;
}
} // namespace veltrane::bank
