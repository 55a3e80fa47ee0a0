/*
 * Checks the display text made for parameter values: each case gives a parameter id, a raw value
 * and the expected string, and runs that value through the formatter chosen by the id.
 */
#include "editor/ValueTexts.h"

#include <gtest/gtest.h>

namespace
{
namespace vt = veltrane::valueText;

TEST (ValueTexts, FormatsEachKindOfValue)
{
    struct Case
    {
        const char* parameterId;
        double value;
        const char* text;
    };
    // Cases near half-way (mix 0.125 gives 12, drive 0.135 gives 14) pin the rounding as the
    // formatter does it. The width cases read as the value over 1.5, capped at 100: 0.75 gives
    // 50.0, and 2.0 stops at 100.0.
    for (const auto& c : {Case{"mix", 0.333, "33"}, Case{"mix", 0.125, "12"}, Case{"duck", 1.0, "100"},
                          Case{"tail", 0.5, "50.0"}, Case{"diffusion", 0.1234, "12.3"}, Case{"epicEngine", 0.5, "50.0"},
                          Case{"bloom", 0.0, "0.0"}, Case{"drive", 0.125, "12%"}, Case{"drive", 0.135, "14%"},
                          Case{"width", 1.5, "100.0"}, Case{"width", 0.75, "50.0"}, Case{"width", 2.0, "100.0"},
                          Case{"repeat", 8.0, "8x"}, Case{"delayMs", 374.6, "375 ms"}, Case{"lowCut", 20.0, "20 Hz"},
                          Case{"highCut", 7200.4, "7200 Hz"}, Case{"damping", 20000.0, "20000 Hz"},
                          Case{"outputGain", -24.0, "-24.0 dB"}, Case{"outputGain", 1.26, "1.3 dB"}})
        EXPECT_EQ (vt::forParameter (c.parameterId) (c.value), c.text) << c.parameterId << " " << c.value;
}
} // namespace
