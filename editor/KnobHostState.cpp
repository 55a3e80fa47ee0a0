/*
 * Carries each knob's host state from the processor to the knob's drawing through the knob's
 * component properties, using the four identifiers below as the only link. On each timer tick,
 * refreshKnobHostStates looks up the knob's parameter by id, turns the modulation offset, mapping
 * and automation indication into property values, and removes a property whose state is absent. It
 * repaints only the knobs whose properties changed. drawKnobHostState reads the same properties
 * while the knob paints, so it draws only what the last refresh stored.
 */
#include "editor/KnobHostState.h"

#include "editor/CeruvanLookAndFeel.h"
#include "editor/Palette.h"
#include "processor/PlainFloatParameter.h"
#include "processor/VeltraneAudioProcessor.h"

#include <cmath>
#include <cstring>

namespace veltrane
{
namespace
{
// The knob's component properties that carry its host state from the timer to the drawing.
const juce::Identifier modulatedPosition ("hostModulatedPosition"); // 0..1 along the knob; absent: none
const juce::Identifier mappingColour ("hostMappingColour");         // ARGB; absent: not mapped
const juce::Identifier automationColour ("hostAutomationColour");   // ARGB; absent: no automation
const juce::Identifier automationPlays ("hostAutomationPlays");     // true unless only present

// Colours for hosts that name none: a mapped control in the editor's accent, automation in
// the colours peers use (green plays, red records, amber overrides).
constexpr juce::uint32 defaultMappingColour = 0xFF97D6FF;
// Only playing, recording and overriding get a colour of their own; present and none fall out of
// the switch to the shared fallback returned below.
juce::uint32 defaultAutomationColour (HostAutomation state)
{
    switch (state)
    {
    case HostAutomation::playing:
        return 0xFF3DDC84;
    case HostAutomation::recording:
        return 0xFFFF4D4D;
    case HostAutomation::overriding:
        return 0xFFFFB020;
    case HostAutomation::present:
    case HostAutomation::none:
        break;
    }
    return 0xFF789AAA;
}

// Linear strcmp search through the engine's parameter table; the returned index addresses both
// hostIndications and getModulation, and -1 for an unknown id makes the caller skip that knob.
int tableIndexOf (const char* id)
{
    for (size_t i = 0; i < engine::parameterCount; ++i)
        if (std::strcmp (engine::parameterTable[i].id, id) == 0)
            return (int)i;
    return -1;
}

// A void value removes the property and anything else sets it; the result is true only when the
// set actually changed, so storing the same value twice reports no change and causes no repaint.
bool store (juce::NamedValueSet& properties, const juce::Identifier& name, const juce::var& value)
{
    if (value.isVoid())
        return properties.remove (name);
    return properties.set (name, value);
}

// Adds the offset to the parameter's plain value, clamps it to the range and converts it to 0..1.
// For example, range 0..10, plain value 8 and offset +5 give 13, clamped to 10, so the position is
// 1.0. A zero offset gives void, which removes the ring.
juce::var modulatedPositionOf (const juce::RangedAudioParameter& parameter, float offset)
{
    if (offset == 0.0f)
        return {};
    const auto& range = parameter.getNormalisableRange();
    return parameter.convertTo0to1 (juce::jlimit (range.start, range.end, plainValueOf (parameter) + offset));
}
} // namespace

void refreshKnobHostStates (const std::vector<std::pair<ParameterSlider*, const char*>>& knobs,
                            const VeltraneAudioProcessor& processor)
{
    for (const auto& [knob, id] : knobs)
    {
        const int index = tableIndexOf (id);
        auto* parameter = processor.parameters.getParameter (id);
        // A knob whose id is missing from either lookup keeps whatever properties it already had.
        if (index < 0 || parameter == nullptr)
            continue;
        const auto& indication = processor.hostIndications[(size_t)index];
        auto& properties = knob->getProperties();
        bool changed = store (properties, modulatedPosition,
                              modulatedPositionOf (*parameter, processor.getModulation ((size_t)index)));
        // Each store is chained with |= rather than ||, so every property is still written after
        // an earlier one reports a change.
        changed |=
            store (properties, mappingColour,
                   indication.mapped ? juce::var ((juce::int64)indication.mappingColour.value_or (defaultMappingColour))
                                     : juce::var());
        const bool automated = indication.automation != HostAutomation::none;
        changed |= store (properties, automationColour,
                          automated ? juce::var ((juce::int64)indication.automationColour.value_or (
                                          defaultAutomationColour (indication.automation)))
                                    : juce::var());
        changed |= store (properties, automationPlays,
                          automated ? juce::var (indication.automation != HostAutomation::present) : juce::var());
        if (changed)
            knob->repaint();
    }
}

void drawKnobHostState (juce::Graphics& g, juce::Slider& knob, juce::Point<float> centre, float radius, float side,
                        float startAngle, float endAngle)
{
    const auto& properties = knob.getProperties();
    // Maps a 0..1 position linearly onto the knob's sweep; with start -2.4 and end 2.4, position
    // 0.5 gives angle 0.
    const auto angleAt = [&] (double position) { return startAngle + (float)position * (endAngle - startAngle); };

    if (const auto* colour = properties.getVarPointer (mappingColour))
    {
        // The mapping ring sits outside the value arc by 6% of the knob size, clamped to 2.5..5
        // px; for a side of 60, the gap is 3.6 px.
        const float ringRadius = radius + juce::jlimit (2.5f, 5.0f, 0.06f * side);
        g.setColour (juce::Colour ((juce::uint32) (juce::int64)*colour));
        g.drawEllipse (juce::Rectangle<float> (2.0f * ringRadius, 2.0f * ringRadius).withCentre (centre),
                       juce::jlimit (1.2f, 2.2f, 0.03f * side));
    }

    if (const auto* position = properties.getVarPointer (modulatedPosition))
    {
        // The second ring runs inside the value arc, from the set value to the heard one.
        const float ringRadius = radius - juce::jlimit (3.5f, 6.5f, 0.09f * side);
        const float from = angleAt (knob.valueToProportionOfLength (knob.getValue()));
        // min and max let the arc be built from the lower angle whichever way the modulation moves
        // the value.
        const float to = angleAt ((double)*position);
        juce::Path ring =
            CeruvanLookAndFeel::buildArcPath (centre.x, centre.y, ringRadius, std::min (from, to), std::max (from, to));
        g.setColour (palette::teal.withAlpha (0.9f));
        g.strokePath (ring, juce::PathStrokeType (juce::jlimit (1.4f, 2.6f, 0.035f * side),
                                                  juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        const float dot = juce::jlimit (3.0f, 5.0f, 0.07f * side);
        const juce::Point<float> end (centre.x + ringRadius * std::cos (to), centre.y + ringRadius * std::sin (to));
        g.setColour (palette::ice);
        g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre (end));
    }

    if (const auto* colour = properties.getVarPointer (automationColour))
    {
        // A dot above the dial: filled while automation plays, records or is overridden, an
        // outline while it is only present.
        const float dot = juce::jlimit (4.0f, 7.0f, 0.09f * side);
        const auto area = juce::Rectangle<float> (dot, dot).withCentre (
            {centre.x, centre.y - radius - juce::jlimit (4.0f, 8.0f, 0.11f * side)});
        g.setColour (juce::Colour ((juce::uint32) (juce::int64)*colour));
        // automationPlays is stored together with automationColour; it is false only for the
        // present state, which draws an outline instead of a filled dot.
        if ((bool)properties[automationPlays])
            g.fillEllipse (area);
        else
            g.drawEllipse (area, 1.2f);
    }
}
} // namespace veltrane
