/*
 * Bridges JUCE parameters and CLAP's params and param-indication calls. The constructor builds one
 * entry per processor parameter in layout order, plus an index sorted by hashed id for lookups.
 * Host values are written straight into the parameter, and a per-entry flag marks them;
 * syncHostValues later consumes that flag on the main thread to notify listeners and the state
 * tree. Edits made on the plug-in side arrive as processor-listener callbacks. They pass through
 * enqueue into a lock-free queue and leave in sendEditsToHost as CLAP events.
 */
#include "clap/ParameterBridge.h"

#include "clap/TextCopy.h"
#include "engine/controls/ParameterTable.h"
#include "processor/PlainFloatParameter.h"
#include "processor/VeltraneAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace veltrane::clap
{
using namespace clap_abi;

clap_id parameterIdFor (const juce::String& parameterId) noexcept
{
    // FNV-1a over the UTF-8 bytes.
    uint32_t hash = 2166136261u;
    for (auto* p = parameterId.toRawUTF8(); *p != 0; ++p)
        hash = (hash ^ (uint8_t)*p) * 16777619u;
    // A hash that lands on invalidId, the value CLAP reserves for no parameter, is moved one below
    // it, so every parameter gets a usable id.
    return hash == invalidId ? hash - 1 : hash;
}

ParameterBridge::ParameterBridge (VeltraneAudioProcessor& p, const HostExtensions& h) : processor (p), host (h)
{
    // Entries keep the getParameters order, which getInfo relies on to pair entry i with table row
    // i; exact is set only when the parameter is a PlainFloatParameter.
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        jassert (ranged != nullptr);
        entries.push_back ({parameterIdFor (ranged->paramID), ranged, dynamic_cast<PlainFloatParameter*> (ranged),
                            plainValueSource (processor.parameters, ranged->paramID)});
    }
    // Pairs sort by id and then by index, so when two parameters share a hash, a lookup finds the
    // lower index.
    for (size_t i = 0; i < entries.size(); ++i)
        byId.emplace_back (entries[i].id, (int)i);
    std::sort (byId.begin(), byId.end());

    // One flag per entry, starting false; applyHostValue sets it and syncHostValues clears it.
    setByHost = std::make_unique<std::atomic<bool>[]> (entries.size());
    gestureOpen.assign (entries.size(), false);
    // The listener is added only after entries, byId and gestureOpen are sized, because its
    // callbacks index into them; the destructor removes it.
    processor.addListener (this);
}

ParameterBridge::~ParameterBridge() { processor.removeListener (this); }

int ParameterBridge::indexOf (clap_id id) const noexcept
{
    // Searching for (id, -1) finds the first pair with that id, since every stored index is at
    // least 0.
    const auto it = std::lower_bound (byId.begin(), byId.end(), std::make_pair (id, -1));
    return it != byId.end() && it->first == id ? it->second : -1;
}

const ParameterBridge::Entry* ParameterBridge::find (clap_id id) const noexcept
{
    const int index = indexOf (id);
    return index >= 0 ? &entries[(size_t)index] : nullptr;
}

uint32_t paramFlagsFor (const engine::ParameterRow& row) noexcept
{
    // Settings the engine never hears are kept for states and presets only: hosts neither list
    // nor automate them.
    if (row.use != engine::EngineUse::heard)
        return paramIsHidden | (row.kind != engine::ParameterKind::real ? paramIsStepped : 0u);
    if (engine::isModulatable (row))
        return paramIsAutomatable | paramIsModulatable;
    return paramIsAutomatable | (row.kind != engine::ParameterKind::real ? paramIsStepped : 0u);
}

bool ParameterBridge::getInfo (uint32_t index, clap_param_info& info) const
{
    if (index >= entries.size())
        return false;
    const auto& entry = entries[index];
    auto& parameter = *entry.parameter;
    // Entries follow the layout, which adds one parameter per table row in table order.
    const auto& row = engine::parameterTable[index];
    jassert (parameter.paramID == row.id);

    info = {};
    info.id = entry.id;
    info.flags = paramFlagsFor (row);
    // The bypass parameter keeps its table flags and gains the bypass flag on top.
    if (&parameter == processor.getBypassParameter())
        info.flags |= paramIsBypass;
    copyText (juce::String (row.name), info.name, nameSize);

    // The module path is the names of the parameter's groups joined with slashes, copied into the
    // fixed-size module field.
    juce::StringArray groups;
    for (auto* group : processor.getParameterTree().getGroupsForParameter (&parameter))
        groups.add (group->getName());
    copyText (groups.joinIntoString ("/"), info.module, pathSize);

    info.min_value = row.range.low;
    info.max_value = row.range.high;
    // A PlainFloatParameter gives its default in plain units directly; for other parameters the
    // normalised default is mapped back through their range.
    info.default_value = entry.exact != nullptr ? entry.exact->getDefaultPlainValue()
                                                : parameter.convertFrom0to1 (parameter.getDefaultValue());
    return true;
}

bool ParameterBridge::getValue (clap_id id, double& plainValue) const noexcept
{
    const auto* entry = find (id);
    if (entry == nullptr)
        return false;
    // Reads the same atomic the audio callback uses, so a value the host applied on the audio
    // thread is reported even before syncHostValues has run.
    plainValue = entry->plainValue->load();
    return true;
}

bool ParameterBridge::valueToText (clap_id id, double plainValue, char* text, uint32_t capacity) const
{
    const auto* entry = find (id);
    if (entry == nullptr || text == nullptr || capacity == 0 || !std::isfinite (plainValue))
        return false;
    auto& parameter = *entry->parameter;
    const auto& range = parameter.getNormalisableRange();
    // Out-of-range requests are clamped first: for a range of 0 to 100, a request for 150 formats
    // the text for 100.
    const auto plain = juce::jlimit (range.start, range.end, (float)plainValue);
    // One byte of capacity is held back for the terminating zero, so a capacity of 1 asks for an
    // empty text.
    const auto maximumLength = (int)capacity - 1;
    copyText (entry->exact != nullptr ? entry->exact->textForPlainValue (plain, maximumLength)
                                      : parameter.getText (parameter.convertTo0to1 (plain), maximumLength),
              text, capacity);
    return true;
}

bool ParameterBridge::textToValue (clap_id id, const char* text, double& plainValue) const
{
    const auto* entry = find (id);
    if (entry == nullptr || text == nullptr)
        return false;
    auto& parameter = *entry->parameter;
    const auto typed = juce::String::fromUTF8 (text);
    if (entry->exact != nullptr)
    {
        // A text that says no value is refused, so the host keeps the value it has.
        const auto read = entry->exact->readPlainValue (typed);
        // A refused text still writes 0 to the output before false is returned.
        plainValue = read.value_or (0.0f);
        return read.has_value();
    }
    // Other parameters parse through JUCE's getValueForText and their range; only a non-finite
    // result counts as a failure.
    plainValue = parameter.convertFrom0to1 (parameter.getValueForText (typed));
    return std::isfinite (plainValue);
}

void ParameterBridge::applyHostValue (const clap_event_param_value& event) noexcept
{
    const int index = indexOf (event.param_id);
    // Unknown ids and non-finite values are dropped; the value is then clamped to the parameter's
    // range.
    if (index < 0 || !std::isfinite (event.value))
        return;
    auto& entry = entries[(size_t)index];
    auto& parameter = *entry.parameter;
    const auto& range = parameter.getNormalisableRange();
    const auto plain = juce::jlimit (range.start, range.end, (float)event.value);

    // setValueNotifyingHost would take the listeners' locks here; the listeners hear of
    // the change on the main thread instead (syncHostValues).
    if (entry.exact != nullptr)
        entry.exact->setPlainValue (plain);
    else
    {
        parameter.setValue (parameter.convertTo0to1 (plain));
        // The atomic is written from the parameter's stored value converted back, not from the
        // event, so it holds whatever the parameter kept after setValue.
        entry.plainValue->store (parameter.convertFrom0to1 (parameter.getValue()));
    }
    // This release store pairs with the acquire exchange in syncHostValues, so once the main
    // thread sees the flag it also sees the value written above.
    setByHost[(size_t)index].store (true, std::memory_order_release);
}

void ParameterBridge::applyHostModulation (const clap_event_param_mod& event) noexcept
{
    const int index = indexOf (event.param_id);
    if (index < 0 || event.note_id != -1 || event.port_index != -1 || event.channel != -1 || event.key != -1)
        return;
    processor.setModulation ((size_t)index, event.amount);
}

namespace
{
std::optional<uint32_t> argbOf (const clap_color* colour) noexcept
{
    if (colour == nullptr)
        return std::nullopt;
    // Packs the colour as 0xAARRGGBB: alpha 255, red 16, green 32 and blue 48 give 0xFF102030. A
    // null colour gives no colour.
    return (uint32_t)colour->alpha << 24 | (uint32_t)colour->red << 16 | (uint32_t)colour->green << 8 | colour->blue;
}
} // namespace

void ParameterBridge::setHostMapping (clap_id id, bool mapped, const clap_color* colour)
{
    const int index = indexOf (id);
    if (index < 0 || !host.isMainThread())
        return;
    auto& indication = processor.hostIndications[(size_t)index];
    indication.mapped = mapped;
    // An unmapped parameter drops any colour the host sent.
    indication.mappingColour = mapped ? argbOf (colour) : std::nullopt;
}

void ParameterBridge::setHostAutomation (clap_id id, uint32_t state, const clap_color* colour)
{
    const int index = indexOf (id);
    if (index < 0 || !host.isMainThread())
        return;
    auto& indication = processor.hostIndications[(size_t)index];
    // States above the overriding value fall back to none, and the colour is kept only while some
    // automation state is shown.
    indication.automation = state <= paramIndicationAutomationOverriding ? (HostAutomation)state : HostAutomation::none;
    indication.automationColour = indication.automation != HostAutomation::none ? argbOf (colour) : std::nullopt;
}

void ParameterBridge::syncHostValues()
{
    static const juce::Identifier idProperty ("id"), valueProperty ("value");
    // The guard matters because sendValueChangedMessageToListeners also reaches this bridge's
    // audioProcessorParameterChanged. Without the guard, that callback would report the host's own
    // value back as a user edit.
    const ScopedHostChange hostChange (*this);

    for (size_t i = 0; i < entries.size(); ++i)
    {
        // The exchange reads and clears the flag in one step, so a value the audio thread applies
        // during this loop sets it again and is picked up on the next call.
        if (!setByHost[i].exchange (false, std::memory_order_acquire))
            continue;
        auto& entry = entries[i];
        entry.parameter->sendValueChangedMessageToListeners (entry.parameter->getValue());

        // The tree only learns of changes that went through its own listener, which the
        // audio thread bypassed; the saved state is written from the tree.
        auto child = processor.parameters.state.getChildWithProperty (idProperty, entry.parameter->paramID);
        const float plain = entry.plainValue->load();
        // The tree property is written only when it differs from the atomic, and with no undo
        // manager, so the change cannot be undone.
        if (child.isValid() && (float)child.getProperty (valueProperty) != plain)
            child.setProperty (valueProperty, plain, nullptr);
    }
}

// Edits are reported only from the main thread and outside a ScopedHostChange, so changes driven
// by the host or the saved state do not echo back.
bool ParameterBridge::acceptsPluginEdits() const noexcept { return !hostIsChanging && host.isMainThread(); }

void ParameterBridge::enqueue (OutgoingEvent::Kind kind, int index)
{
    if (index < 0 || (size_t)index >= entries.size())
        return;
    const auto i = (size_t)index;
    // Every event in one push carries this same plain value, read from the parameter at queueing
    // time.
    const double plain = plainValueOf (*entries[i].parameter);
    using Kind = OutgoingEvent::Kind;
    const auto event = [&] (Kind k) { return OutgoingEvent{k, (uint32_t)index, plain}; };

    bool queued = false;
    switch (kind)
    {
    case Kind::gestureBegin:
        if (!gestureOpen[i])
            gestureOpen[i] = queued = outgoing.pushAll (std::array{event (Kind::gestureBegin)});
        break;
    // For example, a preset that sets a parameter with no gesture open pushes begin, value and end
    // together or not at all; inside an open gesture only the value goes.
    case Kind::value:
        // A change without a gesture around it (a preset, a program) is told as one.
        queued = gestureOpen[i] ? outgoing.pushAll (std::array{event (Kind::value)})
                                : outgoing.pushAll (std::array{event (Kind::gestureBegin), event (Kind::value),
                                                               event (Kind::gestureEnd)});
        break;
    case Kind::gestureEnd:
        // An end without an open gesture is dropped; if the queue is full, the gesture stays open
        // so that a later end can still close it.
        if (gestureOpen[i] && outgoing.pushAll (std::array{event (Kind::gestureEnd)}))
            gestureOpen[i] = false, queued = true;
        break;
    }
    // The host is asked for a flush only when something entered the queue.
    if (queued)
        host.requestParameterFlush();
}

void ParameterBridge::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    // The value is read from the parameter: the normalised one passed here has lost the exact plain value.
    if (acceptsPluginEdits())
        enqueue (OutgoingEvent::Kind::value, index);
}

void ParameterBridge::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (acceptsPluginEdits())
        enqueue (OutgoingEvent::Kind::gestureBegin, index);
}

void ParameterBridge::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (acceptsPluginEdits())
        enqueue (OutgoingEvent::Kind::gestureEnd, index);
}

void ParameterBridge::sendEditsToHost (const clap_output_events* out) noexcept
{
    if (out == nullptr || out->try_push == nullptr)
        return;
    // Events are timed at frame 0 and marked live. Each one is popped only after try_push accepts
    // it, so a refused event stays at the front and the order is kept for the next flush.
    while (const auto* edit = outgoing.front())
    {
        // parameterIndex is always a valid entry index, since enqueue refuses any other.
        const auto& entry = entries[edit->parameterIndex];
        bool sent = false;
        if (edit->kind == OutgoingEvent::Kind::value)
        {
            clap_event_param_value event{};
            event.header = {sizeof (event), 0, coreEventSpace, eventParamValue, eventIsLive};
            event.param_id = entry.id;
            event.note_id = -1;
            // A value of -1 in note, port, channel and key marks the value as global rather than
            // aimed at one voice.
            event.port_index = event.channel = event.key = -1;
            event.value = edit->plainValue;
            sent = out->try_push (out, &event.header);
        }
        else
        {
            clap_event_param_gesture event{};
            const auto type =
                edit->kind == OutgoingEvent::Kind::gestureBegin ? eventParamGestureBegin : eventParamGestureEnd;
            event.header = {sizeof (event), 0, coreEventSpace, type, eventIsLive};
            event.param_id = entry.id;
            sent = out->try_push (out, &event.header);
        }
        if (!sent)
            return;
        outgoing.pop();
    }
}
} // namespace veltrane::clap
