#pragma once

#include "clap/abi/Events.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace veltrane::clap
{
// The host's transport as the processor sees it. Written by the audio thread from the
// transport of each block; read there and by the editor on the main thread, so every
// field is atomic. Without a transport, or without a tempo in it, the tempo is 120 BPM.
class HostPlayHead : public juce::AudioPlayHead
{
public:
    static constexpr double defaultBpm = 120.0;

    void update (const clap_abi::clap_event_transport* transport) noexcept;
    juce::Optional<PositionInfo> getPosition() const override;

private:
    std::atomic<double> bpm{defaultBpm};
    std::atomic<uint32_t> flags{0};
    std::atomic<double> ppqPosition{0.0}, ppqBarStart{0.0}, seconds{0.0};
    std::atomic<double> loopStart{0.0}, loopEnd{0.0};
    std::atomic<int> barNumber{0}, signatureNumerator{4}, signatureDenominator{4};
};
} // namespace veltrane::clap
