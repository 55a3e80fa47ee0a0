#pragma once

#include "BlockSteps.h"
#include "engine/controls/Voicing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace veltrane::engine;
using veltrane::testing::processBoth;

// Checks a stereo block whose voicing gate, once closed, silences it and freezes its state:
// after a closed stretch fed with loud input it must continue exactly like a twin that
// never saw the closed stretch.
template <typename Block>
void expectClosedGateFreezesTheBlock (double sampleRate, const Voicing& open, const Voicing& closed, int fillSamples,
                                      int closedSamples, int replaySamples)
{
    Block held, uninterrupted;
    held.prepare (sampleRate);
    uninterrupted.prepare (sampleRate);
    for (int n = 0; n < fillSamples; ++n)
    {
        const auto x = std::sin (n * 0.01) * 0.5;
        processBoth (held, x, -x, open);
        processBoth (uninterrupted, x, -x, open);
    }
    for (int n = 0; n < closedSamples; ++n)
    {
        const auto out = processBoth (held, 1.0, 1.0, closed);
        ASSERT_EQ (out.left, 0.0);
        ASSERT_EQ (out.right, 0.0);
    }
    // Both twins must still ring with what they were filled with: two silent blocks would
    // agree without anything having been held.
    double loudest = 0.0;
    for (int n = 0; n < replaySamples; ++n)
    {
        const auto a = processBoth (held, 0.0, 0.0, open);
        const auto b = processBoth (uninterrupted, 0.0, 0.0, open);
        ASSERT_EQ (a.left, b.left) << n;
        ASSERT_EQ (a.right, b.right) << n;
        loudest = std::max ({loudest, std::abs (a.left), std::abs (a.right)});
    }
    EXPECT_GT (loudest, 1.0e-3) << "the block kept nothing to replay";
}
