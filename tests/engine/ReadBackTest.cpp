// The two-lane line reads must give each lane exactly what the single-line read gives, for
// every delay the clamps and the wrap treat differently.
#include "engine/lines/ReadBack.h"
#include "OneChannelForms.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

using namespace veltrane::engine;
using namespace veltrane::testing;

// Both lanes share one length and one write position; only the delays and contents differ.
TEST (ReadBack, PairedReadMatchesTheSingleReadBitForBit)
{
    constexpr int length = 37;
    // One line rises in a straight line and the other falls as a parabola, so reading from the
    // wrong line or the wrong slot would give a different value.
    std::vector<double> first (length), second (length);
    for (int i = 0; i < length; ++i)
    {
        first[(std::size_t)i] = 0.1 * i - 1.3;
        second[(std::size_t)i] = -0.07 * i * i + 0.5;
    }
    // A NaN delay is mixed in with the finite ones, and the results are compared by bit pattern,
    // so the paired read must treat NaN exactly as the single read does.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // Below 1, NaN, whole and fractional delays, the longest and beyond, reads across the wrap.
    const double delays[] = {-3.0, 0.0, 0.999, 1.0, 1.5, 4.25, 12.0, 34.9, 35.0, 35.5, 1.0e9, nan};
    // Write positions include 0 and 36, the last slot, so reads that cross the wrap from both ends
    // are covered.
    for (const int writePos : {0, 1, 5, 20, 36})
        for (std::size_t i = 0; i < std::size (delays); ++i)
        {
            // The right lane's delay is five entries further on, wrapping round the list, so the
            // two lanes never take the same delay in one call.
            const auto dl = delays[i], dr = delays[(i + 5) % std::size (delays)];
            const auto pair = readBackPair (first.data(), second.data(), length, writePos, StereoLanes (dl, dr));
            // Bit-pattern equality, so a NaN result must be a NaN with the same bits and a zero
            // must have the same sign.
            EXPECT_EQ (std::bit_cast<std::uint64_t> (pair.left()),
                       std::bit_cast<std::uint64_t> (readBack (first.data(), length, writePos, dl)))
                << writePos << " " << dl;
            EXPECT_EQ (std::bit_cast<std::uint64_t> (pair.right()),
                       std::bit_cast<std::uint64_t> (readBack (second.data(), length, writePos, dr)))
                << writePos << " " << dr;
        }
}

// Same check as above, but each line has its own length and write position.
TEST (ReadBack, TwoLinesOfTheirOwnLengthMatchTheSingleReadBitForBit)
{
    constexpr int firstLength = 37, secondLength = 23;
    std::vector<double> first (firstLength), second (secondLength);
    for (int i = 0; i < firstLength; ++i)
        first[(std::size_t)i] = 0.1 * i - 1.3;
    for (int i = 0; i < secondLength; ++i)
        second[(std::size_t)i] = -0.07 * i * i + 0.5;
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // As above, plus the shorter line's own limits (20.5, 21 and beyond).
    const double delays[] = {-3.0, 0.0, 0.999, 1.0, 1.5, 4.25, 12.0, 20.5, 21.0, 21.5, 34.9, 35.0, 35.5, 1.0e9, nan};
    struct Positions
    {
        int first, second;
    };
    // Positions include each line's last slot (36 and 22) and pairs where one line is at 0, so
    // each lane wraps on its own.
    for (const auto& pos : {Positions{0, 0}, Positions{1, 22}, Positions{5, 3}, Positions{20, 11}, Positions{36, 0}})
        for (std::size_t i = 0; i < std::size (delays); ++i)
        {
            // An offset of six pairs delays near one line's limits with delays near the other's.
            const auto dl = delays[i], dr = delays[(i + 6) % std::size (delays)];
            // Each lane is checked against a single read with that lane's own length and write
            // position, so neither line's length can leak into the other.
            const auto two = readBackTwo (first.data(), firstLength, pos.first, second.data(), secondLength, pos.second,
                                          StereoLanes (dl, dr));
            EXPECT_EQ (std::bit_cast<std::uint64_t> (two.left()),
                       std::bit_cast<std::uint64_t> (readBack (first.data(), firstLength, pos.first, dl)))
                << pos.first << " " << dl;
            EXPECT_EQ (std::bit_cast<std::uint64_t> (two.right()),
                       std::bit_cast<std::uint64_t> (readBack (second.data(), secondLength, pos.second, dr)))
                << pos.second << " " << dr;
        }
}
