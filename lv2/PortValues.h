#pragma once

#include "lv2/Ports.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace veltrane
{
class PlainFloatParameter;
class VeltraneAudioProcessor;
} // namespace veltrane

namespace veltrane::lv2
{
// The host's control ports and the processor's parameters. A port's value is applied when it
// differs from the value last applied from that port, as the plain value itself: 250 ms is
// 250 ms. Values the plug-in sets on its own (its window, a preset) leave the ports alone
// until the host changes them.
class PortValues
{
public:
    explicit PortValues (VeltraneAudioProcessor& processor);

    void connect (std::size_t controlPort, const float* data) noexcept { ports[controlPort] = data; }

    // Audio thread, and the state's save (which may run beside it): lock- and allocation-free.
    void applyChanges() noexcept;
    // After a state was restored: the ports' present values are taken as they are on the next
    // apply, not applied. A state saved by a host that kept no port values (0.9.0 had no
    // control ports) then keeps its values instead of getting the ports' defaults.
    void keepRestoredValues() noexcept { adoptNext.store (true, std::memory_order_release); }
    // Main thread: a port value the window heard of, applied at once (the host may not be
    // running the plug-in while its window is open).
    void applyPortValue (std::size_t controlPort, float value) noexcept;
    // Main thread: the plug-in itself set this port's parameter and told the host; the port
    // catching up later is no change.
    void notePortValue (std::size_t controlPort, float value) noexcept
    {
        lastApplied[controlPort].store (value, std::memory_order_relaxed);
    }

    // Main thread: tells the parameters' listeners (the window, the parameter tree) about
    // values that came from ports. True while it runs, so listeners can tell such changes apart.
    void syncListeners();
    bool isSyncing() const noexcept { return syncing; }

    // The control port of a parameter (its index in the processor's list), or -1.
    static int controlPortOf (int parameterIndex) noexcept;
    // The value a parameter's port shows for its present value.
    float portValueFor (std::size_t controlPort) const noexcept;

private:
    struct Entry
    {
        const engine::ParameterRow* row = nullptr;
        juce::RangedAudioParameter* parameter = nullptr;
        PlainFloatParameter* exact = nullptr;     // the same parameter when it keeps its plain value
        std::atomic<float>* plainValue = nullptr; // what the audio callback reads
    };

    void apply (Entry& entry, float plain) noexcept;

    VeltraneAudioProcessor& processor;
    std::array<Entry, controlPortCount> entries{};
    std::array<const float*, controlPortCount> ports{};
    std::array<std::atomic<float>, controlPortCount> lastApplied{};
    std::array<std::atomic<bool>, controlPortCount> changedByHost{};
    std::atomic<bool> adoptNext{false};
    bool syncing = false;
};
} // namespace veltrane::lv2
