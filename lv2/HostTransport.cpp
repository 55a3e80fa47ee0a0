/*
 * Turns the host's time:Position atoms into JUCE play-head information. The constructor maps every
 * URI it needs once. read scans a block's atom sequence for Position objects, and readPosition
 * stores each usable number in its atomic, keeping the earlier value when a key is missing or
 * invalid. getPosition builds a PositionInfo from those atomics on whichever thread asks, and
 * reports only the tempo until a Position has arrived.
 */
#include "lv2/HostTransport.h"

#include <lv2/atom/util.h>
#include <lv2/time/time.h>

#include <cmath>

namespace veltrane::lv2
{
namespace
{
// A number of any of the four atom number types, or NaN.
double numberIn (const LV2_Atom* atom, LV2_URID floatType, LV2_URID doubleType, LV2_URID intType,
                 LV2_URID longType) noexcept
{
    // Absent keys, other types, and bodies shorter than their type all give NaN, which every
    // caller treats as "not told".
    if (atom == nullptr)
        return std::nan ("");
    if (atom->type == floatType && atom->size >= sizeof (float))
        return ((const LV2_Atom_Float*)atom)->body;
    if (atom->type == doubleType && atom->size >= sizeof (double))
        return ((const LV2_Atom_Double*)atom)->body;
    if (atom->type == intType && atom->size >= sizeof (int32_t))
        return ((const LV2_Atom_Int*)atom)->body;
    if (atom->type == longType && atom->size >= sizeof (int64_t))
        return (double)((const LV2_Atom_Long*)atom)->body;
    return std::nan ("");
}
} // namespace

HostTransport::HostTransport (const LV2_URID_Map& map)
{
    const auto urid = [&] (const char* uri) { return map.map (map.handle, uri); };
    object = urid (LV2_ATOM__Object);
    blank = urid (LV2_ATOM__Blank);
    position = urid (LV2_TIME__Position);
    bpmKey = urid (LV2_TIME__beatsPerMinute);
    speedKey = urid (LV2_TIME__speed);
    frameKey = urid (LV2_TIME__frame);
    barKey = urid (LV2_TIME__bar);
    barBeatKey = urid (LV2_TIME__barBeat);
    beatsPerBarKey = urid (LV2_TIME__beatsPerBar);
    beatUnitKey = urid (LV2_TIME__beatUnit);
    floatType = urid (LV2_ATOM__Float);
    doubleType = urid (LV2_ATOM__Double);
    intType = urid (LV2_ATOM__Int);
    longType = urid (LV2_ATOM__Long);
}

void HostTransport::read (const LV2_Atom_Sequence* events) noexcept
{
    // A body shorter than the sequence header holds no events, and this check keeps the foreach
    // from walking past it.
    if (events == nullptr || events->atom.size < sizeof (LV2_Atom_Sequence_Body))
        return;
    LV2_ATOM_SEQUENCE_FOREACH (events, event)
    {
        // Objects arrive typed as either atom:Object or atom:Blank; all other events are skipped.
        if (event->body.type != object && event->body.type != blank)
            continue;
        const auto& candidate = *reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        if (candidate.body.otype == position)
            readPosition (candidate);
    }
}

void HostTransport::readPosition (const LV2_Atom_Object& message) noexcept
{
    const LV2_Atom *tempo = nullptr, *rate = nullptr, *time = nullptr, *barAtom = nullptr, *beatAtom = nullptr,
                   *perBar = nullptr, *unit = nullptr;
    // The key list ends with 0, and any key the object lacks leaves its pointer null.
    lv2_atom_object_get (&message, bpmKey, &tempo, speedKey, &rate, frameKey, &time, barKey, &barAtom, barBeatKey,
                         &beatAtom, beatsPerBarKey, &perBar, beatUnitKey, &unit, 0);
    const auto number = [this] (const LV2_Atom* atom)
    { return numberIn (atom, floatType, doubleType, intType, longType); };
    // Tempo, beats per bar and beat unit must be positive as well as finite, so a zero from the
    // host never reaches the 4.0 / unit division in getPosition.
    if (const double value = number (tempo); std::isfinite (value) && value > 0.0)
        bpm.store (value);
    if (const double value = number (rate); std::isfinite (value))
        speed.store (value);
    // The frame is truncated toward zero. A negative frame is still stored, but getPosition leaves
    // it out.
    if (const double value = number (time); std::isfinite (value))
        frame.store ((int64_t)value);
    if (const double value = number (barAtom); std::isfinite (value))
        bar.store (value);
    if (const double value = number (beatAtom); std::isfinite (value))
        barBeat.store (value);
    if (const double value = number (perBar); std::isfinite (value) && value > 0.0)
        beatsPerBar.store (value);
    if (const double value = number (unit); std::isfinite (value) && value > 0.0)
        beatUnit.store (value);
    // Set even when no key was usable, so from now on getPosition also reports the playing state.
    told.store (true);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> HostTransport::getPosition() const
{
    PositionInfo info;
    info.setBpm (bpm.load());
    // Before any Position arrives, only the tempo is reported, which is 120 BPM unless told
    // otherwise.
    if (!told.load())
        return info;
    // Any nonzero speed, forward or backward, counts as playing.
    info.setIsPlaying (speed.load() != 0.0);
    if (const auto samples = frame.load(); samples >= 0)
        info.setTimeInSamples (samples);
    const double perBar = beatsPerBar.load(), unit = beatUnit.load();
    // The initial zero means no signature has been told yet, and the bar position is derived only
    // once one has.
    if (perBar > 0.0 && unit > 0.0)
    {
        // A fractional signature is truncated to whole numbers.
        info.setTimeSignature (TimeSignature{(int)perBar, (int)unit});
        if (const double barIndex = bar.load(); barIndex >= 0.0)
        {
            // Quarter notes, as JUCE counts them: a beat of the signature is 4 / unit of them.
            const double quartersPerBeat = 4.0 / unit;
            info.setBarCount ((int64_t)barIndex);
            // Worked example: in 6/8 at bar 2, beat 3, quartersPerBeat is 0.5, so the last bar
            // starts at 2·6·0.5 = 6 quarters and the position is (12 + 3)·0.5 = 7.5.
            info.setPpqPositionOfLastBarStart (barIndex * perBar * quartersPerBeat);
            info.setPpqPosition ((barIndex * perBar + barBeat.load()) * quartersPerBeat);
        }
    }
    return info;
}
} // namespace veltrane::lv2
