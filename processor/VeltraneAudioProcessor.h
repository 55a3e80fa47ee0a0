#pragma once

#include "engine/builds/DelayEngine.h"
#include "engine/controls/ParameterTable.h"
#include "processor/FactoryPrograms.h"
#include "processor/HostIndications.h"
#include "processor/Metering.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace veltrane
{
class VeltraneAudioProcessor : public juce::AudioProcessor
{
public:
    VeltraneAudioProcessor();
    ~VeltraneAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Any thread: the next audio block resets the engine once.
    void requestPanic() noexcept;
    MeterLevels getMeterLevels() const noexcept;
    // Between blocks (offline renders): whether the engine still holds anything that could
    // reach the output above `level`.
    bool engineHoldsSoundAbove (double level) const noexcept { return engine.holdsSoundAbove (level); }

    void loadFactoryProgram (int index);
    static FactoryProgram getFactoryProgram (int index);
    void applyEngineParameters (const engine::EngineParameters& values);
    void setParameterValue (const juce::String& parameterId, float plainValue);
    bool undo();
    bool redo();

    // Any thread (the audio thread every block): the parameters' values and the tempo of
    // getHostTempo. Lock- and allocation-free; reads no play head.
    engine::EngineParameters captureEngineParameters() const noexcept;
    // Host modulation: an offset in plain units that the audio callback adds to a modulatable
    // parameter's value (the two clamped together to the range). It never changes the value, so
    // neither the saved state nor what hosts and presets read. Amounts that are not finite or
    // larger than the range's span are ignored. Set on the audio thread (or while inactive).
    void setModulation (size_t parameterIndex, double amount) noexcept;
    void clearModulation() noexcept;
    // Any thread: the offset in force (0 without modulation).
    float getModulation (size_t parameterIndex) const noexcept;
    // Audio thread: the record the engine hears, captureEngineParameters with the modulation added.
    engine::EngineParameters captureHeardParameters() const noexcept;
    // The processor most recently constructed on the calling thread, if it still lives: the LV2
    // entry point finds the one JUCE's client has just created this way.
    static VeltraneAudioProcessor* lastConstructedOnThisThread() noexcept;
    // Any thread: the tempo the host reported for the last processed block (120 before the first).
    double getHostTempo() const noexcept;

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    // Main thread: what the host showed of each parameter (layout order), drawn on the controls.
    HostIndications hostIndications{};

private:
    static BusesProperties stereoBuses();
    template <typename Sample> void processAudio (juce::AudioBuffer<Sample>& buffer) noexcept;
    void updateMeters (float inL, float inR, float outL, float outR) noexcept;
    void resetMeters() noexcept;
    float rawValue (int parameterIndex) const noexcept;
    // The record from the parameters' values, with the hosts' modulation offsets when asked.
    engine::EngineParameters captureRecord (bool withModulation) const noexcept;
    // Audio thread, or prepare: the host's tempo from the play head (120 when it reports none),
    // published for getHostTempo. The only place the play head is read.
    double publishPlayHeadTempo() noexcept;

    engine::DelayEngine engine;
    std::atomic<bool> panicRequested{false};
    std::atomic<double> hostTempo{engine::EngineParameters{}.hostBpm};
    std::array<std::atomic<float>, 4> meterLevels{};
    int currentProgram = 0;

    // The parameters' atomic plain values, in layout order, looked up once.
    std::array<std::atomic<float>*, engine::parameterCount> rawValues{};
    std::atomic<float>* bypassValue = nullptr;
    // Host modulation offsets in plain units, in layout order.
    std::array<std::atomic<float>, engine::parameterCount> modulation{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeltraneAudioProcessor)
};
} // namespace veltrane
