#include "PresetTable.h"

#include "ParameterValueText.h"

#include "processor/VeltraneAudioProcessor.h"

namespace veltrane::bank
{
std::variant<PresetTable, juce::String> readPresetTable (const juce::String& text)
{
    PresetTable table;
    const auto lines = juce::StringArray::fromLines (text);
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].trim();
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;
        const auto where = "line " + juce::String (i + 1) + ": ";
        if (!line.contains (":"))
            return where + "expected KEY: VALUE";
        const auto key = line.upToFirstOccurrenceOf (":", false, false).trim();
        const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();

        if (key == "bank")
            table.bankName = value;
        else if (key == "preset")
            table.presets.push_back ({value, {}, false, {}});
        else if (table.presets.empty())
            return where + "'" + key + "' before the first 'preset:'";
        else if (key == "intent")
            table.presets.back().intent = value;
        else if (key == "sustains")
            table.presets.back().sustains = value == "yes";
        else
            table.presets.back().settings.push_back ({key, value});
    }
    for (const auto& preset : table.presets)
        if (preset.name.isEmpty() || preset.intent.isEmpty())
            return "every preset needs a name and an intent ('" + preset.name + "' has none)";
    return table;
}

std::variant<PresetRecord, juce::String> buildRecord (const TablePreset& preset, VeltraneAudioProcessor& processor)
{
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
    PresetRecord record;
    record.name = preset.name;
    record.params = processor.captureEngineParameters();
    record.delayType = record.params.delayType;
    return record;
}
} // namespace veltrane::bank
