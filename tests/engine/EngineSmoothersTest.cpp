/*
 * Tests shapeFeedback, which turns the feedback setting into the loop's amount, and
 * EngineSmoothers, which turns EngineParameters into per-sample controls. Those controls are read
 * from SmoothedControls by name, or by a name and a lane. prepare snaps every control to its
 * setting. setTargets starts a linear ramp of 1920 next() calls at 48 kHz, and a repeated target
 * does not restart it. Each ramp lands exactly on its target, and resting holds only once none is
 * running. An unusable rate gives neutral filter values and no ramp.
 */
#include "engine/controls/EngineSmoothers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace veltrane::engine;

TEST (ShapeFeedback, FixedSettingGivesTheLoopsAmount)
{
    // The float 0.6f is cast to double before the exact comparison. Inputs above 1 and below 0
    // give the same values as 1 and 0.
    EXPECT_EQ (shapeFeedback (static_cast<double> (0.6f)), 0.6027656319783409);
    EXPECT_DOUBLE_EQ (shapeFeedback (0.0), 0.0);
    EXPECT_DOUBLE_EQ (shapeFeedback (1.0), 0.6755);
    EXPECT_DOUBLE_EQ (shapeFeedback (7.0), 0.6755);
    EXPECT_DOUBLE_EQ (shapeFeedback (-1.0), 0.0);
}

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int rampSteps = 1920; // 40 ms at 48 kHz
} // namespace

TEST (EngineSmoothers, PrepareSnapsToTheStoredSettingsWithoutARamp)
{
    EngineParameters p;
    p.mix = 0.25f;
    p.repeat = 12;
    p.delayType = 3;
    p.freeze = true;
    p.outputGainDb = -24.0f;
    p.stereoMode = 2;

    EngineSmoothers smoothers;
    smoothers.prepare (p, sampleRate);
    const auto c = smoothers.next();
    EXPECT_EQ (c["mix"], static_cast<double> (0.25f));
    EXPECT_EQ (c["repeat"], 12.0);
    EXPECT_EQ (c["delayType"], 3.0);
    EXPECT_EQ (c["freeze"], 1.0);
    EXPECT_EQ (c["throw"], 0.0);
    // -24 dB is 10^(-24/20), about 0.0631.
    EXPECT_NEAR (c["outputGain"], 0.0631, 1.0e-4);
    EXPECT_DOUBLE_EQ (c["feedback"], 0.6027656319783409);
    // Whatever the mode, the stereo gains start from Cross and the first block ramps them.
    EXPECT_EQ ((c[{"stereoMode", straightGain}]), 1.0);
    EXPECT_EQ ((c[{"stereoMode", crossGain}]), 0.22);
    EXPECT_EQ ((c[{"stereoMode", pingAmount}]), 0.0);
}

TEST (EngineSmoothers, StereoModeChangeRampsLinearlyOver40Ms)
{
    EngineParameters p;
    EngineSmoothers smoothers;
    smoothers.prepare (p, sampleRate);
    smoothers.setTargets (p, sampleRate);
    for (int i = 0; i < rampSteps; ++i)
        smoothers.next();
    // After a full ramp at default settings the cross gain has reached 0. Default targets are
    // straight 1, cross 0 and ping 0, the start of the mode-2 ramp below.
    EXPECT_EQ ((smoothers.next()[{"stereoMode", crossGain}]), 0.0);

    p.stereoMode = 2;
    smoothers.setTargets (p, sampleRate);
    SmoothedControls c;
    for (int i = 1; i <= rampSteps; ++i)
    {
        c = smoothers.next();
        // Half way, at step 960, each gain sits at the mean of its ends: (1 + 0.18) / 2 = 0.59, (0
        // + 0.92) / 2 = 0.46 and (0 + 1) / 2 = 0.5.
        if (i == rampSteps / 2)
        {
            EXPECT_NEAR ((c[{"stereoMode", straightGain}]), (1.0 + 0.18) / 2.0, 1.0e-12);
            EXPECT_NEAR ((c[{"stereoMode", crossGain}]), 0.46, 1.0e-12);
            EXPECT_NEAR ((c[{"stereoMode", pingAmount}]), 0.5, 1.0e-12);
        }
    }
    // The last step lands exactly on the target.
    EXPECT_EQ ((c[{"stereoMode", straightGain}]), 0.18);
    EXPECT_EQ ((c[{"stereoMode", crossGain}]), 0.92);
    EXPECT_EQ ((c[{"stereoMode", pingAmount}]), 1.0);
    EXPECT_EQ ((smoothers.next()[{"stereoMode", pingAmount}]), 1.0);
}

TEST (EngineSmoothers, RepeatedTargetDoesNotRestartTheRamp)
{
    EngineParameters p;
    EngineSmoothers smoothers;
    smoothers.prepare (p, sampleRate);
    p.mix = 1.0f;
    smoothers.setTargets (p, sampleRate);
    for (int i = 0; i < rampSteps / 2; ++i)
        smoothers.next();
    smoothers.setTargets (p, sampleRate); // same target again: the ramp goes on
    SmoothedControls c;
    for (int i = 0; i < rampSteps / 2; ++i)
        c = smoothers.next();
    // 960 steps before and 960 after the repeated target add up to one ramp, so mix is exactly 1
    // only if the ramp went on.
    EXPECT_EQ (c["mix"], 1.0);
}

TEST (EngineSmoothers, OutputLevelFollowsDecibels)
{
    struct Case
    {
        float db;
        double level;
    };
    // The level is 10^(dB / 20): -24 dB gives 10^-1.2, and 12 dB gives 10^0.6.
    for (const auto& k : {Case{-24.0f, std::pow (10.0, -1.2)}, Case{0.0f, 1.0}, Case{12.0f, std::pow (10.0, 0.6)}})
    {
        EngineParameters p;
        p.outputGainDb = k.db;
        EngineSmoothers smoothers;
        smoothers.prepare (p, sampleRate);
        EXPECT_DOUBLE_EQ (smoothers.next()["outputGain"], k.level) << k.db;
    }
}

TEST (EngineSmoothers, UnusableSampleRateGivesNeutralCoefficientsAndNoRamp)
{
    EngineParameters p;
    EngineSmoothers smoothers;
    smoothers.prepare (p, 0.0);
    auto c = smoothers.next();
    // At rate 0 both cut values report 0.5 and damping 1, and setTargets moves mix straight to 1
    // on the next step.
    EXPECT_EQ (c["lowCut"], 0.5);
    EXPECT_EQ (c["highCut"], 0.5);
    EXPECT_EQ (c["damping"], 1.0);

    p.mix = 1.0f;
    smoothers.setTargets (p, 0.0);
    EXPECT_EQ (smoothers.next()["mix"], 1.0);
}

TEST (EngineSmoothers, RampsStartedInDifferentBlocksEachEndOnTheirOwnStep)
{
    // Mix starts ramping first, width a third of the way in, and mix is retargeted half way:
    // every ramp follows its own straight line from where it was when its target came, lands
    // exactly on the target after its own length, and the smoothers rest only after the last.
    EngineParameters p;
    EngineSmoothers smoothers;
    smoothers.prepare (p, sampleRate);
    smoothers.setTargets (p, sampleRate);
    for (int i = 0; i < rampSteps + 1; ++i)
        smoothers.next();
    ASSERT_TRUE (smoothers.resting());

    struct Ramp
    {
        double from, to;
        int start;
        // Linear from `from` to `to` over rampSteps steps after start, and exactly `to` once those
        // steps are done.
        double at (int step) const noexcept
        {
            const auto done = std::min (step - start, rampSteps);
            return done == rampSteps ? to : from + (to - from) * done / rampSteps;
        }
    };
    const auto widthFrom = static_cast<double> (p.width), mixFrom = static_cast<double> (p.mix);
    // Mix ramps from step 0 and width from step 640. Mix is retargeted at step 960, and width ends
    // at 2560.
    Ramp mix{mixFrom, 1.0, 0}, width{widthFrom, 0.25, rampSteps / 3};
    p.mix = 1.0f;
    smoothers.setTargets (p, sampleRate);
    const int retarget = rampSteps / 2, last = width.start + rampSteps;
    for (int step = 1; step <= retarget + rampSteps + 2; ++step)
    {
        // Setting a target just before next() on step start + 1 makes that step the ramp's first.
        if (step == width.start + 1)
        {
            p.width = 0.25f;
            smoothers.setTargets (p, sampleRate);
        }
        if (step == retarget + 1)
        {
            // The new mix ramp starts from where the old one stood at step 960, so the expected
            // line needs that new origin.
            mix = {mix.at (retarget), 0.5, retarget};
            p.mix = 0.5f;
            smoothers.setTargets (p, sampleRate);
        }
        const auto& c = smoothers.next();
        const auto w = step <= width.start ? widthFrom : width.at (step);
        ASSERT_NEAR (c["mix"], mix.at (step), 1.0e-12) << step;
        ASSERT_NEAR (c["width"], w, 1.0e-12) << step;
        if (step == last)
        {
            EXPECT_EQ (c["width"], 0.25);
        }
        if (step == retarget + rampSteps)
        {
            EXPECT_EQ (c["mix"], 0.5);
        }
        // Resting holds only from step 2880, when the retargeted mix ramp ends, although width
        // stopped at 2560.
        EXPECT_EQ (smoothers.resting(), step >= retarget + rampSteps) << step;
    }
}
