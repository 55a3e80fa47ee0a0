#include "engine/blocks/EpicGrains.h"

#include "engine/controls/RateMatching.h"
#include "engine/lanes/FastMaths.h"
#include "engine/lanes/SilentStretch.h"

#include <cmath>

namespace veltrane::engine
{
void EpicGrains::prepare (double sampleRate)
{
    smoothing = lowPassAtRate (0.22, sampleRate);
    const auto samples = 0.04 * sampleRate;
    window = std::isfinite (samples) && samples > 256.0 ? samples : 256.0;
    phaseStep = 1.0 / window;
    windowSines.setSteps ({0.5 * phaseStep, 0.5 * phaseStep});
    lines.setLength (static_cast<int> (std::ceil (2.0 * window)) + 4);
    reset();
}

void EpicGrains::reset() noexcept
{
    lines.clear();
    phaseA = 0.0;
    phaseB = 0.5;
    windowSines.restart();
    smoothed = StereoLanes();
}

StereoLanes EpicGrains::smearGrains (StereoLanes x) noexcept
{
    if (lines.length() == 0)
        return x;

    // Each window reads its phase's share of a window behind the sample just written, which is
    // 1 sample back once written; at most a window and 1, well inside the line.
    lines.write (clampSafe (x));
    const auto h = lines.readLimited (phaseB * window + 1.0);
    const auto l = lines.readLimited (phaseA * window + 1.0);

    // Both window sines, sin (pi phase), in one evaluation. Between anchors the stepped sines
    // carry on past a phase's wrap as if it had not wrapped, which flips the sign alone:
    // the magnitude is the window (never negative for a phase in 0..1).
    const auto sines = absOf (windowSines.sineOf (StereoLanes (0.5 * phaseA, 0.5 * phaseB)));
    const auto sineA = sines.left(), sineB = sines.right();
    const auto v = (h * sineB + l * sineA) / (sineA + sineB + 1.0e-6);

    phaseA += phaseStep;
    if (phaseA >= 1.0)
        phaseA -= 1.0;
    phaseB += phaseStep;
    if (phaseB >= 1.0)
        phaseB -= 1.0;
    windowSines.advance();

    smoothed = smoothed + (v - smoothed) * smoothing;
    return clampSafe (smoothed);
}

void EpicGrains::advanceSilently (std::int64_t frames) noexcept
{
    if (lines.length() == 0)
        return;
    lines.advanceBy (frames);
    const auto phasesAfter = [this] (std::int64_t steps)
    {
        return StereoLanes (advanceSteppedPhase (phaseA, phaseStep, 1.0, steps),
                            advanceSteppedPhase (phaseB, phaseStep, 1.0, steps));
    };
    windowSines.skip (frames, [&] (std::int64_t steps) { return 0.5 * phasesAfter (steps); });
    const auto after = phasesAfter (frames);
    phaseA = after.left();
    phaseB = after.right();
}

bool EpicGrains::holdsAbove (double level) const noexcept
{
    return anyLaneAbove (std::array{smoothed}, level) || lines.holdsAbove (level);
}
} // namespace veltrane::engine
