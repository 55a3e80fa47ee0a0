// Reference renders of the engine, compared within 1e-9 absolute: every real change of the sound
// is far larger, while the last bits may differ between maths libraries and between equivalent
// (reordered, vectorised) forms of the arithmetic.
//
// The files in tests/data/engine were written by this engine itself: by renderCase below, run
// with VELTRANE_UPDATE_GOLDENS=1, through the per-sample loop then in DelayEngine::processFrame
// (commits 8f17482 and e2f88c8), today SignalChain::processFrame. So they prove that the sound
// has not changed since, not that it is right; the behaviour tests (echo timing, the feedback
// loop, the blocks' own tests) say what is right. Never regenerate them to make a change pass.
// Only after an intended change of the sound, regenerate them with
//   VELTRANE_UPDATE_GOLDENS=1 veltrane_engine_tests --gtest_filter='Renders/Golden*'
// and commit them together with that change, saying why the sound changed.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

using namespace veltrane::engine;

using namespace veltrane::testing;

namespace
{
// The files hold raw doubles copied straight to and from memory, so their byte order is the
// machine's own; this check stops a big-endian build at compile time instead of letting it misread
// every sample.
static_assert (std::endian::native == std::endian::little, "golden files hold little-endian doubles");

// At 16 kHz the 3072 frames last 192 ms, several times the longest delay set below (40 ms).
constexpr double goldenRate = 16000.0; // long enough renders for every block's delays, still small files
constexpr int goldenFrames = 3072;
// 3072 frames make 15 full blocks of 200 and a last one of 72, which the render loop clamps with
// std::min.
constexpr int goldenBlock = 200; // not a divisor of the length: the last block is short
// Compared per sample and absolutely, so samples near zero get the same allowance as loud ones.
constexpr double tolerance = 1e-9;

// One reference render: its name is both the test name and the file stem, settings edits default
// parameters into the starting state, and change, which may be empty, edits a copy of that state.
struct GoldenCase
{
    const char* name;
    // True feeds both channels a 160-frame noise burst peaking at 0.8; false feeds a single 0.9
    // impulse at frame 0.
    bool noiseInput;
    std::function<void (EngineParameters&)> settings;
    // Applied from block `changeAtBlock` on, to cover morphs and crossfades.
    std::function<void (EngineParameters&)> change;
    // Index of the first block rendered with the changed settings. With 200-frame blocks at 16
    // kHz, block 5 starts at frame 1000, 62.5 ms in. With an empty change, `after` equals
    // `before`, so this value has no effect.
    int changeAtBlock;
};

// The file is named after the case, so renaming a case needs its file renamed too; otherwise the
// size check reports it as missing.
std::filesystem::path goldenPath (const char* name)
{
    return std::filesystem::path (VELTRANE_TEST_DATA_DIR) / "engine" / (std::string (name) + ".f64");
}

// Renders in place: the input buffer becomes the output. It returns channel 0's 3072 frames
// followed by channel 1's, 6144 doubles in all.
std::vector<double> renderCase (const GoldenCase& c)
{
    EngineParameters before;
    c.settings (before);
    auto after = before;
    // Calling an empty std::function throws, so cases without a change pass {} and are skipped
    // here.
    if (c.change)
        c.change (after);

    auto buffer = c.noiseInput ? noiseBurst (2, goldenFrames, 160, 0.8) : impulse (2, goldenFrames, 0, 0.9);
    DelayEngine engine;
    engine.setParameters (before);
    // Parameters are set before prepare, so prepare starts from the case's initial settings;
    // goldenBlock is the largest block process will see, and the short last block stays within it.
    engine.prepare (goldenRate, goldenBlock, 2);
    for (int start = 0, index = 0; start < goldenFrames; start += goldenBlock, ++index)
    {
        // Settings are switched only at block boundaries, so where a morph begins depends on
        // goldenBlock as well. Changing the block size changes every render that has a change.
        engine.setParameters (index >= c.changeAtBlock ? after : before);
        // The block refers to frames start onward of buffer's own channels, so process writes its
        // output back into buffer, which is read out below.
        AudioBuffer<double> block (buffer.getArrayOfWritePointers(), 2, start,
                                   std::min (goldenBlock, goldenFrames - start));
        engine.process (block);
    }

    std::vector<double> samples;
    // Channel-major layout: index i is channel i / goldenFrames, frame i % goldenFrames. The
    // failure message decodes the first difference this way.
    for (int ch = 0; ch < 2; ++ch)
        samples.insert (samples.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + goldenFrames);
    return samples;
}

// A missing file opens as a failed stream and yields no bytes, so an empty vector comes back. A
// trailing partial double is dropped by the integer division. Either way, the size assertion in
// the test reports it.
std::vector<double> readGolden (const std::filesystem::path& path)
{
    std::ifstream file (path, std::ios::binary);
    std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    std::vector<double> samples (bytes.size() / sizeof (double));
    // Copied rather than cast, since a char vector's storage need not be aligned for double.
    std::memcpy (samples.data(), bytes.data(), samples.size() * sizeof (double));
    return samples;
}

// create_directories lets a first regeneration work when the data folder is absent. trunc keeps a
// shorter render from leaving an old tail behind.
void writeGolden (const std::filesystem::path& path, const std::vector<double>& samples)
{
    std::filesystem::create_directories (path.parent_path());
    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    file.write (reinterpret_cast<const char*> (samples.data()),
                static_cast<std::streamsize> (samples.size() * sizeof (double)));
}

// Empty fixture; it exists only to carry a GoldenCase parameter into TEST_P.
class Golden : public ::testing::TestWithParam<GoldenCase>
{
};
} // namespace

TEST_P (Golden, EngineReproducesItsReferenceRender)
{
    const auto& c = GetParam();
    const auto rendered = renderCase (c);
    const auto path = goldenPath (c.name);

    // Only the variable's presence is checked, so any value, even "0" or empty, regenerates. The
    // skip keeps the run from counting as a pass against the file it has just written.
    if (std::getenv ("VELTRANE_UPDATE_GOLDENS") != nullptr)
    {
        writeGolden (path, rendered);
        GTEST_SKIP() << "regenerated " << path;
    }

    const auto expected = readGolden (path);
    // ASSERT rather than EXPECT, so a size mismatch stops before the loop reads expected past its
    // end.
    ASSERT_EQ (expected.size(), rendered.size()) << "missing or truncated " << path;
    int differing = 0, first = -1;
    double largest = 0.0;
    for (size_t i = 0; i < rendered.size(); ++i)
    {
        const double difference = std::abs (rendered[i] - expected[i]);
        largest = std::max (largest, difference);
        // Every comparison with NaN is false, so writing the test as a negated <= lets a NaN
        // sample fail, where difference > tolerance would let it pass.
        if (!(difference <= tolerance)) // NaN counts as a difference
        {
            // first keeps the lowest index in channel-major order, so any differing channel 0
            // sample is reported before channel 1 ones, even if it comes later in time.
            if (first < 0)
                first = static_cast<int> (i);
            ++differing;
        }
    }
    // Kept in the XML report (--gtest_output=xml) so the margin can be read off a passing run.
    std::ostringstream largestText;
    largestText << largest;
    RecordProperty ("largestDifference", largestText.str());
    // For example, first = 3100 is reported as channel 1, frame 28. When nothing differs, first
    // stays -1 and std::max keeps the index in range, though the message is then not shown.
    EXPECT_EQ (differing, 0) << "largest difference " << largest << "; first at channel " << first / goldenFrames
                             << ", frame " << first % goldenFrames << ": " << rendered[(size_t)std::max (first, 0)]
                             << " instead of " << expected[(size_t)std::max (first, 0)];
}

// Each name must be unique and made only of letters and digits, since it becomes both a test name
// and a file name.
INSTANTIATE_TEST_SUITE_P (Renders, Golden,
                          ::testing::Values (GoldenCase{"impulseClassicSyncStraight",
                                                        false,
                                                        [] (auto& p)
                                                        {
                                                            // With tempoSync off, delayMs sets the time
                                                            // directly; the short delays give many repeats
                                                            // within 192 ms.
                                                            p.tempoSync = false;
                                                            p.delayMs = 20.0f;
                                                        },
                                                        {},
                                                        0},
                                             GoldenCase{"noiseClassicCloudCrossEpic",
                                                        true,
                                                        [] (auto& p)
                                                        {
                                                            p.tempoSync = false;
                                                            p.delayMs = 31.0f;
                                                            // Type numbers match the case names: 0 Sync, 1 Razo,
                                                            // 2 Cloud, 3 Gravity. stereoMode 1 is cross and 2 is
                                                            // ping.
                                                            p.delayType = 2;
                                                            p.stereoMode = 1;
                                                            p.diffusion = 0.8f;
                                                            p.epicEngine = 0.5f;
                                                            p.dampingHz = 6000.0f;
                                                        },
                                                        {},
                                                        0},
                                             GoldenCase{"impulseFeedbackEngineGravityPing",
                                                        false,
                                                        [] (auto& p)
                                                        {
                                                            p.tempoSync = false;
                                                            p.delayMs = 27.0f;
                                                            p.delayType = 3;
                                                            p.stereoMode = 2;
                                                            p.feedbackEngineEnabled = true;
                                                            p.bloom = 0.7f;
                                                            p.density = 0.6f;
                                                            p.smear = 0.5f;
                                                            p.drive = 0.4f;
                                                            p.lowCutHz = 120.0f;
                                                            p.highCutHz = 9000.0f;
                                                        },
                                                        {},
                                                        0},
                                             GoldenCase{"noiseFeedbackEngineRazoThrowDuck", true,
                                                        [] (auto& p)
                                                        {
                                                            // Throw turns on from block 5, frame 1000, while
                                                            // duck and narrowed width are already active.
                                                            p.tempoSync = false;
                                                            p.delayMs = 15.0f;
                                                            p.delayType = 1;
                                                            p.feedbackEngineEnabled = true;
                                                            p.duck = 0.6f;
                                                            p.width = 0.7f;
                                                            p.repeat = 20;
                                                        },
                                                        [] (auto& p) { p.throwActive = true; }, 5},
                                             GoldenCase{"noiseClassicTypeMorphAndTempoJump", true,
                                                        [] (auto& p)
                                                        {
                                                            // This case alone leaves tempoSync as
                                                            // EngineParameters initialises it and sets a note
                                                            // division and tempo. From block 4 (frame 800, 50
                                                            // ms) both the type and the tempo change, covering a
                                                            // type morph and a delay crossfade at once.
                                                            p.noteDivision = 13;
                                                            p.hostBpm = 120.0;
                                                            p.diffusion = 0.6f;
                                                            p.epicEngine = 0.3f;
                                                            p.mix = 0.7f;
                                                        },
                                                        [] (auto& p)
                                                        {
                                                            p.delayType = 3;
                                                            p.hostBpm = 90.0;
                                                        },
                                                        4},
                                             GoldenCase{"impulseFeedbackEngineCloudFreeze", false,
                                                        [] (auto& p)
                                                        {
                                                            // Freeze turns on from block 6, frame 1200, after
                                                            // the impulse has filled the Cloud lines at 40 ms.
                                                            p.tempoSync = false;
                                                            p.delayMs = 40.0f;
                                                            p.delayType = 2;
                                                            p.feedbackEngineEnabled = true;
                                                            p.bloom = 0.4f;
                                                            p.tail = 1.0f;
                                                            p.epicEngine = 0.9f;
                                                            p.outputGainDb = -3.0f;
                                                        },
                                                        [] (auto& p) { p.freeze = true; }, 6},
                                             GoldenCase{"noiseFeedbackEngineGravityFullMorphToSync", true,
                                                        [] (auto& p)
                                                        {
                                                            // Every feedback-path control is fully open here;
                                                            // from block 7, frame 1400, the type morphs from
                                                            // Gravity to Sync under that load.
                                                            p.tempoSync = false;
                                                            p.delayMs = 23.0f;
                                                            p.delayType = 3;
                                                            p.stereoMode = 2;
                                                            p.feedbackEngineEnabled = true;
                                                            p.diffusion = 1.0f;
                                                            p.bloom = 1.0f;
                                                            p.density = 1.0f;
                                                            p.smear = 1.0f;
                                                            p.epicEngine = 1.0f;
                                                            p.drive = 0.5f;
                                                            p.tail = 0.8f;
                                                            p.dampingHz = 3000.0f;
                                                        },
                                                        [] (auto& p) { p.delayType = 0; }, 7},
                                             GoldenCase{"impulseClassicSyncEpicThrowFreeze", false,
                                                        [] (auto& p)
                                                        {
                                                            p.tempoSync = false;
                                                            p.delayMs = 35.0f;
                                                            p.diffusion = 1.0f;
                                                            p.epicEngine = 1.0f;
                                                            p.tail = 0.2f;
                                                        },
                                                        [] (auto& p)
                                                        {
                                                            // Throw and freeze start together from block 4,
                                                            // frame 800.
                                                            p.throwActive = true;
                                                            p.freeze = true;
                                                        },
                                                        4},
                                             GoldenCase{"noiseClassicRazoEpicDriveToFeedbackEngine", true,
                                                        [] (auto& p)
                                                        {
                                                            p.tempoSync = false;
                                                            p.delayMs = 19.0f;
                                                            p.delayType = 1;
                                                            p.stereoMode = 1;
                                                            p.epicEngine = 0.7f;
                                                            p.drive = 1.0f;
                                                            p.diffusion = 0.7f;
                                                        },
                                                        [] (auto& p)
                                                        {
                                                            // The voicing model itself switches at block 5,
                                                            // frame 1000, along with two of its controls.
                                                            p.feedbackEngineEnabled = true;
                                                            p.density = 0.8f;
                                                            p.smear = 0.9f;
                                                        },
                                                        5}),
                          [] (const auto& info) { return std::string (info.param.name); });

// The tolerance is far below what any audible change does: an output a hundredth of a
// decibel louder, or a mix changed by a thousandth, moves the render by orders of magnitude more.
TEST (GoldenTolerance, IsFarBelowTheSmallestRealChange)
{
    // The same settings as the first reference case, fed noise so that every frame carries signal.
    const auto settings = [] (EngineParameters& p)
    {
        p.tempoSync = false;
        p.delayMs = 20.0f;
    };
    // The name is never used to open a file here; only renderCase's output is compared.
    const auto reference = renderCase ({"reference", true, settings, {}, 0});
    // A 0.01 dB gain multiplies samples by about 1.00115, so a sample near 0.1 moves by about
    // 1e-4, ten times the 1e-5 asked for below. The mix step adds 0.001 to whatever mix the
    // defaults give.
    const std::function<void (EngineParameters&)> changes[] = {[] (auto& p) { p.outputGainDb = 0.01f; },
                                                               [] (auto& p) { p.mix += 0.001f; }};
    for (const auto& change : changes)
    {
        const auto changed = renderCase ({"changed", true, settings, change, 0});
        double largest = 0.0;
        for (size_t i = 0; i < reference.size(); ++i)
            largest = std::max (largest, std::abs (reference[i] - changed[i]));
        // Only the largest difference over both channels must exceed 1e-5, ten thousand times the
        // tolerance; a single strongly moved sample is enough.
        EXPECT_GT (largest, 1e4 * tolerance);
    }
}
