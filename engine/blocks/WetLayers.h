#pragma once

#include "engine/blocks/EpicNetwork.h"
#include "engine/controls/Voicing.h"
#include "engine/lanes/EngineHelpers.h"
#include "engine/lanes/SteppedSines.h"
#include "engine/lanes/StereoLanes.h"

#include <cstdint>

namespace veltrane::engine
{
// The signals of one sample that the wet layers shape into the wet output.
struct WetLayerInputs
{
    StereoLanes wet;       // raw reads of the main lines
    StereoLanes diffused;  // diffusion network output
    StereoLanes bloom;     // bloom network output
    StereoLanes taps;      // density taps output
    StereoLanes gated;     // input after the freeze gate
    int writePosition = 0; // main-line write position before this sample's write
};

// The smoothed settings of one sample that the wet layers read besides the voicing.
struct WetLayerSettings
{
    double throwAmount = 0.0;
    double feedbackAmount = 0.0;
    double freezeAmount = 0.0;
    double epicAmount = 0.0;
    double tailAmount = 0.0;
    double typePosition = 0.0;
    double driveAmount = 0.0;
    TypeWeights weights;
};

// Shapes what the listener hears without touching what circulates: blends the raw echo
// toward its diffused version, adds type character, layers the diffusion, bloom and tap
// signals and the epic engine, wobbles the channels and drives the result.
class WetLayers
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;

    // Works out the coefficients; called whenever the smoothed settings move, and before the
    // first process after prepare.
    void setControls (const WetLayerSettings& settings, const Voicing& voicing) noexcept;

    // Inline: the loop calls it every sample.
    StereoLanes process (const WetLayerInputs& in) noexcept
    {
        const auto& c = coefficients;

        // Both channels as the lanes of one value; only the wobble mixes them.
        auto out = in.wet;
        const auto diffused = in.diffused;

        if (c.blend > 0.001)
            out = out + (diffused - out) * c.blend;

        if (c.saturation > 0.001)
            out = out + (softSaturate (out * c.saturationGain, saturationCurve) - out) * c.saturationMix;

        out = out + (c.diffusedLayer * diffused + c.bloomLayer * in.bloom + c.tapsLayer * in.taps) * c.layerNorm;

        if (epicAmount > 0.001)
        {
            const auto send = out * c.epicSend + in.gated * c.epicFeed;
            out = out + epicNetwork.process (send) * c.epicReturn;
        }

        if (c.wobbleDepth > 0.001)
        {
            // Restarts whenever the main write position wraps. Each side leans toward the other
            // by the cross amount, and the wobble adds the other side to the left and takes it
            // from the right.
            const auto wobble = wobbleSine.at (in.writePosition) * c.wobbleDepth;
            const auto lean = 0.24 * wobble;
            const auto other = swapped (out);
            out = out + (other - out) * c.wobbleCross + StereoLanes (lean, -lean) * other;
        }

        if (c.drive > 0.001)
            out = out + (softSaturate (c.drivePre * out, driveCurve) * c.drivePost - out) * c.driveMix;
        return out;
    }

    // Runs the epic network on by `frames` frames of silence, as process would with the
    // controls last set; whether anything held is above `level`.
    void advanceSilently (std::int64_t frames) noexcept
    {
        if (epicAmount > 0.001)
            epicNetwork.advanceSilently (frames);
    }
    bool holdsAbove (double level) const noexcept { return epicNetwork.holdsAbove (level); }

private:
    struct Coefficients
    {
        double intensity = 0.0;
        double blend = 0.0; // toward the diffusion
        double saturation = 0.0;
        double saturationMix = 0.0;
        double saturationGain = 1.0;
        double diffusedLayer = 0.0;
        double bloomLayer = 0.0;
        double tapsLayer = 0.0;
        double layerNorm = 1.0;
        double epicSend = 0.0;
        double epicFeed = 0.0;
        double epicReturn = 0.0;
        double wobbleDepth = 0.0;
        double wobbleCross = 0.0;
        double drive = 0.0;
        double driveMix = 0.0;
        double drivePre = 1.0;
        double drivePost = 1.0;
    };

    static Coefficients computeCoefficients (const WetLayerSettings& settings, const Voicing& voicing) noexcept;

    EpicNetwork epicNetwork;
    Coefficients coefficients;
    static constexpr double wobbleRadiansAtReference = 0.0037; // per position, at 48 kHz
    PositionSine wobbleSine{wobbleRadiansAtReference / 6.283185307179586};
    SaturationCurve saturationCurve, driveCurve; // of the coefficients' amounts
    double epicAmount = 0.0;                     // the epic network runs above 0.001
};
} // namespace veltrane::engine
