#include "presets/PresetDocument.h"

#include "presets/PresetLookups.h"
#include "presets/PresetMapping.h"
#include "presets/PresetSummary.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace veltrane
{
namespace
{
const juce::Identifier presetType ("VeltranePreset");
const juce::Identifier olderPresetType ("Preset");
const juce::Identifier parametersType ("Parameters");
constexpr int defaultHeaderDelayType = 2; // Diffusion Cloud, for documents older than the header field
constexpr float defaultMotion = 0.65f;

// Reals are stored as the single-precision value widened to double, in the shortest decimal that
// reads back as exactly that double (the framework's own conversion can miss it by one step).
juce::var real (float value)
{
    const double widened = std::isfinite (value) ? (double)value : 0.0;
    char digits[32] = {};
    const auto end = std::to_chars (digits, digits + sizeof (digits) - 1, widened).ptr;
    return juce::String (digits, (size_t)(end - digits));
}

// Numbers in text are read with the C++ library's correctly rounded conversion: the framework's
// own reader can miss the nearest double by a step (on Windows it uses a parser of its own).
// What that conversion does not take (leading blanks or '+', out-of-range exponents, text that
// is no number) is left to the framework, which reads a leading number or 0.
double toNumber (const juce::var& value)
{
    if (!value.isString())
        return (double)value;
    const auto text = value.toString().toStdString();
    double number = 0.0;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), number);
    return error == std::errc() ? number : (double)value;
}

// Text that is not a number reads as 0; so do infinities and NaN, which no parameter can hold.
float toReal (const juce::var& value)
{
    const auto asFloat = (float)toNumber (value);
    return std::isfinite (asFloat) ? asFloat : 0.0f;
}

int32_t toInteger (const juce::var& value)
{
    if (value.isString())
        return (int)value; // the framework's text parser wraps instead of overflowing
    const double number = value;
    if (!std::isfinite (number))
        return 0;
    return (int32_t)juce::jlimit ((double)std::numeric_limits<int32_t>::min(),
                                  (double)std::numeric_limits<int32_t>::max(), number);
}

// The older documents stored a 0..1 "motion" amount instead of the repeat count.
int32_t repeatFromMotion (const juce::var& motion)
{
    const float repeat = toReal (motion) * 20.0f + 4.0f;
    const double limited = juce::jlimit (-1.0e9, 1.0e9, (double)repeat);
    return (int32_t)std::nearbyint (limited);
}

juce::String orDefault (const juce::String& text, const char* fallback) { return text.isEmpty() ? fallback : text; }
} // namespace

juce::ValueTree buildParametersTree (const veltrane::engine::EngineParameters& p)
{
    juce::ValueTree tree (parametersType);
    for (const auto& field : presetFields)
    {
        const juce::var value = std::visit (
            [&p] (auto member) -> juce::var
            {
                using Value = std::decay_t<decltype (p.*member)>;
                if constexpr (std::is_same_v<Value, float>)
                    return real (p.*member);
                else
                    return p.*member;
            },
            field.member);
        tree.setProperty (field.attribute, value, nullptr);
    }
    return tree;
}

juce::ValueTree buildPresetTree (const PresetRecord& record, const juce::String& bankName)
{
    const auto& p = record.params;
    juce::ValueTree tree (presetType);
    tree.setProperty ("format", "VLTP", nullptr)
        .setProperty ("formatVersion", 4, nullptr)
        .setProperty ("plugin", "Veltrane", nullptr)
        .setProperty ("name", orDefault (record.name, "User Preset"), nullptr)
        .setProperty ("bank", orDefault (bankName, "User"), nullptr)
        .setProperty ("delayType", p.delayType, nullptr)
        .setProperty ("delayTypeName", delayTypeName (p.delayType), nullptr)
        .setProperty ("noteDivision", noteDivisionName (p.noteDivision), nullptr)
        .setProperty ("timeMode", p.tempoSync ? "Sync" : "Milliseconds", nullptr)
        .setProperty ("delayMs", real (p.delayMs), nullptr)
        .setProperty ("feedbackRisk", feedbackRiskOf (p.feedback), nullptr)
        .setProperty ("epicAmount", real (epicAmountOf (p)), nullptr)
        .setProperty ("analysis", analysisText (p), nullptr);
    tree.appendChild (buildParametersTree (p), nullptr);
    return tree;
}

veltrane::engine::EngineParameters readParametersTree (const juce::ValueTree& parameters)
{
    veltrane::engine::EngineParameters p;
    for (const auto& field : presetFields)
    {
        const auto* value = parameters.getPropertyPointer (field.attribute);
        if (value == nullptr)
            continue;
        std::visit (
            [&p, value] (auto member)
            {
                using Value = std::decay_t<decltype (p.*member)>;
                if constexpr (std::is_same_v<Value, float>)
                    p.*member = toReal (*value);
                else if constexpr (std::is_same_v<Value, bool>)
                    p.*member = (bool)*value;
                else
                    p.*member = toInteger (*value);
            },
            field.member);
    }
    if (!parameters.hasProperty ("repeat"))
        p.repeat = repeatFromMotion (parameters.getProperty ("motion", defaultMotion));
    return p;
}

bool readPresetTree (const juce::ValueTree& tree, PresetRecord& record)
{
    if (!tree.isValid() || !(tree.hasType (presetType) || tree.hasType (olderPresetType)))
        return false;
    const auto parameters = tree.getChildWithName (parametersType);
    if (!parameters.isValid())
        return false;

    // The header's delay type wins over the one inside Parameters.
    const int32_t delayType =
        juce::jlimit (0, 3, (int)toInteger (tree.getProperty ("delayType", defaultHeaderDelayType)));
    record.name = tree.getProperty ("name", "User Preset").toString();
    record.params = readParametersTree (parameters);
    record.params.delayType = delayType;
    record.delayType = delayType;
    return true;
}
} // namespace veltrane
