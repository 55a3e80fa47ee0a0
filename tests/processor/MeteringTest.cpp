#include "processor/Metering.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// The four-lane loop and the tail after it must agree with a plain comparison loop: the
// peak may sit in any lane or in the tail, and a NaN anywhere never wins.
TEST (MeteringTest, LargestMagnitudeMatchesThePlainComparisonEverywhere)
{
    for (int count = 0; count <= 11; ++count)
        for (int at = 0; at < count; ++at)
        {
            std::vector<float> samples (static_cast<size_t> (count), 0.25f);
            samples[static_cast<size_t> (at)] = -0.75f;
            EXPECT_EQ (veltrane::largestMagnitude (samples.data(), count), 0.75f)
                << count << " samples, peak at " << at;

            samples[static_cast<size_t> (at)] = nan;
            const float expected = count > 1 ? 0.25f : 0.0f;
            EXPECT_EQ (veltrane::largestMagnitude (samples.data(), count), expected)
                << count << " samples, NaN at " << at;
        }
}

TEST (MeteringTest, PeakOfAChannelReadsInfinityAsZeroAndTakesDoubles)
{
    juce::AudioBuffer<float> floats (1, 9);
    floats.clear();
    floats.setSample (0, 8, -infinity);
    EXPECT_EQ (veltrane::measurePeak (floats, 0), 0.0f);
    EXPECT_EQ (veltrane::measurePeak (floats, 1), 0.0f); // no such channel

    juce::AudioBuffer<double> doubles (1, 5);
    doubles.clear();
    doubles.setSample (0, 4, -0.5);
    doubles.setSample (0, 2, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (veltrane::measurePeak (doubles, 0), 0.5f);
}
} // namespace
