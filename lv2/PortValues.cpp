/*
 * Ties each control port to its parameter. The constructor caches each port's table row,
 * parameter, exact-value form and the atomic value the audio callback reads. applyChanges, on the
 * audio thread, applies a port whose value differs from the one last applied and flags it in
 * changedByHost. syncListeners, later on the main thread, clears those flags and relays the new
 * values to the parameter's listeners and the value tree. applyPortValue is the main thread's way
 * in, and keepRestoredValues makes the next applyChanges record the ports without applying them.
 */
#include "lv2/PortValues.h"

#include "processor/PlainFloatParameter.h"
#include "processor/VeltraneAudioProcessor.h"

#include <cmath>
#include <limits>

namespace veltrane::lv2
{
PortValues::PortValues (VeltraneAudioProcessor& p) : processor (p)
{
    for (std::size_t port = 0; port < controlPortCount; ++port)
    {
        auto& entry = entries[port];
        entry.row = &engine::parameterTable[controlPortRows[port]];
        entry.parameter = processor.parameters.getParameter (entry.row->id);
        entry.exact = dynamic_cast<PlainFloatParameter*> (entry.parameter);
        entry.plainValue = plainValueSource (processor.parameters, entry.row->id);
        // Nothing applied yet: the first block applies whatever the host has set.
        lastApplied[port].store (std::numeric_limits<float>::quiet_NaN());
    }
}

// A linear search over the ports; parameters without a port give −1.
int PortValues::controlPortOf (int parameterIndex) noexcept
{
    for (std::size_t port = 0; port < controlPortCount; ++port)
        if ((int)controlPortRows[port] == parameterIndex)
            return (int)port;
    return -1;
}

// For bypass, a parameter value of 1 (bypassed) gives a port value of 0.
float PortValues::portValueFor (std::size_t controlPort) const noexcept
{
    const auto& entry = entries[controlPort];
    return portValueOf (*entry.row, plainValueOf (*entry.parameter));
}

void PortValues::applyChanges() noexcept
{
    // The exchange clears the flag, so only the first call after a restore adopts the ports
    // instead of applying them.
    const bool adopt = adoptNext.exchange (false, std::memory_order_acq_rel);
    for (std::size_t port = 0; port < controlPortCount; ++port)
    {
        if (ports[port] == nullptr)
            continue;
        const float value = *ports[port];
        // Compared bit for bit: NaN never equals itself, so it counts as "nothing applied yet".
        if (!std::isfinite (value) || value == lastApplied[port].load (std::memory_order_relaxed))
            continue;
        lastApplied[port].store (value, std::memory_order_relaxed);
        // While adopting, the value is still recorded, so the same port value is not applied in a
        // later block.
        if (!adopt)
            apply (entries[port], plainValueOfPort (*entries[port].row, value));
    }
}

void PortValues::applyPortValue (std::size_t controlPort, float value) noexcept
{
    // The exchange records the new value and fetches the old one in one step; an unchanged or
    // non-finite value, or a port index out of range, changes nothing.
    if (controlPort >= controlPortCount || !std::isfinite (value) ||
        value == lastApplied[controlPort].exchange (value, std::memory_order_relaxed))
        return;
    apply (entries[controlPort], plainValueOfPort (*entries[controlPort].row, value));
}

void PortValues::apply (Entry& entry, float plain) noexcept
{
    auto& parameter = *entry.parameter;
    const auto& range = parameter.getNormalisableRange();
    // Clamped into the parameter's range: with a range of 0 to 500, a port value of 700 becomes
    // 500.
    const auto limited = juce::jlimit (range.start, range.end, plain);
    // setValueNotifyingHost would take the listeners' locks here; they hear of it in syncListeners.
    if (entry.exact != nullptr)
        entry.exact->setPlainValue (limited);
    else
    {
        parameter.setValue (parameter.convertTo0to1 (limited));
        // Read back through getValue, so the audio callback sees the value as the parameter
        // actually holds it after conversion.
        entry.plainValue->store (parameter.convertFrom0to1 (parameter.getValue()));
    }
    // The entry's index, which is its port, comes from its offset in the entries array.
    changedByHost[(std::size_t) (&entry - entries.data())].store (true, std::memory_order_release);
}

void PortValues::syncListeners()
{
    static const juce::Identifier idProperty ("id"), valueProperty ("value");
    // Reset when the scope ends, so isSyncing is true only during this loop.
    const juce::ScopedValueSetter<bool> during (syncing, true);
    for (std::size_t port = 0; port < controlPortCount; ++port)
    {
        // Clearing the flag as it is read relays each change once; a flag the audio thread sets
        // meanwhile is picked up on a later call.
        if (!changedByHost[port].exchange (false, std::memory_order_acquire))
            continue;
        auto& entry = entries[port];
        entry.parameter->sendValueChangedMessageToListeners (entry.parameter->getValue());
        // The tree only hears of changes made through its own listener, which the audio thread bypassed.
        auto child = processor.parameters.state.getChildWithProperty (idProperty, entry.parameter->paramID);
        const float plain = entry.plainValue->load();
        // Set only when it differs, so the tree's listeners are not told of a value it already
        // holds.
        if (child.isValid() && (float)child.getProperty (valueProperty) != plain)
            child.setProperty (valueProperty, plain, nullptr);
    }
}
} // namespace veltrane::lv2
