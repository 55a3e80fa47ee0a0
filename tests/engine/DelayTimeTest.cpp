/*
 * Tests noteDivisionBeats, which maps a choice index to a length in beats and holds out-of-range
 * indices to the ends. Also tests delayLengthSamples, which gives a delay in samples from either
 * the tempo and note division or the free time. That delay is held to at least one sample, at most
 * eight seconds, and below the line's length.
 */
#include "engine/controls/DelayTime.h"

#include <gtest/gtest.h>

using namespace veltrane::engine;

TEST (NoteDivisions, TableKeepsItsChoiceOrder)
{
    const double expected[] = {4.0,       2.0,  3.0,   4.0 / 3.0, 1.0,   1.5, 2.0 / 3.0, 0.5,    0.75,
                               1.0 / 3.0, 0.25, 0.375, 1.0 / 6.0, 0.125, 6.0, 8.0 / 3.0, 0.1875, 1.0 / 12.0};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ (noteDivisionBeats (i), expected[i]) << i;
    // Out-of-range indices are held: negatives give entry 0 and anything past 17 gives the last
    // entry.
    EXPECT_EQ (noteDivisionBeats (-5), 4.0);
    EXPECT_EQ (noteDivisionBeats (40), 1.0 / 12.0);
}

namespace
{
struct LengthCase
{
    const char* name;
    bool tempoSync;
    int noteDivision;
    double bpm;
    float delayMs;
    double sampleRate;
    int lineLength;
    double expected;
};

class DelayLength : public ::testing::TestWithParam<LengthCase>
{
};
} // namespace

TEST_P (DelayLength, FollowsTempoOrFreeTime)
{
    const auto& c = GetParam();
    EngineParameters p;
    p.tempoSync = c.tempoSync;
    p.noteDivision = c.noteDivision;
    p.hostBpm = c.bpm;
    p.delayMs = c.delayMs;
    EXPECT_NEAR (delayLengthSamples (p, c.sampleRate, c.lineLength), c.expected, 1.0e-9);
}

// Worked values: division 17 is 1/12 beat, which at 300 BPM is 0.2 s / 12, or 800 samples at 48
// kHz. Division 14 is 6 beats, 18 s at 20 BPM, held to 8 s = 384000. A 1000-sample line holds a
// synced 24000 to 997. Tempo 5 acts as 20, giving 3 s = 144000.
INSTANTIATE_TEST_SUITE_P (
    Cases, DelayLength,
    ::testing::Values (
        LengthCase{"quarterAt120", true, 4, 120.0, 0.0f, 48000.0, 384005, 24000.0},
        LengthCase{"dottedEighthMatchesTheDefaultFreeTime", true, 8, 120.0, 0.0f, 48000.0, 384005, 18000.0},
        LengthCase{"default375Ms", false, 8, 120.0, 375.0f, 48000.0, 384005, 18000.0},
        LengthCase{"thirtySecondTripletAt300", true, 17, 300.0, 0.0f, 48000.0, 384005, 800.0},
        LengthCase{"dottedWholeAt20HoldsAtEightSeconds", true, 14, 20.0, 0.0f, 48000.0, 384005, 384000.0},
        LengthCase{"dottedWholeAt30HoldsAtEightSecondsOnALongerLine", true, 14, 30.0, 0.0f, 48000.0, 900000, 384000.0},
        LengthCase{"syncedTimeIsLimitedToAShortLine", true, 4, 120.0, 0.0f, 48000.0, 1000, 997.0},
        LengthCase{"tempoBelowTheRangeActsAs20", true, 4, 5.0, 0.0f, 48000.0, 384005, 144000.0},
        LengthCase{"freeTimeAboveEightSecondsIsEight", false, 0, 120.0, 20000.0f, 1000.0, 100000, 8000.0},
        LengthCase{"neverBelowOneSample", false, 0, 120.0, 1.0f, 100.0, 1000, 1.0},
        LengthCase{"tinyLineStillGivesOne", true, 0, 120.0, 0.0f, 48000.0, 3, 1.0}),
    [] (const auto& info) { return std::string (info.param.name); });
