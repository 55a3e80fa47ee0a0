/*
 * Each parameterised case alters one default EngineParameters record, passes it through
 * DelayEngine::setParameters and checks the record that storedParameters gives back, so the
 * clamps, spacings and forced values are seen exactly as the engine keeps them. A second test
 * sends two records in turn to show that a non-finite value is dropped in favour of the value
 * stored before it, while finite fields in the same call are still taken.
 */
#include "engine/controls/ParameterSanitiser.h"
#include "engine/builds/DelayEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace veltrane::engine;

namespace
{
// Quiet NaN and infinity are kept as floats so they can be written straight into the record's
// float fields.
constexpr float nanF = std::numeric_limits<float>::quiet_NaN();
constexpr float infF = std::numeric_limits<float>::infinity();

// One row of the suite: a name that becomes the test's suffix, a change made to a default record,
// and a check run on what the engine stored.
struct SanitiseCase
{
    const char* name;
    std::function<void (EngineParameters&)> change;
    std::function<void (const EngineParameters&)> check;
};

// Empty fixture; it only gives the suite its SanitiseCase parameter.
class Sanitising : public ::testing::TestWithParam<SanitiseCase>
{
};
} // namespace

TEST_P (Sanitising, StoresTheSafeValue)
{
    // Starts from the record's defaults, so every field the case leaves alone is already in range.
    EngineParameters incoming;
    GetParam().change (incoming);
    // A fresh engine for each case, so no earlier case's stored values can leak in as "last good"
    // values.
    DelayEngine engine;
    engine.setParameters (incoming);
    GetParam().check (engine.storedParameters());
}

INSTANTIATE_TEST_SUITE_P (
    EdgeCases, Sanitising,
    ::testing::Values (SanitiseCase{"highCutKeepsItsDistanceAboveTheLowCut",
                                    [] (auto& p)
                                    {
                                        // A low cut of 4000 Hz sits above this high cut, so the
                                        // stored high cut is pushed up to 4100 Hz, 100 Hz above
                                        // the low cut.
                                        p.highCutHz = 500.0f;
                                        p.lowCutHz = 4000.0f;
                                    },
                                    [] (const auto& s) { EXPECT_EQ (s.highCutHz, 4100.0f); }},
                       SanitiseCase{"highCutSpacingNeverPassesTheTop",
                                    [] (auto& p)
                                    {
                                        // Here the high cut is already at the 20000 Hz top, and
                                        // the check shows the spacing rule leaves it there rather
                                        // than moving it past the top.
                                        p.highCutHz = 20000.0f;
                                        p.lowCutHz = 4000.0f;
                                    },
                                    [] (const auto& s) { EXPECT_EQ (s.highCutHz, 20000.0f); }},
                       SanitiseCase{"nanDelayBeforeAnyGoodValueKeepsTheDefault", [] (auto& p) { p.delayMs = nanF; },
                                    [] (const auto& s) { EXPECT_EQ (s.delayMs, 375.0f); }},
                       SanitiseCase{"infiniteMixKeepsTheDefault", [] (auto& p) { p.mix = infF; },
                                    [] (const auto& s) { EXPECT_EQ (s.mix, 0.4f); }},
                       SanitiseCase{"repeatZeroIsOne", [] (auto& p) { p.repeat = 0; },
                                    [] (const auto& s) { EXPECT_EQ (s.repeat, 1); }},
                       SanitiseCase{"repeatAboveTheTopIs32", [] (auto& p) { p.repeat = 99; },
                                    [] (const auto& s) { EXPECT_EQ (s.repeat, 32); }},
                       SanitiseCase{"noteDivisionBeyondTheTableIsTheLast", [] (auto& p) { p.noteDivision = 25; },
                                    [] (const auto& s) { EXPECT_EQ (s.noteDivision, 17); }},
                       SanitiseCase{"negativeDelayTypeIsTheFirst", [] (auto& p) { p.delayType = -3; },
                                    [] (const auto& s) { EXPECT_EQ (s.delayType, 0); }},
                       SanitiseCase{"stereoModeBeyondTheListIsPing", [] (auto& p) { p.stereoMode = 7; },
                                    [] (const auto& s) { EXPECT_EQ (s.stereoMode, 2); }},
                       SanitiseCase{"delayBelowOneMsIsOneMs", [] (auto& p) { p.delayMs = 0.5f; },
                                    [] (const auto& s) { EXPECT_EQ (s.delayMs, 1.0f); }},
                       SanitiseCase{"feedbackAndPreDelayAreForced",
                                    [] (auto& p)
                                    {
                                        // Feedback and pre-delay end up at 0.6 and 0 whatever is
                                        // sent, matching the table's fixed values.
                                        p.feedback = 0.1f;
                                        p.preDelayMs = 250.0f;
                                    },
                                    [] (const auto& s)
                                    {
                                        EXPECT_EQ (s.feedback, 0.6f);
                                        EXPECT_EQ (s.preDelayMs, 0.0f);
                                    }},
                       SanitiseCase{"hostTempoIsClamped", [] (auto& p) { p.hostBpm = 1000.0; },
                                    [] (const auto& s) { EXPECT_EQ (s.hostBpm, 300.0); }},
                       SanitiseCase{"nanHostTempoKeepsTheStoredTempo",
                                    [] (auto& p) { p.hostBpm = std::numeric_limits<double>::quiet_NaN(); },
                                    [] (const auto& s) { EXPECT_EQ (s.hostBpm, 120.0); }},
                       SanitiseCase{"equaliserSettingsAreClampedToo",
                                    [] (auto& p)
                                    {
                                        // A Q of 0 goes up to the 0.1 floor, a 40 dB gain comes
                                        // down to the 12 dB ceiling, and minus infinity is not
                                        // clamped: the 1000 Hz default is kept instead.
                                        p.eqLowQ = 0.0f;
                                        p.eqHighGainDb = 40.0f;
                                        p.eqMidFreqHz = -infF;
                                    },
                                    [] (const auto& s)
                                    {
                                        EXPECT_EQ (s.eqLowQ, 0.1f);
                                        EXPECT_EQ (s.eqHighGainDb, 12.0f);
                                        EXPECT_EQ (s.eqMidFreqHz, 1000.0f);
                                    }},
                       SanitiseCase{"outputGainAndWidthAreClamped",
                                    [] (auto& p)
                                    {
                                        // Both values lie outside their ranges: -100 dB rises to
                                        // -24 dB and a width of 3 falls to 1.5.
                                        p.outputGainDb = -100.0f;
                                        p.width = 3.0f;
                                    },
                                    [] (const auto& s)
                                    {
                                        EXPECT_EQ (s.outputGainDb, -24.0f);
                                        EXPECT_EQ (s.width, 1.5f);
                                    }}),
    [] (const auto& info) { return std::string (info.param.name); });

// A good value stored first becomes the fallback: after 800 ms and 0.7, a NaN delay and a
// minus-infinite drive leave those two fields unchanged.
TEST (SanitisingHistory, NonFiniteSettingKeepsTheLastGoodValue)
{
    DelayEngine engine;
    EngineParameters p;
    p.delayMs = 800.0f;
    p.drive = 0.7f;
    engine.setParameters (p);

    p.delayMs = nanF;
    p.drive = -infF;
    // A finite field in the same call as the non-finite ones is still taken, so rejection happens
    // field by field, not for the whole record.
    p.mix = 0.9f;
    engine.setParameters (p);

    EXPECT_EQ (engine.storedParameters().delayMs, 800.0f);
    EXPECT_EQ (engine.storedParameters().drive, 0.7f);
    EXPECT_EQ (engine.storedParameters().mix, 0.9f);
}
