// The engine picks its AVX2 build where that build exists and the CPU offers AVX2 and FMA, and
// the baseline build when asked to; both must give the same sound within the 1e-9 budget.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

using namespace veltrane::engine;
using namespace veltrane::testing;

namespace
{
void setIsaRequest (const char* value)
{
#ifdef _WIN32
    // "NAME=" with nothing after it removes the variable.
    _putenv ((std::string ("VELTRANE_ENGINE_ISA=") + value).c_str());
#else
    setenv ("VELTRANE_ENGINE_ISA", value, 1);
#endif
}

// Restores whatever the test run asked for (the suite also runs with the baseline requested).
class InstructionSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* requested = std::getenv ("VELTRANE_ENGINE_ISA");
        before = requested != nullptr ? requested : "";
    }
    void TearDown() override { setIsaRequest (before.c_str()); }

    std::string before;
};

bool cpuRunsAvx2Build()
{
#if VELTRANE_ENGINE_HAS_AVX2
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}
} // namespace

TEST_F (InstructionSetTest, WidestBuildByDefaultBaselineOnRequest)
{
    setIsaRequest ("");
    const DelayEngine chosen;
    EXPECT_STREQ (chosen.instructionSet(), cpuRunsAvx2Build() ? "avx2" : "baseline");

    setIsaRequest ("baseline");
    const DelayEngine baseline;
    EXPECT_STREQ (baseline.instructionSet(), "baseline");
}

TEST_F (InstructionSetTest, BothBuildsSoundTheSameWithinTheBudget)
{
    if (!cpuRunsAvx2Build())
        GTEST_SKIP() << "only the baseline build runs here (no AVX2 copy in this build, or a CPU without AVX2 "
                        "and FMA): there is no second build to compare with";
    const auto input = noiseBurst (2, 48000, 4800, 1.0);
    // The busiest setting with the diffusion on and the type between two voicings.
    auto settings = busySettings();
    settings.diffusion = 1.0f;
    settings.delayType = 2.6f;

    setIsaRequest ("");
    DelayEngine chosen;
    chosen.setParameters (settings);
    chosen.prepare (48000.0, 256, 2);
    setIsaRequest ("baseline");
    DelayEngine baseline;
    baseline.setParameters (settings);
    baseline.prepare (48000.0, 256, 2);

    const auto a = render (chosen, input, 256);
    const auto b = render (baseline, input, 256);
    double largest = 0.0, loudest = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
            loudest = std::max (loudest, std::abs (b.getSample (c, i)));
        }
    EXPECT_GT (loudest, 0.1); // the setting is heard
    EXPECT_LE (largest, 1e-9) << chosen.instructionSet() << " against baseline";
    std::ostringstream largestText;
    largestText << largest;
    RecordProperty ("largestDifference", largestText.str());
}
