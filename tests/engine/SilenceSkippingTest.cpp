// Silence skipping: once everything the engine holds has died away, frames of silent input
// are not run one by one, yet what runs free (line positions, LFO and grain phases,
// crossfades, envelopes) jumps to where the per-sample loop would have taken it. Every render
// here is compared with the same render with skipping switched off, which runs every frame
// through the loop as the golden renders were made.

#include "EngineTestSupport.h"

#include "engine/lanes/SilentStretch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace veltrane::engine;
using namespace veltrane::testing;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// The loop the jump stands in for.
double stepPhase (double phase, double step, double wrapAt, std::int64_t frames)
{
    for (std::int64_t i = 0; i < frames; ++i)
    {
        phase += step;
        if (phase >= wrapAt)
            phase -= wrapAt;
    }
    return phase;
}

struct PhaseCase
{
    double phase, step, wrapAt;
    std::int64_t frames;
};

TEST (SteppedPhase, JumpLandsBitForBitWhereTheLoopDoes)
{
    constexpr double twoPi = 6.283185307179586;
    const std::vector<PhaseCase> cases{
        {0.0, 0.5 / 48000.0, 1.0, 480000},                  // epic LFO, 10 s from its start
        {0.3, 0.5 / 44100.0, 1.0, 777},                     // epic LFO at 44.1 kHz, odd length
        {0.0, 1.0 / 1920.0, 1.0, 480000},                   // grain window phase at 48 kHz
        {0.5, 1.0 / 1920.0, 1.0, 1},                        // one frame
        {0.999, 1.0 / 1920.0, 1.0, 256},                    // wraps inside the block
        {0.0, 0.4461061568097506 / 48000.0, twoPi, 480000}, // bloom LFOs from their starts
        {1.5707963267948966, 0.5592034923389831 / 96000.0, twoPi, 2880000},
        {3.141592653589793, 0.7099999397112933 / 44100.0, twoPi, 256},
        {4.71238898038469, 0.8607963870836034 / 48000.0, twoPi, 123457},
        {0.25, std::ldexp (1.0, -20) + std::ldexp (1.0, -56), 1.0, 100000}, // lands on ties below 0.5
        {0.0, 0.3, 1.0, 1000},                                              // a step of a large share of the cycle
        {1.0e-300, 3.0e-301, 1.0, 2000}, // phases whose spacing is below the normal range
    };
    for (const auto& c : cases)
    {
        const auto expected = stepPhase (c.phase, c.step, c.wrapAt, c.frames);
        const auto jumped = advanceSteppedPhase (c.phase, c.step, c.wrapAt, c.frames);
        EXPECT_EQ (jumped, expected) << "phase " << c.phase << ", step " << c.step << ", " << c.frames << " frames";
        // Split in two, the jumps still land there.
        const auto half = c.frames / 2;
        EXPECT_EQ (advanceSteppedPhase (advanceSteppedPhase (c.phase, c.step, c.wrapAt, half), c.step, c.wrapAt,
                                        c.frames - half),
                   expected);
    }
}

// The scan that decides whether a line has died away finds a single loud value wherever it
// sits, of either sign, in the vector part or the remainder.
TEST (SilentScan, FindsOneValueAboveTheLevelAnywhere)
{
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{203}})
    {
        std::vector<double> values (count, -0.9e-12);
        EXPECT_FALSE (anyMagnitudeAbove (values.data(), count, 1.0e-12)) << count;
        for (std::size_t at = 0; at < count; ++at)
            for (const double loud : {1.1e-12, -1.1e-12})
            {
                auto withLoud = values;
                withLoud[at] = loud;
                EXPECT_TRUE (anyMagnitudeAbove (withLoud.data(), count, 1.0e-12)) << count << " values, at " << at;
            }
    }
}

// The input scan stops at the first sample that is not a zero of either sign, in the part it
// compares eight at a time or in the remainder, for both sample types; a NaN is sound.
template <typename Sample> void expectZerosCountedUpToTheFirstSound()
{
    for (const int count : {0, 1, 7, 8, 9, 16, 203})
    {
        std::vector<Sample> samples (static_cast<std::size_t> (count), Sample (-0.0));
        EXPECT_EQ (zerosAtStart (samples.data(), count), count) << count;
        for (int at = 0; at < count; ++at)
            for (const Sample sound : {Sample (1.0e-30), Sample (-0.5), std::numeric_limits<Sample>::quiet_NaN()})
            {
                auto withSound = samples;
                withSound[static_cast<std::size_t> (at)] = sound;
                EXPECT_EQ (zerosAtStart (withSound.data(), count), at) << count << " samples, sound at " << at;
            }
    }
}

TEST (SilentScan, CountsTheZerosBeforeTheFirstSound)
{
    expectZerosCountedUpToTheFirstSound<float>();
    expectZerosCountedUpToTheFirstSound<double>();
}

// Stereo noise of `frames` frames at `level`, a different stretch for each seed.
std::vector<double> noise (int frames, std::uint32_t seed, double level = 0.5)
{
    std::vector<double> samples (2 * static_cast<std::size_t> (frames));
    auto state = seed;
    for (auto& sample : samples)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        sample = level * (static_cast<double> (state) / 4294967295.0 * 2.0 - 1.0);
    }
    return samples;
}

// An input made of stretches of noise and of silence, interleaved stereo.
class Input
{
public:
    Input& sound (double seconds)
    {
        const auto part = noise (static_cast<int> (seconds * sampleRate), ++seed);
        samples.insert (samples.end(), part.begin(), part.end());
        return *this;
    }
    Input& silence (int frames)
    {
        samples.insert (samples.end(), 2 * static_cast<std::size_t> (frames), 0.0);
        return *this;
    }
    int frames() const { return static_cast<int> (samples.size() / 2); }
    const std::vector<double>& interleaved() const { return samples; }

private:
    std::vector<double> samples;
    std::uint32_t seed = 0x9e3779b9u;
};

struct Render
{
    std::vector<double> output; // interleaved stereo
    // Per block: the frames the engine skipped in it.
    std::vector<std::int64_t> skippedPerBlock;
};

// Runs the input through a fresh engine in blocks; `settingsAt` gives each block's settings.
template <typename SettingsAt> Render render (const Input& input, bool skipping, SettingsAt settingsAt)
{
    DelayEngine engine;
    engine.setParameters (settingsAt (0));
    engine.prepare (sampleRate, blockSize, 2);
    engine.setSilenceSkipping (skipping);

    Render result;
    result.output = input.interleaved();
    std::vector<double> left (blockSize), right (blockSize);
    for (int start = 0, block = 0; start < input.frames(); start += blockSize, ++block)
    {
        const int n = std::min (blockSize, input.frames() - start);
        for (int i = 0; i < n; ++i)
        {
            left[(std::size_t)i] = result.output[2 * static_cast<std::size_t> (start + i)];
            right[(std::size_t)i] = result.output[2 * static_cast<std::size_t> (start + i) + 1];
        }
        engine.setParameters (settingsAt (block));
        const auto skippedBefore = engine.silentFramesSkipped();
        double* channels[] = {left.data(), right.data()};
        engine.process (channels, 2, n);
        result.skippedPerBlock.push_back (engine.silentFramesSkipped() - skippedBefore);
        for (int i = 0; i < n; ++i)
        {
            result.output[2 * static_cast<std::size_t> (start + i)] = left[(std::size_t)i];
            result.output[2 * static_cast<std::size_t> (start + i) + 1] = right[(std::size_t)i];
        }
    }
    return result;
}

Render render (const Input& input, bool skipping, const EngineParameters& settings)
{
    return render (input, skipping, [&settings] (int) { return settings; });
}

double largestDifference (const Render& a, const Render& b)
{
    double largest = 0.0;
    for (std::size_t i = 0; i < a.output.size(); ++i)
        largest = std::max (largest, std::abs (a.output[i] - b.output[i]));
    return largest;
}

std::int64_t totalSkipped (const Render& r)
{
    std::int64_t total = 0;
    for (const auto frames : r.skippedPerBlock)
        total += frames;
    return total;
}

// Every block that was skipped whole put out exact zeros.
void expectSkippedBlocksSilent (const Render& r, const std::string& name)
{
    for (std::size_t block = 0; block < r.skippedPerBlock.size(); ++block)
        for (std::int64_t i = 0; i < r.skippedPerBlock[block]; ++i)
        {
            const auto frame = block * blockSize + static_cast<std::size_t> (i);
            ASSERT_EQ (r.output[2 * frame], 0.0) << name << ", frame " << frame;
            ASSERT_EQ (r.output[2 * frame + 1], 0.0) << name << ", frame " << frame;
        }
}

struct NamedSettings
{
    std::string name;
    EngineParameters settings;
};

// The delay types and blocks whose modulation and positions run free through silence.
std::vector<NamedSettings> freeRunningSettings()
{
    EngineParameters cloud;
    cloud.delayType = 2; // Diffusion Cloud
    cloud.epicEngine = 1.0f;
    cloud.diffusion = 1.0f;
    cloud.duck = 0.6f;

    EngineParameters classicEpic;
    classicEpic.epicEngine = 0.6f;
    classicEpic.tempoSync = false;
    classicEpic.delayMs = 333.0f;

    auto gravity = busySettings(); // Gravity Bloom, feedback engine, bloom, density, epic, ducking

    EngineParameters bloomOnly;
    bloomOnly.delayType = 3;
    bloomOnly.feedbackEngineEnabled = true;
    bloomOnly.bloom = 1.0f;
    bloomOnly.density = 0.7f;
    bloomOnly.stereoMode = 1;

    return {{"Diffusion Cloud, epic 1, duck", cloud},
            {"Ceruvan Sync, epic 0.6", classicEpic},
            {"Gravity Bloom, everything on", gravity},
            {"Gravity Bloom, bloom and density", bloomOnly},
            {"Factory Init", EngineParameters{}}};
}

// The smoothers' first ramp (the stereo gains start from Cross) runs the loop for up to the
// first 40 ms, eight blocks.
constexpr int firstRampFrames = 8 * blockSize;

// Frames in the blocks before the first one that skipped anything.
std::int64_t framesBeforeFirstSkip (const Render& r)
{
    std::int64_t frames = 0;
    for (const auto skipped : r.skippedPerBlock)
    {
        if (skipped > 0)
            break;
        frames += blockSize;
    }
    return frames;
}

// From the engine's first frame everything it holds is zero, so once the first ramp has ended
// a leading silence is skipped to its last frame, and the jump is exact: the render after it
// is bit for bit the per-sample loop's, however long the silence.
TEST (SilenceSkipping, LeadingSilenceIsSkippedAndLeavesTheRenderExact)
{
    for (const auto& [name, settings] : freeRunningSettings())
        for (const int silentFrames : {1, blockSize, 777, 10 * static_cast<int> (sampleRate)})
        {
            const auto input = Input().silence (firstRampFrames + silentFrames).sound (0.5);
            const auto skipped = render (input, true, settings);
            const auto exact = render (input, false, settings);
            const auto label = name + ", " + std::to_string (silentFrames) + " silent frames";

            EXPECT_LE (framesBeforeFirstSkip (skipped), firstRampFrames) << label;
            EXPECT_EQ (totalSkipped (skipped), firstRampFrames + silentFrames - framesBeforeFirstSkip (skipped))
                << label;
            EXPECT_EQ (totalSkipped (exact), 0) << label;
            EXPECT_EQ (largestDifference (skipped, exact), 0.0) << label;
            expectSkippedBlocksSilent (skipped, label);
        }
}

// The tail has to die away first: these settings' tails fall below the resting level within
// a few seconds. Short silences inside the sound are run through the loop; the long ones are
// skipped once the tail has died, and what follows stays within 1e-9 of the loop.
TEST (SilenceSkipping, SilencesBetweenSoundsStayWithinTheBudgetOfTheLoop)
{
    EngineParameters shortRepeat;
    shortRepeat.repeat = 1;

    EngineParameters modulated;
    modulated.repeat = 1;
    modulated.delayType = 2; // Diffusion Cloud
    modulated.epicEngine = 0.15f;
    modulated.duck = 1.0f;
    modulated.tempoSync = false;
    modulated.delayMs = 120.0f;

    EngineParameters bloom;
    bloom.repeat = 1;
    bloom.delayType = 3;
    bloom.feedbackEngineEnabled = true;
    bloom.bloom = 0.5f;
    bloom.density = 0.5f;
    bloom.drive = 0.5f;

    for (const auto& [name, settings] : std::vector<NamedSettings>{{"Ceruvan Sync, repeat 1", shortRepeat},
                                                                   {"Diffusion Cloud, epic 0.15", modulated},
                                                                   {"Gravity Bloom", bloom}})
    {
        const auto input = Input()
                               .sound (0.25)
                               .silence (1)
                               .sound (0.1)
                               .silence (blockSize)
                               .sound (0.1)
                               .silence (777)
                               .sound (0.1)
                               .silence (12 * static_cast<int> (sampleRate))
                               .sound (0.3)
                               .silence (20 * static_cast<int> (sampleRate) + 333)
                               .sound (0.3);
        const auto skipped = render (input, true, settings);
        const auto exact = render (input, false, settings);

        EXPECT_GT (totalSkipped (skipped), 2 * static_cast<std::int64_t> (sampleRate)) << name;
        EXPECT_LE (largestDifference (skipped, exact), 1.0e-9) << name;
        expectSkippedBlocksSilent (skipped, name);
        std::cout << name << ": " << totalSkipped (skipped) << " frames skipped, largest difference "
                  << largestDifference (skipped, exact) << "\n";
    }
}

// Skipping starts and ends where it should: input coming back mid-block is heard from its
// first sample, and a moving setting runs the loop until the smoothers rest again.
TEST (SilenceSkipping, EndsOnTheFirstSoundingSampleAndWhileASettingMoves)
{
    const auto settings = freeRunningSettings()[0].settings;

    // Sound returns 100 frames into block 12.
    const int soundAt = 12 * blockSize + 100;
    const auto input = Input().silence (soundAt).sound (0.2);
    const auto skipped = render (input, true, settings);
    EXPECT_EQ (skipped.skippedPerBlock[11], blockSize);
    EXPECT_EQ (skipped.skippedPerBlock[12], 100);
    EXPECT_EQ (skipped.skippedPerBlock[13], 0);
    EXPECT_EQ (largestDifference (skipped, render (input, false, settings)), 0.0);

    // The mix moves in block 20 and the delay time in block 40 (a crossfade, no ramp): the
    // blocks where a setting moves run the loop; skipping comes back when they rest.
    const auto moving = [&settings] (int block)
    {
        auto p = settings;
        if (block >= 20)
            p.mix = 0.9f;
        if (block >= 40)
            p.noteDivision = 3;
        return p;
    };
    const auto silenceThenSound = Input().silence (200 * blockSize).sound (0.3);
    const auto withMove = render (silenceThenSound, true, moving);
    for (int block = 8; block < 20; ++block)
        EXPECT_EQ (withMove.skippedPerBlock[(std::size_t)block], blockSize) << "block " << block;
    for (int block = 20; block < 28; ++block) // 40 ms of ramp
        EXPECT_EQ (withMove.skippedPerBlock[(std::size_t)block], 0) << "block " << block;
    EXPECT_EQ (withMove.skippedPerBlock[28], blockSize);
    EXPECT_EQ (withMove.skippedPerBlock[40], 0);
    EXPECT_EQ (withMove.skippedPerBlock[41], blockSize);
    EXPECT_EQ (withMove.skippedPerBlock[199], blockSize);
    EXPECT_LE (largestDifference (withMove, render (silenceThenSound, false, moving)), 1.0e-9);
}
} // namespace

namespace
{
// The main lines hold eight seconds, more than their reads reach: a tail that died within
// them rests while older sound still sits further back. A longer delay chosen during the
// silence reads that sound again, as the loop would; once the write position has passed it,
// the loop has written its remains over it, and so has the skipping.
TEST (SilenceSkipping, ADelayMovedDuringSilenceReadsWhatTheLoopWouldHaveKept)
{
    struct Case
    {
        double changeSeconds;
        float delayMs;
        bool oldSoundHeard;
    };
    for (const auto& c : {Case{4.0, 3700.0f, true},  // reaches back to 0.3 s, inside the sound
                          Case{8.6, 400.0f, false}}) // the slots of 8.2 s held the sound 8 s before
    {
        EngineParameters settings;
        settings.repeat = 1;
        settings.tempoSync = false;
        settings.delayMs = 100.0f;
        const int changeBlock = static_cast<int> (c.changeSeconds * sampleRate) / blockSize;
        const auto moved = [&settings, changeBlock, &c] (int block)
        {
            auto p = settings;
            if (block >= changeBlock)
                p.delayMs = c.delayMs;
            return p;
        };
        const auto input = Input().sound (0.5).silence (static_cast<int> (9.5 * sampleRate));
        const auto skipped = render (input, true, moved);
        const auto exact = render (input, false, moved);
        const auto label = std::to_string (c.delayMs) + " ms at " + std::to_string (c.changeSeconds) + " s";

        std::int64_t skippedBeforeChange = 0;
        for (int block = 0; block < changeBlock; ++block)
            skippedBeforeChange += skipped.skippedPerBlock[(std::size_t)block];
        EXPECT_GT (skippedBeforeChange, sampleRate) << label;
        double heardAfterChange = 0.0;
        for (auto i = 2 * static_cast<std::size_t> (changeBlock) * blockSize; i < exact.output.size(); ++i)
            heardAfterChange = std::max (heardAfterChange, std::abs (exact.output[i]));
        EXPECT_EQ (heardAfterChange > 0.01, c.oldSoundHeard) << label << ": " << heardAfterChange;
        EXPECT_LE (largestDifference (skipped, exact), 1.0e-9) << label;
    }
}
} // namespace
