#include "clap/PluginInstance.h"

#include "clap/NativeWindow.h"
#include "clap/PluginInterfaces.h"
#include "clap/PresetSources.h"
#include "clap/TextCopy.h"
#include "editor/VeltraneAudioProcessorEditor.h"
#include "processor/UntrustedXml.h"
#include "processor/VeltraneAudioProcessor.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace veltrane::clap
{
using namespace clap_abi;

namespace
{
// Larger host blocks are processed in slices of this size.
constexpr uint32_t largestPreparedBlock = 1u << 16;
// A saved state is a few kilobytes; anything near this is not ours.
constexpr size_t largestAcceptedState = 64u << 20;

juce::AudioChannelSet channelSetFor (uint32_t configId)
{
    return configId == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}

constexpr uint32_t portsConfigCountValue = 2; // 0 stereo, 1 mono
} // namespace

PluginInstance::PluginInstance (const clap_host& h) : plugin (pluginInterface()), clapHost (h)
{
    plugin.plugin_data = this;
}

PluginInstance::~PluginInstance()
{
    // Everything JUCE owns goes before the event loop, which may shut JUCE down.
    destroyGui();
    if (active)
        deactivate();
    renderer.reset();
    parameterBridge.reset();
    processor.reset();
    eventLoop.reset();
}

PluginInstance* PluginInstance::from (const clap_plugin* p) noexcept
{
    return p != nullptr ? static_cast<PluginInstance*> (p->plugin_data) : nullptr;
}

bool PluginInstance::init()
{
    if (processor != nullptr)
        return false;
    host.query (clapHost);
    eventLoop = std::make_unique<HostEventLoop> (host);

    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    auto* veltrane = dynamic_cast<VeltraneAudioProcessor*> (created.get());
    if (veltrane == nullptr)
        return false;
    created.release();
    processor.reset (veltrane);
    processor->setPlayHead (&playHead);
    parameterBridge = std::make_unique<ParameterBridge> (*processor, host);
    renderer = std::make_unique<BlockRenderer> (*processor, *parameterBridge, playHead);
    return true;
}

bool PluginInstance::activate (double sampleRate, uint32_t, uint32_t maxFrames)
{
    if (processor == nullptr || active || !std::isfinite (sampleRate) || sampleRate <= 0.0 || maxFrames == 0)
        return false;
    const uint32_t blockSize = std::min (maxFrames, largestPreparedBlock);
    processor->clearModulation();
    processor->setRateAndBufferSizeDetails (sampleRate, (int)blockSize);
    processor->prepareToPlay (sampleRate, (int)blockSize);
    renderer->prepare (blockSize, processor->getMainBusNumOutputChannels());
    currentSampleRate = sampleRate;
    active = true;
    return true;
}

void PluginInstance::deactivate()
{
    if (!active)
        return;
    processor->releaseResources();
    renderer->release();
    active = false;
}

// Processing needs nothing beyond activation: process is safe whenever the plug-in is active.
bool PluginInstance::startProcessing() noexcept { return active; }

void PluginInstance::stopProcessing() noexcept {}

void PluginInstance::reset() noexcept
{
    // Clears the engine before the next sample it renders, without locking; modulation ends.
    if (processor != nullptr)
    {
        processor->requestPanic();
        processor->clearModulation();
    }
}

int32_t PluginInstance::process (const clap_process* p) noexcept
{
    if (p == nullptr || !active)
        return processError;
    const int32_t status = renderer->process (*p);
    requestSyncOfHostValues();
    return status;
}

void PluginInstance::requestSyncOfHostValues() noexcept
{
    // The editor, if any, and the parameter tree learn of the host's values on the main
    // thread; one request at a time, answered in onMainThread.
    if (renderer->takeArrivedHostValues() && !syncRequested.exchange (true) && clapHost.request_callback != nullptr)
        clapHost.request_callback (&clapHost);
}

const void* PluginInstance::getExtension (const char* id) const noexcept
{
    if (processor == nullptr || id == nullptr)
        return nullptr;
    return extensionInterface (id);
}

void PluginInstance::onMainThread()
{
    syncRequested = false;
    if (parameterBridge != nullptr)
        parameterBridge->syncHostValues();
    dispatchMessagesWithoutEditor();
}

void PluginInstance::dispatchMessagesWithoutEditor()
{
    // With no editor open the host's timer is not ours to use; JUCE's messages (its own timers'
    // wake-ups among them) are dispatched whenever the host calls on its main thread instead.
    if (eventLoop != nullptr && !eventLoop->isDriven())
        HostEventLoop::dispatchPendingMessages();
}

uint32_t PluginInstance::audioPortCount (bool isInput) const
{
    return processor != nullptr && processor->getBusCount (isInput) > 0 ? 1u : 0u;
}

bool PluginInstance::audioPortInfo (uint32_t index, bool isInput, clap_audio_port_info& info) const
{
    if (index >= audioPortCount (isInput))
        return false;
    const auto* bus = processor->getBus (isInput, 0);
    info = {};
    info.id = 0;
    copyText (bus->getName(), info.name, nameSize);
    info.flags = audioPortIsMain;
    info.channel_count = (uint32_t)bus->getNumberOfChannels();
    info.port_type = info.channel_count == 1 ? portMono : portStereo;
    info.in_place_pair = 0; // input 0 and output 0 may share buffers
    return true;
}

uint32_t PluginInstance::portsConfigCount() const noexcept { return portsConfigCountValue; }

bool PluginInstance::portsConfig (uint32_t index, clap_audio_ports_config& config) const
{
    if (index >= portsConfigCountValue)
        return false;
    const auto set = channelSetFor (index);
    const auto channels = (uint32_t)set.size();
    config = {};
    config.id = index;
    copyText (set.getDescription(), config.name, nameSize);
    config.input_port_count = config.output_port_count = 1;
    config.has_main_input = config.has_main_output = true;
    config.main_input_channel_count = config.main_output_channel_count = channels;
    config.main_input_port_type = config.main_output_port_type = channels == 1 ? portMono : portStereo;
    return true;
}

bool PluginInstance::selectPortsConfig (clap_id id)
{
    if (processor == nullptr || active || id >= portsConfigCountValue)
        return false;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSetFor (id));
    layout.outputBuses.add (channelSetFor (id));
    return processor->setBusesLayout (layout);
}

void PluginInstance::flushParameters (const clap_input_events* in, const clap_output_events* out) noexcept
{
    if (renderer == nullptr)
        return;
    renderer->flush (in, out);
    if (!host.isMainThread())
    {
        requestSyncOfHostValues();
        return;
    }
    renderer->takeArrivedHostValues(); // told right here
    // Edits the host's list had no room for wait for the next flush.
    if (parameterBridge->hasUnsentEdits())
        host.requestParameterFlush();
    try
    {
        parameterBridge->syncHostValues();
        dispatchMessagesWithoutEditor();
    }
    catch (...)
    {
    }
}

bool PluginInstance::saveState (const clap_ostream& stream)
{
    if (processor == nullptr || stream.write == nullptr)
        return false;
    parameterBridge->syncHostValues();
    juce::MemoryBlock block;
    processor->getStateInformation (block);

    auto* data = static_cast<const char*> (block.getData());
    uint64_t remaining = block.getSize();
    while (remaining > 0)
    {
        const int64_t written = stream.write (&stream, data, remaining);
        if (written <= 0 || (uint64_t)written > remaining)
            return false;
        data += written;
        remaining -= (uint64_t)written;
    }
    return true;
}

bool PluginInstance::loadState (const clap_istream& stream)
{
    if (processor == nullptr || stream.read == nullptr)
        return false;
    juce::MemoryBlock block;
    char chunk[4096];
    for (;;)
    {
        const int64_t read = stream.read (&stream, chunk, sizeof (chunk));
        if (read == 0)
            break;
        if (read < 0 || (uint64_t)read > sizeof (chunk) || block.getSize() + (size_t)read > largestAcceptedState)
            return false;
        block.append (chunk, (size_t)read);
    }

    // The processor ignores what it cannot read; the host must hear of it as a failure.
    const auto xml = veltrane::readUntrustedXmlFromBinary (block.getData(), (int)block.getSize());
    if (xml == nullptr || !xml->hasTagName (processor->parameters.state.getType().toString()))
        return false;
    // The host asked for the load and reads the values it brought with get_value. Neither
    // value events nor a rescan follow: hosts count those as the user's edits, and a session
    // would open as changed.
    {
        const ParameterBridge::ScopedHostChange fromState (*parameterBridge);
        processor->setStateInformation (block.getData(), (int)block.getSize());
    }
    return true;
}

bool PluginInstance::loadPreset (uint32_t locationKind, const char* location, const char* loadKey)
{
    if (processor == nullptr)
        return false;
    PresetRecord record;
    juce::String error;
    if (!findPreset (locationKind, location, loadKey, record, error))
    {
        host.presetLoadFailed (locationKind, location, loadKey, error.toRawUTF8());
        return false;
    }
    {
        // The host chose the preset: its values are not reported back as the user's edits.
        const ParameterBridge::ScopedHostChange fromHost (*parameterBridge);
        if (locationKind == presetLocationPlugin)
            processor->loadFactoryProgram (0);
        else
            processor->applyEngineParameters (record.params);
    }
    if (auto* window = dynamic_cast<VeltraneAudioProcessorEditor*> (processor->getActiveEditor()))
    {
        window->syncEditorFromParameters();
        window->repaint();
    }
    host.rescanParameterValues();
    host.presetLoaded (locationKind, location, loadKey);
    return true;
}

uint32_t PluginInstance::latencySamples() const
{
    return processor != nullptr ? (uint32_t)std::max (0, processor->getLatencySamples()) : 0u;
}

uint32_t PluginInstance::tailSamples() const
{
    if (processor == nullptr)
        return 0;
    const double rate = currentSampleRate > 0.0 ? currentSampleRate : 48000.0;
    const double samples = std::ceil (processor->getTailLengthSeconds() * rate);
    const double endless = (double)std::numeric_limits<int32_t>::max();
    return (uint32_t)juce::jlimit (0.0, endless, samples);
}

bool PluginInstance::guiApiSupported (const char* api, bool isFloating) const
{
    return processor != nullptr && processor->hasEditor() && !isFloating && api != nullptr &&
           std::strcmp (api, nativeWindowApi()) == 0 && nativeWindowSystemAvailable();
}

bool PluginInstance::createGui (const char* api, bool isFloating)
{
    // Without a host timer nothing would run the window: no window rather than a dead one.
    // The API still counts as supported: hosts probe for a window with an instance whose
    // host offers no extensions, then open it in one whose host does.
    if (editor != nullptr || !guiApiSupported (api, isFloating) || !eventLoop->startDriving())
        return false;
    editor = std::make_unique<EditorHost> (*processor, host);
    if (!editor->isValid())
        destroyGui();
    return editor != nullptr;
}

void PluginInstance::destroyGui()
{
    editor.reset();
    if (eventLoop != nullptr)
        eventLoop->stopDriving();
}

void PluginInstance::onTimer (clap_id timerId)
{
    if (eventLoop == nullptr)
        return;
    eventLoop->onTimer (timerId);
    parameterBridge->syncHostValues();
    if (parameterBridge->hasUnsentEdits())
        host.requestParameterFlush();
}

void PluginInstance::onFd (int fd, uint32_t flags)
{
    if (eventLoop != nullptr)
        eventLoop->onFd (fd, flags);
}
} // namespace veltrane::clap
