#include "processor/VeltraneAudioProcessor.h"

#include "editor/VeltraneAudioProcessorEditor.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterLayout.h"
#include "processor/PlainFloatParameter.h"
#include "processor/PluginInfo.h"
#include "processor/SavedState.h"

namespace
{
namespace id = veltrane::param;

enum ParameterIndex
{
    mixIndex, noteDivisionIndex, tempoSyncIndex, delayMsIndex, delayTypeIndex, stereoModeIndex,
    feedbackIndex, lowCutIndex, highCutIndex, dampingIndex, duckIndex, widthIndex, diffusionIndex,
    bloomIndex, driveIndex, preDelayMsIndex, repeatIndex, densityIndex, smearIndex, tailIndex,
    eqLowFreqIndex, eqLowGainIndex, eqLowQIndex, eqMidFreqIndex, eqMidGainIndex, eqMidQIndex,
    eqHighFreqIndex, eqHighGainIndex, eqHighQIndex, freezeIndex, throwIndex, outputGainIndex,
    epicEngineIndex, epicEngineModeIndex, feedbackEngineIndex, bypassIndex
};
} // namespace

juce::AudioProcessor::BusesProperties VeltraneAudioProcessor::stereoBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

VeltraneAudioProcessor::VeltraneAudioProcessor()
    : juce::AudioProcessor (stereoBuses()),
      parameters (*this, &undoManager, "VeltraneParameters", veltrane::createParameterLayout())
{
    for (size_t i = 0; i < rawValues.size(); ++i)
        rawValues[i] = veltrane::plainValueSource (parameters, id::allIds[i]);
    bypassValue = rawValues[bypassIndex];
}

VeltraneAudioProcessor::~VeltraneAudioProcessor() = default;

const juce::String VeltraneAudioProcessor::getName() const { return veltrane::plugin_info::name; }

void VeltraneAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine.setParameters (captureEngineParameters());
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock, getTotalNumOutputChannels());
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

template <typename Sample>
void VeltraneAudioProcessor::processAudio (juce::AudioBuffer<Sample>& buffer) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    if (panicRequested.exchange (false))
        engine.reset();

    const int rightChannel = buffer.getNumChannels() > 1 ? 1 : 0;
    const float inL = veltrane::measurePeak (buffer, 0);
    const float inR = veltrane::measurePeak (buffer, rightChannel);

    if (bypassValue->load (std::memory_order_relaxed) <= 0.5f)
    {
        engine.setParameters (captureEngineParameters());
        engine.process (buffer);
    }

    const int numSamples = buffer.getNumSamples();
    const int numInputs = getTotalNumInputChannels();
    const int numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    for (int channel = numInputs; channel < numOutputs; ++channel)
        buffer.clear (channel, 0, numSamples);

    updateMeters (inL, inR, veltrane::measurePeak (buffer, 0), veltrane::measurePeak (buffer, rightChannel));
}

float VeltraneAudioProcessor::rawValue (int parameterIndex) const noexcept
{
    return rawValues[(size_t) parameterIndex]->load (std::memory_order_relaxed);
}

veltrane::engine::EngineParameters VeltraneAudioProcessor::captureEngineParameters() const noexcept
{
    const auto asInt = [this] (int index) { return static_cast<int32_t> (rawValue (index)); };
    const auto asBool = [this] (int index) { return rawValue (index) > 0.5f; };

    veltrane::engine::EngineParameters p;
    p.mix = rawValue (mixIndex);
    p.noteDivision = asInt (noteDivisionIndex);
    p.tempoSync = asBool (tempoSyncIndex);
    p.delayMs = rawValue (delayMsIndex);
    p.delayType = asInt (delayTypeIndex);
    p.stereoMode = asInt (stereoModeIndex);
    p.feedback = 0.6f;
    p.lowCutHz = rawValue (lowCutIndex);
    p.highCutHz = rawValue (highCutIndex);
    p.dampingHz = rawValue (dampingIndex);
    p.duck = rawValue (duckIndex);
    p.width = rawValue (widthIndex);
    p.diffusion = rawValue (diffusionIndex);
    p.bloom = rawValue (bloomIndex);
    p.epicEngine = rawValue (epicEngineIndex);
    p.epicEngineMode = asInt (epicEngineModeIndex);
    p.feedbackEngineEnabled = asBool (feedbackEngineIndex);
    p.drive = rawValue (driveIndex);
    p.preDelayMs = 0.0f;
    p.repeat = asInt (repeatIndex);
    p.density = rawValue (densityIndex);
    p.smear = rawValue (smearIndex);
    p.tail = rawValue (tailIndex);
    p.eqLowFreqHz = rawValue (eqLowFreqIndex);
    p.eqLowGainDb = rawValue (eqLowGainIndex);
    p.eqLowQ = rawValue (eqLowQIndex);
    p.eqMidFreqHz = rawValue (eqMidFreqIndex);
    p.eqMidGainDb = rawValue (eqMidGainIndex);
    p.eqMidQ = rawValue (eqMidQIndex);
    p.eqHighFreqHz = rawValue (eqHighFreqIndex);
    p.eqHighGainDb = rawValue (eqHighGainIndex);
    p.eqHighQ = rawValue (eqHighQIndex);
    p.freeze = asBool (freezeIndex);
    p.throwActive = asBool (throwIndex);
    p.outputGainDb = rawValue (outputGainIndex);

    if (auto* playHead = getPlayHead())
        if (const auto position = playHead->getPosition())
            if (const auto bpm = position->getBpm())
                p.hostBpm = *bpm;
    return p;
}

void VeltraneAudioProcessor::applyEngineParameters (const veltrane::engine::EngineParameters& values)
{
    const auto b = [] (bool on) { return on ? 1.0f : 0.0f; };
    const std::pair<const char*, float> plainValues[] = {
        { id::mix, values.mix },
        { id::noteDivision, (float) values.noteDivision },
        { id::tempoSync, b (values.tempoSync) },
        { id::delayMs, values.delayMs },
        { id::delayType, (float) values.delayType },
        { id::stereoMode, (float) values.stereoMode },
        { id::feedback, 0.6f },
        { id::lowCut, values.lowCutHz },
        { id::highCut, values.highCutHz },
        { id::damping, values.dampingHz },
        { id::duck, values.duck },
        { id::width, values.width },
        { id::diffusion, values.diffusion },
        { id::bloom, values.bloom },
        { id::epicEngine, values.epicEngine },
        { id::epicEngineMode, (float) values.epicEngineMode },
        { id::feedbackEngine, b (values.feedbackEngineEnabled) },
        { id::drive, values.drive },
        { id::preDelayMs, values.preDelayMs },
        { id::repeat, (float) values.repeat },
        { id::density, values.density },
        { id::smear, values.smear },
        { id::tail, values.tail },
        { id::eqLowFreq, values.eqLowFreqHz },
        { id::eqLowGain, values.eqLowGainDb },
        { id::eqLowQ, values.eqLowQ },
        { id::eqMidFreq, values.eqMidFreqHz },
        { id::eqMidGain, values.eqMidGainDb },
        { id::eqMidQ, values.eqMidQ },
        { id::eqHighFreq, values.eqHighFreqHz },
        { id::eqHighGain, values.eqHighGainDb },
        { id::eqHighQ, values.eqHighQ },
        { id::freeze, b (values.freeze) },
        { id::throwId, b (values.throwActive) },
        { id::outputGain, values.outputGainDb },
    };
    for (const auto& [parameterId, plain] : plainValues)
        setParameterValue (parameterId, plain);
}

void VeltraneAudioProcessor::setParameterValue (const juce::String& parameterId, float plainValue)
{
    if (auto* parameter = parameters.getParameter (parameterId))
        veltrane::setPlainValueNotifyingHost (*parameter, plainValue);
}

void VeltraneAudioProcessor::requestPanic() noexcept { panicRequested.exchange (true); }

MeterLevels VeltraneAudioProcessor::getMeterLevels() const noexcept
{
    return { meterLevels[0].load(), meterLevels[1].load(), meterLevels[2].load(), meterLevels[3].load() };
}

void VeltraneAudioProcessor::updateMeters (float inL, float inR, float outL, float outR) noexcept
{
    const float values[] = { inL, inR, outL, outR };
    for (size_t i = 0; i < meterLevels.size(); ++i)
        meterLevels[i].store (veltrane::foldMeterLevel (meterLevels[i].load(), values[i]));
}

void VeltraneAudioProcessor::resetMeters() noexcept
{
    for (auto& level : meterLevels)
        level.store (0.0f);
}

void VeltraneAudioProcessor::loadFactoryProgram (int index)
{
    currentProgram = juce::jlimit (0, veltrane::factoryPrograms().size() - 1, index);
    applyEngineParameters (getFactoryProgram (currentProgram).values);
}

FactoryProgram VeltraneAudioProcessor::getFactoryProgram (int index)
{
    const auto& table = veltrane::factoryPrograms();
    return table.getReference (juce::jlimit (0, table.size() - 1, index));
}

bool VeltraneAudioProcessor::undo() { return undoManager.undo(); }
bool VeltraneAudioProcessor::redo() { return undoManager.redo(); }

double VeltraneAudioProcessor::getTailLengthSeconds() const { return 8.0; }
bool VeltraneAudioProcessor::acceptsMidi() const { return false; }
bool VeltraneAudioProcessor::producesMidi() const { return false; }
bool VeltraneAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorParameter* VeltraneAudioProcessor::getBypassParameter() const
{
    return parameters.getParameter (id::bypass);
}

juce::AudioProcessorEditor* VeltraneAudioProcessor::createEditor() { return new VeltraneAudioProcessorEditor (*this); }
bool VeltraneAudioProcessor::hasEditor() const { return true; }

int VeltraneAudioProcessor::getNumPrograms() { return veltrane::factoryPrograms().size(); }
int VeltraneAudioProcessor::getCurrentProgram() { return currentProgram; }
void VeltraneAudioProcessor::setCurrentProgram (int index) { loadFactoryProgram (index); }

const juce::String VeltraneAudioProcessor::getProgramName (int index) { return getFactoryProgram (index).name; }
void VeltraneAudioProcessor::changeProgramName (int, const juce::String&) {}

void VeltraneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    veltrane::saveState (parameters, currentProgram, destData);
}

void VeltraneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto program = veltrane::loadState (parameters, data, sizeInBytes, currentProgram))
        currentProgram = juce::jlimit (0, veltrane::factoryPrograms().size() - 1, *program);
}

bool VeltraneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    const auto in = layouts.getMainInputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return in == out;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new VeltraneAudioProcessor(); }
