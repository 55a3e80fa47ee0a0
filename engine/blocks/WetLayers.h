#pragma once

#include "engine/blocks/EpicNetwork.h"
#include "engine/controls/Voicing.h"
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
    StereoLanes process (const WetLayerInputs& in) noexcept;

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
    double epicAmount = 0.0; // the epic network runs above 0.001
};
} // namespace veltrane::engine
