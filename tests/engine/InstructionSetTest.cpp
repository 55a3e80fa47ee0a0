// The engine picks its AVX2 build where that build exists and the CPU offers AVX2 and FMA, and
// the baseline build when asked to; both must give the same sound within the 1e-9 budget.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#ifdef _WIN32
#include <malloc.h>
#else
#include <alloca.h>
#endif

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

// Where a 16-byte aligned local of this frame sits against a 32-byte boundary, and what the
// engine renders from the frame below.
struct StackRun
{
    std::uintptr_t offsetFrom32 = 0;
    std::string instructionSet;
    AudioBuffer<double> output{0, 0};
};

[[gnu::noinline]] void renderInThisFrame (const EngineParameters& settings, const AudioBuffer<double>& input,
                                          StackRun& run)
{
    alignas (16) volatile char probe[16] = {};
    run.offsetFrom32 = reinterpret_cast<std::uintptr_t> (&probe[0]) % 32;
    // On the heap: the engine is aligned to 32 bytes, and holding it here would realign this frame.
    const auto engine = std::make_unique<DelayEngine>();
    engine->setParameters (settings);
    engine->prepare (48000.0, 256, 2);
    run.instructionSet = engine->instructionSet();
    run.output = render (*engine, input, 256);
}

// Renders on a new thread whose stack is first moved down by `shift` bytes: every frame of the
// engine below moves with it, so steps of 16 bytes put its stack slots on and off 32-byte
// boundaries (both calling conventions keep only 16-byte alignment).
StackRun renderOnShiftedStack (std::size_t shift, const EngineParameters& settings, const AudioBuffer<double>& input)
{
    StackRun run;
    std::thread thread (
        [&]
        {
            void* gap = alloca (shift + 1);
            asm volatile("" : : "r"(gap) : "memory");
            renderInThisFrame (settings, input, run);
        });
    thread.join();
    return run;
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

TEST_F (InstructionSetTest, BothBuildsFollowSettingsThatMoveEveryBlockAlike)
{
    if (!cpuRunsAvx2Build())
        GTEST_SKIP() << "only the baseline build runs here: there is no second build to compare with";
    // Every block moves the engine controls, the type between two voicings, the stereo mode and,
    // now and then, the voicing model, in blocks of several sizes, odd ones included: the AVX2
    // build works the voicings out several samples ahead, the baseline build one at a time.
    const auto input = noiseBurst (2, 9600, 9600, 0.5);
    const auto settingsFor = [] (int block)
    {
        auto p = busySettings();
        const auto wobble = [block] (double rate) { return static_cast<float> (0.5 + 0.5 * std::sin (block * rate)); };
        p.mix = wobble (0.11);
        p.width = 1.5f * wobble (0.17);
        p.diffusion = wobble (0.19);
        p.bloom = wobble (0.23);
        p.epicEngine = 0.3f + 0.7f * wobble (0.29);
        p.density = wobble (0.37);
        p.smear = wobble (0.41);
        p.tail = wobble (0.43);
        p.dampingHz = 2000.0f + 15000.0f * wobble (0.59);
        p.delayType = 2 + block % 2;
        p.stereoMode = block % 3;
        p.feedbackEngineEnabled = (block / 5) % 2 == 0;
        return p;
    };
    for (const int blockSize : {1, 3, 5, 64, 256})
    {
        setIsaRequest ("");
        DelayEngine chosen;
        setIsaRequest ("baseline");
        DelayEngine baseline;
        AudioBuffer<double> a (input), b (input);
        for (auto* engine : {&chosen, &baseline})
        {
            engine->setParameters (settingsFor (0));
            engine->prepare (48000.0, blockSize, 2);
        }
        for (int start = 0, block = 0; start < input.getNumSamples(); start += blockSize, ++block)
        {
            const int n = std::min (blockSize, input.getNumSamples() - start);
            for (auto [engine, output] : {std::pair{&chosen, &a}, std::pair{&baseline, &b}})
            {
                engine->setParameters (settingsFor (block));
                AudioBuffer<double> part (output->getArrayOfWritePointers(), 2, start, n);
                engine->process (part);
            }
        }
        double largest = 0.0, loudest = 0.0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
                loudest = std::max (loudest, std::abs (b.getSample (c, i)));
            }
        EXPECT_GT (loudest, 0.1) << blockSize;
        EXPECT_LE (largest, 1e-9) << chosen.instructionSet() << " against baseline, blocks of " << blockSize;
    }
}

// GCC for Windows cannot keep the stack 32-byte aligned for the wide registers the AVX2 build
// spills, so that build is assembled with unaligned vector moves only. Driving it from stacks
// shifted in 16-byte steps would fault on any aligned move left to a stack slot.
TEST_F (InstructionSetTest, Avx2BuildRunsOnStacksOffA32ByteBoundary)
{
    if (!cpuRunsAvx2Build())
        GTEST_SKIP() << "this build or CPU has no AVX2 engine";
    setIsaRequest ("");
    const auto input = noiseBurst (2, 24000, 4800, 1.0);
    auto settings = busySettings();
    settings.diffusion = 1.0f;

    const auto reference = render (settings, input);
    std::set<std::uintptr_t> offsetsSeen;
    for (const std::size_t shift : {0, 16, 32, 48, 8 * 16 + 16})
    {
        const auto run = renderOnShiftedStack (shift, settings, input);
        offsetsSeen.insert (run.offsetFrom32);
        EXPECT_EQ (run.instructionSet, "avx2");
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (std::memcmp (run.output.getReadPointer (c), reference.getReadPointer (c),
                                    sizeof (double) * static_cast<std::size_t> (input.getNumSamples())),
                       0)
                << "shift " << shift << ", channel " << c;
    }
    EXPECT_EQ (offsetsSeen, (std::set<std::uintptr_t>{0, 16})) << "the shifts did not move the frames across 32 bytes";
}
