/*
 * Checks that each control, set on top of a base setting, audibly changes the engine's output. A
 * case's base is applied to plainSettings at 120 ms, and a copy also gets the change. The same
 * stereo noise burst is rendered through both. From the first echo on, their squared difference
 * must exceed a thousandth of the base output's energy.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace veltrane::engine;

namespace
{
using namespace veltrane::testing;

struct ControlCase
{
    const char* name;
    std::function<void (EngineParameters&)> base;
    std::function<void (EngineParameters&)> change;
};

class EngineControlAudible : public ::testing::TestWithParam<ControlCase>
{
};

// Every control that reaches the blocks changes what is heard after the first echo.
TEST_P (EngineControlAudible, ChangesTheOutput)
{
    auto settings = plainSettings (120.0f);
    GetParam().base (settings);
    auto changed = settings;
    GetParam().change (changed);

    // Two channels of one second at 48 kHz, with a 2400-sample (50 ms) burst at level 0.5.
    const auto input = noiseBurst (2, 48000, 2400, 0.5);
    const auto a = render (settings, input);
    const auto b = render (changed, input);
    double difference = 0.0, level = 0.0;
    // 5760 samples is the 120 ms delay at 48 kHz, so the comparison starts at the first echo.
    for (int c = 0; c < 2; ++c)
        for (int i = 5760; i < input.getNumSamples(); ++i)
        {
            const auto d = a.getSample (c, i) - b.getSample (c, i);
            ASSERT_TRUE (std::isfinite (b.getSample (c, i)));
            difference += d * d;
            level += a.getSample (c, i) * a.getSample (c, i);
        }
    // The threshold scales with the base output's level, so quieter settings are not held to an
    // absolute difference.
    EXPECT_GT (difference, 1.0e-3 * level) << GetParam().name;
}

void classic (EngineParameters&) {}
// Bases: classic leaves plainSettings as it is. feedbackEngine and cloud turn the feedback engine
// on with delay type 3 or 2. classicEpic sets epic to 0.6, so the tail case changes tail with epic
// already on.
void feedbackEngine (EngineParameters& p)
{
    p.feedbackEngineEnabled = true;
    p.delayType = 3;
}
void cloud (EngineParameters& p)
{
    p.feedbackEngineEnabled = true;
    p.delayType = 2;
}
void classicEpic (EngineParameters& p) { p.epicEngine = 0.6f; }

INSTANTIATE_TEST_SUITE_P (
    Controls, EngineControlAudible,
    ::testing::Values (ControlCase{"diffusion", classic, [] (EngineParameters& p) { p.diffusion = 1.0f; }},
                       ControlCase{"damping",
                                   [] (EngineParameters& p)
                                   {
                                       cloud (p);
                                       p.diffusion = 1.0f;
                                   },
                                   [] (EngineParameters& p) { p.dampingHz = 1000.0f; }},
                       ControlCase{"bloom", feedbackEngine, [] (EngineParameters& p) { p.bloom = 1.0f; }},
                       ControlCase{"density", cloud, [] (EngineParameters& p) { p.density = 1.0f; }},
                       ControlCase{"smear", feedbackEngine, [] (EngineParameters& p) { p.smear = 1.0f; }},
                       ControlCase{"classic epic", classic, [] (EngineParameters& p) { p.epicEngine = 1.0f; }},
                       ControlCase{"feedback-engine epic", feedbackEngine,
                                   [] (EngineParameters& p) { p.epicEngine = 1.0f; }},
                       ControlCase{"tail", classicEpic, [] (EngineParameters& p) { p.tail = 1.0f; }},
                       ControlCase{"drive", classic, [] (EngineParameters& p) { p.drive = 1.0f; }},
                       ControlCase{"type", classic, [] (EngineParameters& p) { p.delayType = 1; }}),
    [] (const auto& info)
    {
        // Spaces and hyphens become underscores, since gtest parameter names may hold only
        // letters, digits and underscores.
        std::string name = info.param.name;
        std::replace (name.begin(), name.end(), ' ', '_');
        std::replace (name.begin(), name.end(), '-', '_');
        return name;
    });
} // namespace
