#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace veltrane::engine;

using namespace veltrane::testing;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int echo = 480;    // 10 ms
constexpr int settle = 2400; // beyond the 40 ms ramps that prepare leaves to the first block

// Peak of the k-th echo of an impulse sent at `start`, on one channel.
double echoPeak (const AudioBuffer<double>& out, int channel, int start, int k)
{
    return peakLevel (out, channel, start + k * echo - 8, start + k * echo + 40);
}

AudioBuffer<double> leftImpulseAfterSettling (int echoes)
{
    AudioBuffer<double> in (2, settle + echoes * echo + 64);
    in.clear();
    in.setSample (0, settle, 1.0);
    return in;
}
} // namespace

TEST (FeedbackLoop, EchoesFallAsTheRepeatCountSays)
{
    for (int repeat : {2, 4, 8, 16, 32})
    {
        auto p = plainSettings (10.0f);
        p.repeat = repeat;
        const auto out = render (p, leftImpulseAfterSettling (12), sampleRate, 256);

        const double r = (0.5 * 0.6027656319783409 + 0.75) * repeat;
        const double G = std::pow (0.018, 1.0 / r);
        // Deep in the tail the high-pass undershoot of earlier passes blurs the peaks.
        int checkedEchoes = 0;
        for (int k = 2; k < 8 && echoPeak (out, 0, settle, k + 1) > 1.0e-3; ++k)
        {
            // Each pass also loses what the 20 Hz..20 kHz cut filters take from a click.
            const double ratio = echoPeak (out, 0, settle, k + 1) / echoPeak (out, 0, settle, k);
            EXPECT_NEAR (ratio / G, 0.925, 0.02) << "repeat " << repeat << " echo " << k;
            ++checkedEchoes;
        }
        // Even the shortest tail (repeat 2) rings long enough to compare two echoes.
        EXPECT_GE (checkedEchoes, 2) << "repeat " << repeat;
    }
}

TEST (FeedbackLoop, StereoModesRouteTheRepeats)
{
    // With width 1 and the plain type's spread, each output side carries 9 % of the other line.
    const auto render3Echoes = [] (int mode, int inputChannel)
    {
        auto p = plainSettings (10.0f);
        p.stereoMode = mode;
        AudioBuffer<double> in (2, settle + 4 * echo);
        in.clear();
        in.setSample (inputChannel, settle, 1.0);
        return render (p, in, sampleRate, 256);
    };

    const auto straight = render3Echoes (0, 0);
    for (int k = 1; k <= 3; ++k)
        EXPECT_LT (echoPeak (straight, 1, settle, k), 0.11 * echoPeak (straight, 0, settle, k)) << k;

    const auto cross = render3Echoes (1, 0);
    EXPECT_LT (echoPeak (cross, 1, settle, 1), 0.11 * echoPeak (cross, 0, settle, 1));
    EXPECT_GT (echoPeak (cross, 1, settle, 2), 0.25 * echoPeak (cross, 0, settle, 2));

    // Ping: the input enters the left line as a mono sum, then alternates sides.
    for (int inputChannel : {0, 1})
    {
        const auto ping = render3Echoes (2, inputChannel);
        EXPECT_GT (echoPeak (ping, 0, settle, 1), 3.0 * echoPeak (ping, 1, settle, 1)) << inputChannel;
        EXPECT_GT (echoPeak (ping, 1, settle, 2), 3.0 * echoPeak (ping, 0, settle, 2)) << inputChannel;
        EXPECT_GT (echoPeak (ping, 0, settle, 3), 2.0 * echoPeak (ping, 1, settle, 3)) << inputChannel;
    }
}

namespace
{
// A 200 Hz tone burst, then silence, rendered with settings switched after `switchAt`.
AudioBuffer<double> renderWithSwitch (EngineParameters before, EngineParameters after, int switchAt,
                                      const AudioBuffer<double>& input)
{
    DelayEngine engine;
    engine.setParameters (before);
    engine.prepare (sampleRate, 480, 2);
    AudioBuffer<double> out (input);
    for (int start = 0; start < out.getNumSamples(); start += 480)
    {
        engine.setParameters (start < switchAt ? before : after);
        AudioBuffer<double> block (out.getArrayOfWritePointers(), 2, start,
                                   std::min (480, out.getNumSamples() - start));
        engine.process (block);
    }
    return out;
}

AudioBuffer<double> toneBurst (int samples, int from, int to)
{
    AudioBuffer<double> in (2, samples);
    in.clear();
    for (int i = from; i < to; ++i)
        for (int c = 0; c < 2; ++c)
            in.setSample (c, i, 0.5 * std::sin (2.0 * std::numbers::pi * 200.0 * i / sampleRate));
    return in;
}

double rms (const AudioBuffer<double>& b, int from, int to)
{
    return std::sqrt (energy (b, 0, from, to) / (to - from));
}
} // namespace

TEST (FeedbackLoop, FreezeHoldsTheRepeatsAndShutsTheInputOut)
{
    auto normal = plainSettings (50.0f);
    normal.repeat = 4;
    auto frozen = normal;
    frozen.freeze = true;

    const int length = 48000 * 3;
    const auto burst = toneBurst (length, 0, 1920);
    const auto held = renderWithSwitch (normal, frozen, 2400, burst);
    const auto released = renderWithSwitch (normal, normal, 2400, burst);

    const double early = rms (held, 12000, 14400); // once freeze has ramped fully in
    // About 0.992 per pass, less what the cut filters take from a 200 Hz tone: 0.986^55.
    EXPECT_GT (rms (held, length - 4800, length), 0.4 * early);
    EXPECT_LT (rms (released, length - 4800, length), 1.0e-6);

    // New input while frozen never reaches the lines; only the dry path (at mix 1, nothing) hears it.
    auto burstTwice = burst;
    for (int i = 48000; i < 50000; ++i)
        for (int c = 0; c < 2; ++c)
            burstTwice.setSample (c, i, burst.getSample (c, i - 48000));
    const auto heldTwice = renderWithSwitch (normal, frozen, 2400, burstTwice);
    for (int i = 0; i < length; ++i)
        ASSERT_NEAR (heldTwice.getSample (0, i), held.getSample (0, i), 1.0e-12) << i;
}

TEST (FeedbackLoop, ThrowHoldsTheRepeatsAndPushesTheMixToward92Percent)
{
    auto p = plainSettings (10.0f);
    p.mix = 0.0f;
    auto thrown = p;
    thrown.throwActive = true;

    const auto in = leftImpulseAfterSettling (12);
    const auto out = renderWithSwitch (p, thrown, 0, in);
    const auto dry = renderWithSwitch (p, p, 0, in);

    // The dry impulse is heard at cos(0.46 pi); without throw at mix 0 the output is the input.
    EXPECT_NEAR (out.getSample (0, settle), std::cos (0.46 * std::numbers::pi), 1.0e-12);
    for (int i = 0; i < in.getNumSamples(); ++i)
        ASSERT_EQ (dry.getSample (0, i), in.getSample (0, i)) << i;

    // Repeats keep about 0.985 of their level per pass (less the cut filters' share).
    EXPECT_GT (echoPeak (out, 0, settle, 1), 0.3);
    EXPECT_GT (echoPeak (out, 0, settle, 10), 0.25 * echoPeak (out, 0, settle, 1));
}

TEST (FeedbackLoop, DuckPullsTheWetSignalUnderASteadyInput)
{
    auto p = plainSettings (10.0f);
    auto ducked = p;
    ducked.duck = 1.0f;

    AudioBuffer<double> in (2, 48000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < in.getNumSamples(); ++i)
            in.setSample (c, i, 1.0);
    const auto open = render (p, in, sampleRate, 256);
    const auto pulled = render (ducked, in, sampleRate, 256);

    // The envelope settles at 1, so the wet signal is multiplied by 1 - 0.85.
    for (int i = 47000; i < 48000; i += 100)
        EXPECT_NEAR (pulled.getSample (0, i) / open.getSample (0, i), 0.15, 1.0e-9) << i;
}

TEST (FeedbackLoop, MixAndOutputLevelFrameTheDrySignal)
{
    auto p = plainSettings (10.0f);
    p.mix = 0.0f;
    p.outputGainDb = -6.0f;
    const auto in = noiseBurst (2, 4000, 4000, 0.5);
    const auto out = render (p, in, sampleRate, 256);
    const double level = std::pow (10.0, static_cast<double> (-6.0f) * 0.05);
    for (int i = 0; i < in.getNumSamples(); ++i)
        ASSERT_EQ (out.getSample (1, i), in.getSample (1, i) * level) << i;

    // Fully wet: nothing of the input is heard before the first echo.
    const auto wet = render (plainSettings (10.0f), in, sampleRate, 256);
    EXPECT_LT (peakLevel (wet, 0, 0, echo), 1.0e-15);
    EXPECT_GT (peakLevel (wet, 0, echo, 2 * echo), 0.1);
}

TEST (FeedbackLoop, DelayChangeCrossfadesWithoutAStep)
{
    auto before = plainSettings (100.0f);
    auto after = plainSettings (300.0f);
    const auto tone = toneBurst (48000, 0, 48000);
    const auto out = renderWithSwitch (before, after, 24000, tone);

    // A 200 Hz tone at 0.5 moves at most about 0.013 per sample; a hard switch between two
    // taps would jump by up to the tone's full swing.
    double largestStep = 0.0;
    for (int i = 20000; i < 30000; ++i)
        largestStep = std::max (largestStep, std::abs (out.getSample (0, i) - out.getSample (0, i - 1)));
    EXPECT_LT (largestStep, 0.03);
}

TEST (FeedbackLoop, ResetSilencesTheLines)
{
    DelayEngine engine;
    engine.setParameters (plainSettings (10.0f));
    engine.prepare (sampleRate, 256, 2);
    auto burst = noiseBurst (2, 256, 256, 0.8);
    engine.process (burst);
    engine.reset();
    AudioBuffer<double> silence (2, 4096);
    silence.clear();
    engine.process (silence);
    EXPECT_EQ (silence.getMagnitude (0, 4096), 0.0);
}

// A reset during a crossfade ends it on the tap it started from; the next blocks must fade to
// the stored delay time again, although no setting changed since.
TEST (FeedbackLoop, ResetDuringACrossfadeStillReachesTheStoredDelay)
{
    DelayEngine engine;
    engine.setParameters (plainSettings (100.0f));
    engine.prepare (sampleRate, 256, 2);
    engine.setParameters (plainSettings (10.0f));
    AudioBuffer<double> silence (2, 256);
    silence.clear();
    engine.process (silence); // the 25 ms crossfade from 100 ms to 10 ms is under way
    engine.reset();
    engine.process (silence);
    // After the fade and the ramps: the first echo comes at the stored 10 ms, not at 100 ms.
    const auto out = render (engine, impulse (2, settle + 2 * echo, settle), 256);
    EXPECT_GT (echoPeak (out, 0, settle, 1), 0.1);
}
