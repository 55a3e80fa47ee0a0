#include "engine/lines/PackedLines.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace veltrane::engine;

namespace
{
constexpr std::array<int, 8> lengths{1, 2, 3, 5, 8, 13, 4, 7};

// Writes a numbered sample into every line each step and checks what each slot held: line n
// gives back what went in exactly its length before, through many wraps, whether the lines move
// on all together or one by one.
void checkDelays (bool together)
{
    PackedLines<8> lines;
    lines.setLengths (lengths);
    for (int step = 0; step < 60; ++step)
    {
        for (std::size_t line = 0; line < lengths.size(); ++line)
        {
            const double expected = step >= lengths[line] ? 100.0 * (double)line + step - lengths[line] : 0.0;
            ASSERT_EQ (lines.slotOf (line), expected) << "line " << line << ", step " << step;
            lines.slotOf (line) = 100.0 * (double)line + step;
        }
        if (together)
            lines.advanceAll();
        else
            for (std::size_t line = 0; line < lengths.size(); ++line)
                lines.advance (line);
    }
}
} // namespace

TEST (PackedLines, EachLineDelaysByItsLengthMovingTogetherOrOneByOne)
{
    checkDelays (true);
    checkDelays (false);
}

TEST (PackedLines, PairsReadAndWriteTheirTwoLinesAndClearEmptiesEverything)
{
    PackedLines<8> lines;
    lines.setLengths (lengths);
    lines.store (3, 6, StereoLanes (0.25, -0.5));
    EXPECT_EQ (lines.slotOf (3), 0.25);
    EXPECT_EQ (lines.slotOf (6), -0.5);
    EXPECT_EQ (lines.slotsOf (6, 3).left(), -0.5);

    lines.clear();
    for (std::size_t line = 0; line < lengths.size(); ++line)
        EXPECT_EQ (lines.slotOf (line), 0.0);
    EXPECT_EQ (lines.length (5), 13);
    EXPECT_TRUE (PackedLines<4>().empty());
}
