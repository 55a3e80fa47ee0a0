// The LV2 library's entry point. JUCE's LV2 client is compiled with its entry point renamed
// (cmake/Lv2Module.cmake); the descriptor exported here is JUCE's with two additions:
// - instantiation first hands JUCE the host's options in a form it reads;
// - a patch:Get from the host is answered with a patch:Set for every parameter, which JUCE's
//   client leaves unanswered (Ardour asks this way after restoring a session and otherwise shows
//   its property controls at 0).
// The instance handle stays JUCE's own: JUCE's state interface and editor cast it to its type.

#include "processor/PlainFloatParameter.h"
#include "processor/VeltraneAudioProcessor.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

// JUCE's LV2 entry point under its new name; a C symbol, so global.
extern "C" const LV2_Descriptor* veltrane_juce_lv2_descriptor (uint32_t index);

namespace veltrane::lv2
{
namespace
{
const LV2_Descriptor& juceDescriptor() { return *veltrane_juce_lv2_descriptor (0); }

const LV2_URID_Map* uridMap (const LV2_Feature* const* features)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, LV2_URID__map) == 0)
            return static_cast<const LV2_URID_Map*> ((*f)->data);
    return nullptr;
}

// Some hosts (Audacity 3.2 among them) give integer options such as the maximum block length as an
// atom:Int eight bytes long, the size of their own integers. JUCE reads an atom:Int only when it
// is four bytes long, finds no maximum block length and refuses to start. Eight bytes are what an
// atom:Long holds, so such options are passed on as one; the values are not copied.
std::vector<LV2_Options_Option> readableOptions (const LV2_Options_Option* options, const LV2_URID_Map& map)
{
    std::vector<LV2_Options_Option> copy;
    if (options == nullptr)
        return copy;
    const auto intType = map.map (map.handle, LV2_ATOM__Int);
    const auto longType = map.map (map.handle, LV2_ATOM__Long);
    for (auto* option = options; option->key != 0 || option->value != nullptr; ++option)
    {
        copy.push_back (*option);
        if (option->type == intType && option->size == sizeof (int64_t))
            copy.back().type = longType;
    }
    copy.push_back ({});
    return copy;
}

// What an instance needs to answer the host's patch:Get: its processor, its two control ports
// and the URIDs of the messages and of every parameter.
struct PropertyAnswers
{
    LV2_Handle handle = nullptr;
    VeltraneAudioProcessor* processor = nullptr;
    uint32_t controlPort = 0, notifyPort = 0;
    const LV2_Atom_Sequence* control = nullptr;
    LV2_Atom_Sequence* notify = nullptr;
    LV2_URID get = 0, set = 0, property = 0, value = 0, object = 0, blank = 0;
    LV2_Atom_Forge forge{};
    std::array<LV2_URID, engine::parameterCount> parameterUrids{};
    std::array<juce::RangedAudioParameter*, engine::parameterCount> parameters{};
};

// Instances by JUCE's handle. The audio thread finds its entry with atomic loads only; an
// instance beyond the last slot simply leaves patch:Get unanswered, as JUCE does.
std::array<std::atomic<PropertyAnswers*>, 64> answerSlots{};

PropertyAnswers* answersFor (LV2_Handle handle) noexcept
{
    for (auto& slot : answerSlots)
        if (auto* answers = slot.load (std::memory_order_acquire); answers != nullptr && answers->handle == handle)
            return answers;
    return nullptr;
}

std::unique_ptr<PropertyAnswers> makeAnswers (LV2_Handle handle, VeltraneAudioProcessor& processor,
                                              const LV2_URID_Map& map)
{
    auto answers = std::make_unique<PropertyAnswers>();
    answers->handle = handle;
    answers->processor = &processor;
    // JUCE numbers the audio inputs, then the outputs, then its control input and output.
    const auto audioPorts = (uint32_t)(processor.getTotalNumInputChannels() + processor.getTotalNumOutputChannels());
    answers->controlPort = audioPorts;
    answers->notifyPort = audioPorts + 1;
    const auto urid = [&] (const char* uri) { return map.map (map.handle, uri); };
    answers->get = urid (LV2_PATCH__Get);
    answers->set = urid (LV2_PATCH__Set);
    answers->property = urid (LV2_PATCH__property);
    answers->value = urid (LV2_PATCH__value);
    answers->object = urid (LV2_ATOM__Object);
    answers->blank = urid (LV2_ATOM__Blank);
    lv2_atom_forge_init (&answers->forge, const_cast<LV2_URID_Map*> (&map));
    for (size_t i = 0; i < engine::parameterCount; ++i)
    {
        const auto* id = engine::parameterTable[i].id;
        answers->parameterUrids[i] = urid ((juce::String (JucePlugin_LV2URI) + ":" + id).toRawUTF8());
        answers->parameters[i] = processor.parameters.getParameter (id);
    }
    return answers;
}

bool hostAsksForProperties (const PropertyAnswers& answers) noexcept
{
    if (answers.control == nullptr)
        return false;
    LV2_ATOM_SEQUENCE_FOREACH (answers.control, event)
    {
        if (event->body.type != answers.object && event->body.type != answers.blank)
            continue;
        if (reinterpret_cast<const LV2_Atom_Object*> (&event->body)->body.otype == answers.get)
            return true;
    }
    return false;
}

// Appends a patch:Set per parameter to what JUCE's run wrote into the notify sequence, as far as
// the host's buffer (`capacity` bytes of sequence body) holds whole messages.
void answerWithEveryValue (PropertyAnswers& answers, uint32_t capacity) noexcept
{
    auto* sequence = answers.notify;
    if (sequence == nullptr || sequence->atom.size >= capacity)
        return;
    auto* forge = &answers.forge;
    auto* end = reinterpret_cast<uint8_t*> (&sequence->body) + sequence->atom.size;
    lv2_atom_forge_set_buffer (forge, end, capacity - sequence->atom.size);
    uint32_t written = 0;
    for (size_t i = 0; i < answers.parameters.size(); ++i)
    {
        if (answers.parameters[i] == nullptr)
            continue;
        LV2_Atom_Forge_Frame frame;
        const bool fits = lv2_atom_forge_frame_time (forge, 0) != 0 &&
                          lv2_atom_forge_object (forge, &frame, 0, answers.set) != 0 &&
                          lv2_atom_forge_key (forge, answers.property) != 0 &&
                          lv2_atom_forge_urid (forge, answers.parameterUrids[i]) != 0 &&
                          lv2_atom_forge_key (forge, answers.value) != 0 &&
                          lv2_atom_forge_float (forge, plainValueOf (*answers.parameters[i])) != 0;
        if (!fits)
            break;
        lv2_atom_forge_pop (forge, &frame);
        written = forge->offset;
    }
    sequence->atom.size += written;
}

LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath,
                        const LV2_Feature* const* features)
{
    const auto& juce = juceDescriptor();
    const auto* map = uridMap (features);
    if (map == nullptr)
        return juce.instantiate (&juce, sampleRate, bundlePath, features);

    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> changed;
    std::vector<const LV2_Feature*> pointers;
    for (auto* const* f = features; *f != nullptr; ++f)
        changed.push_back (**f);
    for (auto& feature : changed)
        if (std::strcmp (feature.URI, LV2_OPTIONS__options) == 0)
        {
            options = readableOptions (static_cast<const LV2_Options_Option*> (feature.data), *map);
            feature.data = options.data();
        }
    for (auto& feature : changed)
        pointers.push_back (&feature);
    pointers.push_back (nullptr);

    auto* handle = juce.instantiate (&juce, sampleRate, bundlePath, pointers.data());
    auto* processor = VeltraneAudioProcessor::lastConstructedOnThisThread();
    if (handle != nullptr && processor != nullptr)
    {
        auto answers = makeAnswers (handle, *processor, *map);
        for (auto& slot : answerSlots)
        {
            PropertyAnswers* empty = nullptr;
            if (slot.compare_exchange_strong (empty, answers.get(), std::memory_order_acq_rel))
            {
                answers.release();
                break;
            }
        }
    }
    return handle;
}

void connectPort (LV2_Handle handle, uint32_t port, void* data)
{
    if (auto* answers = answersFor (handle))
    {
        if (port == answers->controlPort)
            answers->control = static_cast<const LV2_Atom_Sequence*> (data);
        else if (port == answers->notifyPort)
            answers->notify = static_cast<LV2_Atom_Sequence*> (data);
    }
    juceDescriptor().connect_port (handle, port, data);
}

void run (LV2_Handle handle, uint32_t frames)
{
    auto* answers = answersFor (handle);
    // The host gives the notify port's capacity as its size; JUCE's run overwrites it.
    const uint32_t capacity = answers != nullptr && answers->notify != nullptr ? answers->notify->atom.size : 0;
    const bool asked = answers != nullptr && hostAsksForProperties (*answers);
    juceDescriptor().run (handle, frames);
    if (asked)
        answerWithEveryValue (*answers, capacity);
}

void cleanup (LV2_Handle handle)
{
    for (auto& slot : answerSlots)
        if (auto* answers = slot.load (std::memory_order_acquire); answers != nullptr && answers->handle == handle)
        {
            slot.store (nullptr, std::memory_order_release);
            delete answers;
        }
    juceDescriptor().cleanup (handle);
}
} // namespace
} // namespace veltrane::lv2

// The library's exported entry: hosts look it up by this global C name.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    const auto* juce = veltrane_juce_lv2_descriptor (index);
    if (juce == nullptr)
        return nullptr;
    static const LV2_Descriptor descriptor = [juce]
    {
        auto own = *juce;
        own.instantiate = veltrane::lv2::instantiate;
        own.connect_port = veltrane::lv2::connectPort;
        own.run = veltrane::lv2::run;
        own.cleanup = veltrane::lv2::cleanup;
        return own;
    }();
    return &descriptor;
}
