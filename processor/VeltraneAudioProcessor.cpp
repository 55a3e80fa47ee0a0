/*
 * Connects the host to the delay engine. Parameter values live in the value tree's atomics, which
 * the constructor looks up once into rawValues. Each audio block turns them, plus host modulation
 * offsets and the play-head tempo, into an EngineParameters record for the engine, then publishes
 * peak meters. Programs go the other way, writing plain values into the parameters through
 * setPlainValueNotifyingHost. State shared across threads (the panic flag, tempo, meters and
 * modulation) is held in atomics, and saved state goes through saveState and loadState.
 */
#include "processor/VeltraneAudioProcessor.h"

#include "editor/VeltraneAudioProcessorEditor.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterLayout.h"
#include "processor/PlainFloatParameter.h"
#include "processor/PluginInfo.h"
#include "processor/SavedState.h"

#include <algorithm>
#include <cmath>

namespace veltrane
{
namespace
{
// Being thread_local, each thread sees only the processors it built itself. The destructor clears
// it only while it still points at the dying instance.
thread_local VeltraneAudioProcessor* lastConstructed = nullptr;

using engine::EngineParameters;
using engine::parameterTable;
using engine::recordOrder;
} // namespace

juce::AudioProcessor::BusesProperties VeltraneAudioProcessor::stereoBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

VeltraneAudioProcessor::VeltraneAudioProcessor()
    : juce::AudioProcessor (stereoBuses()),
      parameters (*this, &undoManager, "VeltraneParameters", createParameterLayout())
{
    // captureRecord reads rawValues by parameter-table index, so position i here must hold the id
    // of table row i. rawValue dereferences these pointers unchecked, so they must be filled
    // before any block runs.
    for (size_t i = 0; i < rawValues.size(); ++i)
        rawValues[i] = plainValueSource (parameters, param::allIds[i]);
    // Bypass is looked up once, so each block reads it with a single atomic load; a value above
    // 0.5 counts as on.
    bypassValue = rawValues[engine::parameterIndex ("bypass")];
    lastConstructed = this;
}

VeltraneAudioProcessor::~VeltraneAudioProcessor()
{
    if (lastConstructed == this)
        lastConstructed = nullptr;
}

VeltraneAudioProcessor* VeltraneAudioProcessor::lastConstructedOnThisThread() noexcept { return lastConstructed; }

const juce::String VeltraneAudioProcessor::getName() const { return plugin_info::name; }

void VeltraneAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // No block is processed while the host prepares, so the play head is not read concurrently.
    auto settings = captureHeardParameters();
    // Parameters, tempo and bypass reach the engine before prepare, in the same order processAudio
    // uses each block.
    settings.hostBpm = publishPlayHeadTempo();
    engine.setParameters (settings);
    engine.setBypassed (bypassValue->load (std::memory_order_relaxed) > 0.5f);
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock, getTotalNumOutputChannels());
    // Cleared so a new session starts its meters from silence rather than the last peaks.
    resetMeters();
}

void VeltraneAudioProcessor::releaseResources()
{
    engine.reset();
    resetMeters();
}

void VeltraneAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    processAudio (buffer);
}

void VeltraneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processAudio (buffer);
}

template <typename Sample> void VeltraneAudioProcessor::processAudio (juce::AudioBuffer<Sample>& buffer) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    // exchange clears the flag as it reads it, so one requestPanic from another thread resets the
    // engine exactly once.
    if (panicRequested.exchange (false))
        engine.reset();

    // A mono buffer measures channel 0 twice, so both meters of a pair show the same peak.
    const int rightChannel = buffer.getNumChannels() > 1 ? 1 : 0;
    const float inL = measurePeak (buffer, 0);
    const float inR = measurePeak (buffer, rightChannel);

    // The play head is read here, on the audio thread: the editor and the preset operations
    // take the tempo this block publishes.
    auto settings = captureHeardParameters();
    settings.hostBpm = publishPlayHeadTempo();
    // Bypass fades the engine out and back in over a few milliseconds; while bypassed it holds
    // its state and passes the input through untouched.
    engine.setParameters (settings);
    engine.setBypassed (bypassValue->load (std::memory_order_relaxed) > 0.5f);
    engine.process (buffer);

    const int numSamples = buffer.getNumSamples();
    const int numInputs = getTotalNumInputChannels();
    // Channels that exist only on the output side are zeroed after processing. jmin keeps the loop
    // within the channels the buffer really has.
    const int numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    for (int channel = numInputs; channel < numOutputs; ++channel)
        buffer.clear (channel, 0, numSamples);

    // Input peaks are taken before the engine runs and output peaks after, from the same buffer.
    updateMeters (inL, inR, measurePeak (buffer, 0), measurePeak (buffer, rightChannel));
}

float VeltraneAudioProcessor::rawValue (int parameterIndex) const noexcept
{
    // No bounds check: parameterIndex must be below engine::parameterCount.
    return rawValues[(size_t)parameterIndex]->load (std::memory_order_relaxed);
}

EngineParameters VeltraneAudioProcessor::captureEngineParameters() const noexcept { return captureRecord (false); }

EngineParameters VeltraneAudioProcessor::captureHeardParameters() const noexcept { return captureRecord (true); }

// One pass over the rows: each value is read once, with its modulation offset added when asked.
EngineParameters VeltraneAudioProcessor::captureRecord (bool withModulation) const noexcept
{
    EngineParameters p;
    for (const auto index : recordOrder)
    {
        const auto& row = parameterTable[index];
        // Rows fixed in the engine send their fixed value, whatever the parameter holds.
        float plain = engine::isFixedInEngine (row) ? row.fixedValue : rawValue ((int)index);
        if (withModulation && engine::isModulatable (row))
            if (const float offset = modulation[index].load (std::memory_order_relaxed); offset != 0.0f)
                plain = std::clamp (plain + offset, row.range.low, row.range.high);
        engine::storePlainValue (row.field, plain, p);
    }
    // Taken from the last published tempo rather than the play head, so any thread may call this.
    // processAudio then overwrites it with the fresh reading.
    p.hostBpm = getHostTempo();
    return p;
}

double VeltraneAudioProcessor::publishPlayHeadTempo() noexcept
{
    // Starts from the record's default tempo, which is kept when there is no play head, no
    // position or no tempo.
    double bpm = EngineParameters{}.hostBpm;
    if (auto* playHead = getPlayHead())
        if (const auto position = playHead->getPosition())
            if (const auto reported = position->getBpm())
                bpm = *reported;
    // Published before returning, so getHostTempo and later captures see this block's tempo.
    hostTempo.store (bpm, std::memory_order_relaxed);
    return bpm;
}

void VeltraneAudioProcessor::setModulation (size_t parameterIndex, double amount) noexcept
{
    if (parameterIndex >= modulation.size() || !engine::isModulatable (parameterTable[parameterIndex]))
        return;
    const auto& range = parameterTable[parameterIndex].range;
    // For a range of 0 to 500, an amount of 600 exceeds the span and is dropped, while -400 is
    // kept. An unknown or non-modulatable index is also ignored.
    if (!std::isfinite (amount) || std::abs (amount) > (double)range.high - (double)range.low)
        return;
    modulation[parameterIndex].store ((float)amount, std::memory_order_relaxed);
}

void VeltraneAudioProcessor::clearModulation() noexcept
{
    for (auto& offset : modulation)
        offset.store (0.0f, std::memory_order_relaxed);
}

float VeltraneAudioProcessor::getModulation (size_t parameterIndex) const noexcept
{
    return parameterIndex < modulation.size() ? modulation[parameterIndex].load (std::memory_order_relaxed) : 0.0f;
}

void VeltraneAudioProcessor::applyEngineParameters (const EngineParameters& values)
{
    for (const auto index : recordOrder)
    {
        const auto& row = parameterTable[index];
        const bool hostFixed = row.use == engine::EngineUse::fixedEverywhere;
        // Rows whose use is fixedEverywhere are written with their fixed value whatever the record
        // holds; every other row takes its field from the record.
        setParameterValue (row.id, hostFixed ? row.fixedValue : engine::plainValueOf (row.field, values));
    }
}

void VeltraneAudioProcessor::setParameterValue (const juce::String& parameterId, float plainValue)
{
    // An unknown id is ignored.
    if (auto* parameter = parameters.getParameter (parameterId))
        setPlainValueNotifyingHost (*parameter, plainValue);
}

double VeltraneAudioProcessor::getHostTempo() const noexcept { return hostTempo.load (std::memory_order_relaxed); }

void VeltraneAudioProcessor::requestPanic() noexcept { panicRequested.exchange (true); }

MeterLevels VeltraneAudioProcessor::getMeterLevels() const noexcept
{
    // The order is input left, input right, output left, output right, the same as updateMeters
    // writes.
    return {meterLevels[0].load(), meterLevels[1].load(), meterLevels[2].load(), meterLevels[3].load()};
}

void VeltraneAudioProcessor::updateMeters (float inL, float inR, float outL, float outR) noexcept
{
    const float values[] = {inL, inR, outL, outR};
    for (size_t i = 0; i < meterLevels.size(); ++i)
        meterLevels[i].store (foldMeterLevel (meterLevels[i].load(), values[i]));
}

void VeltraneAudioProcessor::resetMeters() noexcept
{
    for (auto& level : meterLevels)
        level.store (0.0f);
}

void VeltraneAudioProcessor::loadFactoryProgram (int index)
{
    // Clamped to the table: -1 loads program 0, and an index past the end loads the last program.
    currentProgram = juce::jlimit (0, factoryPrograms().size() - 1, index);
    applyEngineParameters (getFactoryProgram (currentProgram).values);
}

FactoryProgram VeltraneAudioProcessor::getFactoryProgram (int index)
{
    const auto& table = factoryPrograms();
    // Clamps the same way, so getProgramName gives the nearest program's name for an out-of-range
    // index.
    return table.getReference (juce::jlimit (0, table.size() - 1, index));
}

bool VeltraneAudioProcessor::undo() { return undoManager.undo(); }
bool VeltraneAudioProcessor::redo() { return undoManager.redo(); }

// Reported to hosts as how long output may continue after the input stops.
double VeltraneAudioProcessor::getTailLengthSeconds() const { return 8.0; }
bool VeltraneAudioProcessor::acceptsMidi() const { return false; }
bool VeltraneAudioProcessor::producesMidi() const { return false; }
bool VeltraneAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorParameter* VeltraneAudioProcessor::getBypassParameter() const
{
    return parameters.getParameter (param::id ("bypass"));
}

juce::AudioProcessorEditor* VeltraneAudioProcessor::createEditor() { return new VeltraneAudioProcessorEditor (*this); }
bool VeltraneAudioProcessor::hasEditor() const { return true; }

int VeltraneAudioProcessor::getNumPrograms() { return factoryPrograms().size(); }
int VeltraneAudioProcessor::getCurrentProgram() { return currentProgram; }
void VeltraneAudioProcessor::setCurrentProgram (int index) { loadFactoryProgram (index); }

const juce::String VeltraneAudioProcessor::getProgramName (int index) { return getFactoryProgram (index).name; }
// Renaming is ignored, so factory program names stay as the table has them.
void VeltraneAudioProcessor::changeProgramName (int, const juce::String&) {}

void VeltraneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    saveState (parameters, currentProgram, destData);
}

void VeltraneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A refused block leaves currentProgram unchanged, and a stored index outside the table is
    // clamped into it.
    if (auto program = loadState (parameters, data, sizeInBytes, currentProgram))
        currentProgram = juce::jlimit (0, factoryPrograms().size() - 1, *program);
}

bool VeltraneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    const auto in = layouts.getMainInputChannelSet();
    // Only mono or stereo, with input equal to output, so a mono-in, stereo-out layout is refused.
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return in == out;
}
} // namespace veltrane

// Global: JUCE's format wrappers create the plug-in through this name.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new veltrane::VeltraneAudioProcessor(); }
