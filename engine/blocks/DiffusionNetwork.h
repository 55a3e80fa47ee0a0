#pragma once

#include "engine/controls/Voicing.h"
#include "engine/lanes/SilentStretch.h"
#include "engine/lanes/StereoLanes.h"
#include "engine/lines/DelayLines.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace veltrane::engine
{
// Smears each echo into a short cloud: per channel, four allpass stages in series, each
// with a damping low-pass in its delay path. With diffuseMix 0 the stages still run and
// fill, but the output equals the input.
class DiffusionNetwork
{
public:
    static constexpr int stagesPerChannel = 4;

    // Sizes the stage buffers for the sample rate and clears them.
    void prepare (double sampleRate);
    void reset() noexcept;

    // Both channels at once, as the loop runs them. Inline: the loop calls it every sample.
    StereoLanes diffuse (StereoLanes x, const Voicing& voicing) noexcept
    {
        auto v = x;
        const StageCoefficients k (voicing);
        // Unprepared, the network has no stages and passes its input.
        if (!lines.empty())
        {
            for (std::size_t stage = 0; stage < stagesPerChannel; ++stage)
            {
                const auto left = lineOf (0, stage), right = lineOf (1, stage);
                StereoLanes written;
                v = allpassStage (lines.readWhole (left, right), lowPass[stage], v, k, written);
                lines.store (left, right, written);
            }
            lines.advanceAll();
        }
        return x + (v - x) * voicing.diffuseMix;
    }

    int stageLength (int channel, int stage) const noexcept;

    // Moves the stages on by `frames` frames of silence; whether anything held is above `level`.
    void advanceSilently (std::int64_t frames) noexcept { lines.advanceBy (frames); }
    bool holdsAbove (double level) const noexcept { return lines.holdsAbove (level) || anyLaneAbove (lowPass, level); }

private:
    // The voicing's stage coefficients, in both lanes. Taken out of the voicing once per
    // sample: the stages' buffer writes could alias it, so the compiler would otherwise load
    // them again for every stage.
    struct StageCoefficients
    {
        StereoLanes gain, dampCoef, dampBlend;

        explicit StageCoefficients (const Voicing& v) noexcept
            : gain (v.diffuseGain), dampCoef (v.diffuseDampCoef), dampBlend (v.diffuseDampBlend)
        {
        }
    };

    // One allpass stage with the damping low-pass in its delay path. `delayed` is what the
    // stage's slot held; returns the stage's output and sets `written` to the slot's new value.
    static StereoLanes allpassStage (StereoLanes delayed, StereoLanes& lowPass, StereoLanes in,
                                     const StageCoefficients& k, StereoLanes& written) noexcept
    {
        lowPass = lowPass + (delayed - lowPass) * k.dampCoef;
        const auto y = delayed + (lowPass - delayed) * k.dampBlend - k.gain * in;
        written = clampSafe (in + k.gain * y);
        return y;
    }

    // Every stage delays by its whole line: it reads the slot it is about to overwrite. The
    // sides' lengths differ, so each side has its own line; line 2 * stage + side.
    static constexpr std::size_t lineCount = 2 * stagesPerChannel;
    static constexpr std::size_t lineOf (int side, std::size_t stage) noexcept
    {
        return 2 * stage + static_cast<std::size_t> (side);
    }

    PackedWholeLines<lineCount> lines;
    // Each stage pair's damping low-pass states, left and right.
    std::array<StereoLanes, stagesPerChannel> lowPass;
};
} // namespace veltrane::engine
