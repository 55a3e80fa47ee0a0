#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <atomic>

namespace veltrane::lv2
{
// The host's transport as the processor sees it, from the time:Position objects that the host
// sends on the plug-in's atom input. Written on the audio thread, read there and by the window,
// so every field is atomic. Until the host tells a tempo, the tempo is 120 BPM.
class HostTransport : public juce::AudioPlayHead
{
public:
    static constexpr double defaultBpm = 120.0;

    explicit HostTransport (const LV2_URID_Map& map);

    // Audio thread: reads the positions the block's events carry; the last one counts.
    void read (const LV2_Atom_Sequence* events) noexcept;
    juce::Optional<PositionInfo> getPosition() const override;

private:
    void readPosition (const LV2_Atom_Object& position) noexcept;

    LV2_URID object, blank, position, bpmKey, speedKey, frameKey, barKey, barBeatKey, beatsPerBarKey, beatUnitKey;
    LV2_URID floatType, doubleType, intType, longType;
    std::atomic<double> bpm{defaultBpm}, speed{0.0}, bar{-1.0}, barBeat{0.0}, beatsPerBar{0.0}, beatUnit{0.0};
    std::atomic<int64_t> frame{-1};
    std::atomic<bool> told{false};
};
} // namespace veltrane::lv2
