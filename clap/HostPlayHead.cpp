/*
 * Mirrors the host's CLAP transport into atomics so JUCE code can read it through the
 * AudioPlayHead interface. update copies each block's transport, turning its fixed-point beat and
 * second positions into doubles. getPosition rebuilds a PositionInfo from the stored values and
 * reports only the parts whose flag bits the host set.
 */
#include "clap/HostPlayHead.h"

#include <cmath>

namespace veltrane::clap
{
using namespace clap_abi;

void HostPlayHead::update (const clap_event_transport* transport) noexcept
{
    // Clearing the flags reports not playing and hides the beat, seconds, loop and signature
    // values still held from the last transport.
    if (transport == nullptr)
    {
        flags.store (0);
        bpm.store (defaultBpm);
        return;
    }
    const auto f = transport->flags;
    // A tempo is used only when it is flagged, finite and above zero; a host sending 0 or NaN, for
    // instance, leaves the play head at 120 BPM.
    const bool tempoUsable = (f & transportHasTempo) != 0 && std::isfinite (transport->tempo) && transport->tempo > 0.0;
    bpm.store (tempoUsable ? transport->tempo : defaultBpm);
    ppqPosition.store ((double)transport->song_pos_beats / fixedPointFactor);
    ppqBarStart.store ((double)transport->bar_start / fixedPointFactor);
    loopStart.store ((double)transport->loop_start_beats / fixedPointFactor);
    loopEnd.store ((double)transport->loop_end_beats / fixedPointFactor);
    seconds.store ((double)transport->song_pos_seconds / fixedPointFactor);
    barNumber.store (transport->bar_number);
    signatureNumerator.store (transport->tsig_num);
    signatureDenominator.store (transport->tsig_denom);
    flags.store (f);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> HostPlayHead::getPosition() const
{
    PositionInfo info;
    info.setBpm (bpm.load());
    const auto f = flags.load();
    info.setIsPlaying ((f & transportIsPlaying) != 0);
    info.setIsRecording ((f & transportIsRecording) != 0);
    info.setIsLooping ((f & transportIsLoopActive) != 0);
    if ((f & transportHasBeatsTimeline) != 0)
    {
        info.setPpqPosition (ppqPosition.load());
        info.setPpqPositionOfLastBarStart (ppqBarStart.load());
        info.setBarCount (barNumber.load());
        if ((f & transportIsLoopActive) != 0)
            info.setLoopPoints (LoopPoints{loopStart.load(), loopEnd.load()});
    }
    if ((f & transportHasSecondsTimeline) != 0)
        info.setTimeInSeconds (seconds.load());
    // Both parts must be positive, so a zero numerator or denominator never reaches JUCE even when
    // the flag is set.
    if ((f & transportHasTimeSignature) != 0 && signatureNumerator.load() > 0 && signatureDenominator.load() > 0)
        info.setTimeSignature (TimeSignature{signatureNumerator.load(), signatureDenominator.load()});
    return info;
}
} // namespace veltrane::clap
