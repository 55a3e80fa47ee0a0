// The Essentials collection as it ships. Every preset of the generated bank is rendered at 48 kHz
// and 120 BPM on test signals and must
// - stay finite and leave headroom: below -0.3 dBFS on a drum loop peaking at -1 dBFS;
// - die away below -60 dBFS within 8 seconds of the input's end, unless its row says it sustains;
// - keep each promise its row writes (the forms are described in tools/bank/PresetTable.h).
// The measurements of every preset are printed, so a re-voiced preset can be judged by them.
#include "OfflineRender.h"
#include "ParameterValueText.h"
#include "PresetTable.h"

#include "presets/BankDocument.h"
#include "presets/DocumentFiles.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
// Every render and measurement here uses this rate and tempo, so one beat lasts 0.5 s, or 24000
// samples.
constexpr double sampleRate = 48000.0;
constexpr double bpm = 120.0;
using Audio = juce::AudioBuffer<float>;
using veltrane::bank::Promise;

// Truncates toward zero: samplesOf (1.5) is 72000 and samplesOf (0.02) is 960.
int samplesOf (double seconds) { return (int)(seconds * sampleRate); }

void normalise (Audio& audio, float peakDb)
{
    // Scales every channel by one gain, chosen so the largest absolute sample in the buffer lands
    // at peakDb; -6 dB gives a peak of about 0.501.
    audio.applyGain (juce::Decibels::decibelsToGain (peakDb) / audio.getMagnitude (0, audio.getNumSamples()));
}

// Adds the same mono sound to every channel: a centred source.
template <typename Sound> void addCentred (Audio& audio, double startSeconds, double seconds, Sound sound)
{
    const int start = samplesOf (startSeconds);
    // Stops at the buffer's end, so a sound placed near the end is cut short rather than written
    // past it.
    for (int i = 0; i < samplesOf (seconds) && start + i < audio.getNumSamples(); ++i)
    {
        // The sound is asked once per frame and that one value goes to every channel, so a noise
        // generator advances once per frame, not once per channel.
        const double sample = sound (i / sampleRate);
        for (int c = 0; c < audio.getNumChannels(); ++c)
            audio.addSample (c, start + i, (float)sample);
    }
}

// A plucked string: a few harmonics with a fast attack and an exponential decay.
auto pluck (double frequency)
{
    return [frequency] (double t)
    {
        double sample = 0.0;
        // Harmonic h has amplitude 1/h and decays at 6 + 3h per second: the fundamental fades at 9
        // per second and the sixth at 24, so the tone darkens as it rings.
        for (int harmonic = 1; harmonic <= 6; ++harmonic)
            sample += std::sin (juce::MathConstants<double>::twoPi * frequency * harmonic * t) / harmonic *
                      std::exp (-t * (6.0 + 3.0 * harmonic));
        // A linear ramp over the first 2 ms (96 samples) softens the onset.
        return sample * std::min (1.0, t / 0.002);
    };
}

auto noise (int seed, double decayPerSecond)
{
    // Held by a shared pointer so every copy of the lambda draws from one generator; a fixed seed
    // gives the same samples on every run, and a decay of 0 gives steady noise.
    auto random = std::make_shared<juce::Random> (seed);
    return [random, decayPerSecond] (double t)
    { return (random->nextDouble() * 2.0 - 1.0) * std::exp (-t * decayPerSecond); };
}

auto kick()
{
    return [] (double t)
    {
        // The phase integrates a frequency of 50 + 60·e^(-30t) Hz, so the kick sweeps from 110 Hz
        // down toward 50 Hz while its level decays at 18 per second.
        const double phase =
            juce::MathConstants<double>::twoPi * (50.0 * t + 60.0 * (1.0 - std::exp (-t * 30.0)) / 30.0);
        return std::sin (phase) * std::exp (-t * 18.0);
    };
}

// 1.5 seconds: a pluck, a noise burst and a higher pluck, peaking at -6 dBFS.
Audio phrase()
{
    Audio audio (2, samplesOf (1.5));
    audio.clear();
    addCentred (audio, 0.0, 0.45, pluck (220.0));
    // Each call of noise makes a new generator, so this burst's samples depend only on its seed.
    addCentred (audio, 0.5, 0.15, [n = noise (16, 0.0)] (double t) { return 0.8 * n (t); });
    addCentred (audio, 0.8, 0.45, pluck (330.0));
    normalise (audio, -6.0f);
    return audio;
}

// Two bars of a drum loop at 120 BPM (kicks, snares and closed hats), peaking at -1 dBFS.
Audio drumLoop()
{
    Audio audio (2, samplesOf (4.0));
    audio.clear();
    for (double bar : {0.0, 2.0})
    {
        // Kicks at 0, 0.75, 1 and 1.5 s into each bar; at 120 BPM a four-beat bar lasts 2 s, so
        // the two bars start at 0 and 2 s.
        for (double beat : {0.0, 0.75, 1.0, 1.5})
            addCentred (audio, bar + beat, 0.4, kick());
        for (double beat : {0.5, 1.5})
        {
            // A snare at 0.5 and 1.5 s into each bar: decaying noise plus a short sine of 1200
            // rad/s, about 191 Hz.
            addCentred (audio, bar + beat, 0.25, noise (3, 20.0));
            addCentred (audio, bar + beat, 0.15,
                        [] (double t) { return 0.6 * std::sin (1200.0 * t) * std::exp (-t * 25.0); });
        }
        // Closed hats on every eighth note, 0.25 s apart, each with its own seed so no two hats
        // share the same noise.
        for (int eighth = 0; eighth < 8; ++eighth)
            addCentred (audio, bar + eighth * 0.25, 0.05,
                        [n = noise (40 + eighth, 90.0)] (double t) { return 0.3 * n (t); });
    }
    normalise (audio, -1.0f);
    return audio;
}

// A 20 ms burst of white noise, the same on both channels, peaking at -6 dBFS.
Audio centredBurst()
{
    Audio audio (2, samplesOf (0.02));
    audio.clear();
    addCentred (audio, 0.0, 0.02, noise (7, 0.0));
    normalise (audio, -6.0f);
    return audio;
}

// inputLength marks where the input ends inside output, so measurements of what follows the input
// start there.
struct Rendering
{
    Audio output;
    int inputLength = 0;
};

Rendering render (const veltrane::PresetRecord& preset, const Audio& input, double tailSeconds,
                  const std::vector<veltrane::render::ParameterSetting>& changes = {})
{
    // Tempo-synced presets take their beat length from this play head, so every note division
    // resolves at 120 BPM.
    veltrane::render::FixedTempoPlayHead playHead (bpm);
    veltrane::VeltraneAudioProcessor processor;
    processor.setPlayHead (&playHead);
    processor.applyEngineParameters (preset.params);
    // Changes are applied after the preset's parameters, so they override it; a text the parameter
    // refuses leaves a ValueTextError in the variant, and std::get<float> then throws
    // std::bad_variant_access, failing the test.
    for (const auto& change : changes)
    {
        auto* parameter = processor.parameters.getParameter (change.id);
        processor.setParameterValue (change.id,
                                     std::get<float> (veltrane::render::plainValueFromText (*parameter, change.text)));
    }
    veltrane::render::TailRule tail;
    // The render runs tailSeconds past the input, so the echoes after the input are captured.
    tail.fixedSeconds = tailSeconds;
    auto output = veltrane::render::renderOffline (processor, input, sampleRate, 512, tail).audio;
    // Leaves the processor with no pointer to this function's local play head.
    processor.setPlayHead (nullptr);
    return {std::move (output), input.getNumSamples()};
}

float peakOf (const Audio& audio)
{
    float peak = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        peak = std::max (peak, audio.getMagnitude (c, 0, audio.getNumSamples()));
    return peak;
}

bool allFinite (const Audio& audio)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (!std::isfinite (audio.getSample (c, i)))
                return false;
    return true;
}

double energy (const Audio& audio, int channel, int from, int to)
{
    double sum = 0.0;
    // The window is clamped to the buffer, so a window that starts before zero or runs past the
    // end is summed only where samples exist.
    for (int i = std::max (0, from); i < std::min (to, audio.getNumSamples()); ++i)
        sum += (double)audio.getSample (channel, i) * audio.getSample (channel, i);
    return sum;
}

// The floor of 1e-30 turns a zero ratio into -300 dB instead of minus infinity.
double decibels (double powerRatio) { return 10.0 * std::log10 (std::max (powerRatio, 1e-30)); }

// Left/right correlation of everything after the input.
double correlationAfterInput (const Rendering& r)
{
    double lr = 0.0;
    for (int i = r.inputLength; i < r.output.getNumSamples(); ++i)
        lr += (double)r.output.getSample (0, i) * r.output.getSample (1, i);
    const int end = r.output.getNumSamples();
    // Dividing by both channels' energies over the same stretch makes identical channels give 1
    // and opposite ones -1; the 1e-30 keeps a silent tail from dividing by zero.
    return lr / std::sqrt (energy (r.output, 0, r.inputLength, end) * energy (r.output, 1, r.inputLength, end) + 1e-30);
}

// The preset's delay time in samples at 120 BPM, read from its note division's text ("1/4D" is a
// dotted quarter: 1.5 beats) or its free time.
double delaySamples (const veltrane::PresetRecord& preset)
{
    // A free time needs no text: 375 ms gives 0.375 × 48000 = 18000 samples.
    if (!preset.params.tempoSync)
        return preset.params.delayMs * 0.001 * sampleRate;
    veltrane::VeltraneAudioProcessor processor;
    const auto* division =
        dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter ("noteDivision"));
    const auto text = division->choices[preset.params.noteDivision];
    // The number after the slash sets the beats: "1/4D" reads 4 from "4D", so 4 / 4 = 1 beat,
    // times 1.5 for dotted, 1.5 beats; at 120 BPM that is 0.75 s, or 36000 samples. A trailing "T"
    // scales by two thirds instead.
    const double beats = 4.0 / text.fromFirstOccurrenceOf ("/", false, false).getIntValue() *
                         (text.endsWith ("D")   ? 1.5
                          : text.endsWith ("T") ? 2.0 / 3.0
                                                : 1.0);
    return beats * 60.0 / bpm * sampleRate;
}

// How far the first two repeats of a centred hit step apart: the first repeat's left level over its
// right, and the second's right over its left, in dB; the smaller of the two. Each repeat is
// measured over one delay time centred on it.
double alternation (const Rendering& r, double delay)
{
    const auto leftOverRight = [&] (int k)
    {
        // Repeat k is measured from (k - 0.5) to (k + 0.5) delays: with a 36000-sample delay the
        // first repeat spans samples 18000 to 54000.
        const int from = (int)((k - 0.5) * delay), to = (int)((k + 0.5) * delay);
        return decibels (energy (r.output, 0, from, to) / energy (r.output, 1, from, to));
    };
    // The first repeat must lean left and the second right; negating the second ratio makes both
    // positive when they alternate that way, and the minimum reports the weaker of the two steps.
    return std::min (leftOverRight (1), -leftOverRight (2));
}

// Energy above and below 5 kHz of a stretch of both channels, through fourth-order filters.
std::pair<double, double> bandEnergies (const Audio& audio, int from, int to)
{
    std::pair<double, double> bands{0.0, 0.0};
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        // Fresh filters for each channel, so no state carries from one channel into the next; two
        // second-order sections in series give fourth-order slopes.
        juce::IIRFilter high[2], low[2];
        for (auto& f : high)
            f.setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, 5000.0));
        for (auto& f : low)
            f.setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, 5000.0));
        for (int i = std::max (0, from); i < std::min (to, audio.getNumSamples()); ++i)
        {
            float h = audio.getSample (c, i), l = h;
            for (int s = 0; s < 2; ++s)
            {
                h = high[s].processSingleSampleRaw (h);
                l = low[s].processSingleSampleRaw (l);
            }
            bands.first += (double)h * h;
            bands.second += (double)l * l;
        }
    }
    return bands;
}

// How many dB repeat k of the burst loses above 5 kHz against below, beyond the burst's own balance.
double darkening (const Rendering& r, const Audio& burst, double delay, int k)
{
    const auto in = bandEnergies (burst, 0, burst.getNumSamples());
    const auto out = bandEnergies (r.output, (int)((k - 0.5) * delay), (int)((k + 0.5) * delay));
    // Positive when the repeat's high-over-low balance has fallen below the burst's: 8 means the
    // repeat lost 8 dB more above 5 kHz than below.
    return decibels (in.first / in.second) - decibels (out.first / out.second);
}

// Seconds after the input's end until the output stays below -60 dBFS.
double secondsUntilQuiet (const Rendering& r)
{
    // -60 dBFS is a gain of 0.001.
    const float level = juce::Decibels::decibelsToGain (-60.0f);
    // Starting at the input's end makes output that never reaches the level give 0 seconds.
    int last = r.inputLength;
    for (int c = 0; c < r.output.getNumChannels(); ++c)
        for (int i = r.inputLength; i < r.output.getNumSamples(); ++i)
            if (std::abs (r.output.getSample (c, i)) >= level)
                last = std::max (last, i);
    // Time to the last sample on any channel at or above the level: a last loud sample 96000
    // frames past the input gives 2 s.
    return (last - r.inputLength) / sampleRate;
}

// Level of the difference between two renders against the first one's level, in dB.
double differenceLevel (const Audio& a, const Audio& b)
{
    double difference = 0.0, reference = 0.0;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const double d = a.getSample (c, i) - b.getSample (c, i);
            difference += d * d;
            reference += (double)a.getSample (c, i) * a.getSample (c, i);
        }
    // 0 dB means the difference is as loud as the first render; -20 dB means a tenth of its
    // amplitude.
    return decibels (difference / reference);
}

struct Collection
{
    veltrane::bank::PresetTable table;
    veltrane::BankContent bank;
};

Collection loadCollection()
{
    Collection collection;
    // A table that fails to read records its error and leaves the table empty, so the tests then
    // see a row count that differs from the bank's.
    const auto table = veltrane::bank::readPresetTable (juce::File (VELTRANE_ESSENTIALS_TABLE).loadFileAsString());
    if (auto* error = std::get_if<juce::String> (&table))
        ADD_FAILURE() << *error;
    else
        collection.table = std::get<veltrane::bank::PresetTable> (table);
    // A bank file that fails to read fails the test, but whatever was read is still returned.
    EXPECT_TRUE (
        veltrane::readBankTree (veltrane::loadTreeFromFile (juce::File (VELTRANE_ESSENTIALS_BANK)), collection.bank));
    return collection;
}
} // namespace

TEST (EssentialsCollection, HoldsTheTablesPresetsInOrder)
{
    const auto collection = loadCollection();
    const auto& rows = collection.table.presets;
    EXPECT_EQ (collection.bank.name, "Essentials");
    ASSERT_EQ (collection.bank.presets.size(), rows.size());
    // At least 20 presets, each bank preset named as the table row at its index, so later tests
    // can pair rows and presets by index.
    EXPECT_GE (rows.size(), 20u);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ (collection.bank.presets[i].name, rows[i].name);
}

TEST (EssentialsCollection, EveryPresetLeavesHeadroomDiesAwayAndKeepsItsPromises)
{
    const auto collection = loadCollection();
    // Presets and rows are paired by index below, so unequal counts stop the test.
    ASSERT_EQ (collection.bank.presets.size(), collection.table.presets.size());
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const auto loop = drumLoop(), words = phrase(), burst = centredBurst();
    const float headroom = juce::Decibels::decibelsToGain (-0.3f);

    for (size_t i = 0; i < collection.bank.presets.size(); ++i)
    {
        const auto& preset = collection.bank.presets[i];
        const auto& row = collection.table.presets[i];
        SCOPED_TRACE (preset.name);

        // Three renders per preset: the drum loop for headroom, the phrase with a 9 s tail so an 8
        // s die-away can be seen, and the burst for stereo and tone.
        const auto onDrums = render (preset, loop, 4.0);
        const auto onPhrase = render (preset, words, 9.0);
        const auto onBurst = render (preset, burst, 4.0);
        // Non-finite output would make every measurement below meaningless, so the test stops at
        // the first such preset.
        ASSERT_TRUE (allFinite (onDrums.output) && allFinite (onPhrase.output) && allFinite (onBurst.output));

        const float drumPeak = peakOf (onDrums.output);
        const double quiet = secondsUntilQuiet (onPhrase);
        const double correlation = correlationAfterInput (onBurst);
        // The delay places the windows of the alternation and darkening measures on the first and
        // second repeats.
        const double delay = delaySamples (preset);
        const double alternates = alternation (onBurst, delay);
        const double darker = darkening (onBurst, burst, delay, 1), darker2 = darkening (onBurst, burst, delay, 2);
        std::printf ("%-22s drums peak %6.2f dBFS | quiet after %5.2f s | centred correlation %5.2f | alternation "
                     "%5.1f dB | repeats 1 and 2 %5.1f and %5.1f dB darker above 5 kHz\n",
                     preset.name.toRawUTF8(), juce::Decibels::gainToDecibels (drumPeak), quiet, correlation, alternates,
                     darker, darker2);

        EXPECT_LT (drumPeak, headroom) << "drum loop peaking at -1 dBFS comes out at "
                                       << juce::Decibels::gainToDecibels (drumPeak) << " dBFS";
        // A sustaining row skips only the 8-second check; a quietWithin promise in that row is
        // still checked below.
        if (!row.sustains)
        {
            EXPECT_LT (quiet, 8.0) << "still above -60 dBFS 8 s after the input";
        }

        for (const auto& promise : row.promises)
        {
            SCOPED_TRACE (promise.written);
            switch (promise.kind)
            {
            case Promise::Kind::correlationAtMost:
                EXPECT_LE (correlation, promise.bound);
                break;
            case Promise::Kind::correlationAtLeast:
                EXPECT_GE (correlation, promise.bound);
                break;
            case Promise::Kind::alternationAtLeast:
                EXPECT_GE (alternates, promise.bound);
                break;
            case Promise::Kind::repeatDarkerBy:
                // Measures the repeat the promise names, which can be other than the two printed
                // above.
                EXPECT_GE (darkening (onBurst, burst, delay, promise.repeat), promise.bound);
                break;
            case Promise::Kind::quietWithin:
                EXPECT_LE (quiet, promise.bound);
                break;
            case Promise::Kind::controlAudible:
            {
                // Renders the phrase again with the one setting changed; a bound of -20 requires
                // the difference to be no more than 20 dB below the unchanged render.
                const auto changed = render (preset, words, 9.0, {promise.change});
                const double difference = differenceLevel (onPhrase.output, changed.output);
                std::printf ("%-22s   setting %s to %s changes the output by %.1f dB\n", "",
                             promise.change.id.toRawUTF8(), promise.change.text.toRawUTF8(), difference);
                EXPECT_GE (difference, promise.bound);
                break;
            }
            }
        }
    }
}

TEST (EssentialsCollection, PromisesAreReadOnlyInTheirWrittenForms)
{
    using Kind = Promise::Kind;
    const struct
    {
        const char* text;
        std::optional<Kind> kind;
        double bound;
        // A refused text with no refusal of its own must get an error naming this form, so the
        // writer learns what is accepted.
        const char* refusal = "alternation at least N dB"; // what the error names
    } cases[] = {
        {"centred correlation at most 0.5", Kind::correlationAtMost, 0.5},
        {"centred correlation at least 0.99", Kind::correlationAtLeast, 0.99},
        {"alternation at least 6 dB", Kind::alternationAtLeast, 6.0},
        {"repeat 2 at least 8 dB darker above 5 kHz", Kind::repeatDarkerBy, 8.0},
        {"repeat 1.5 at least 8 dB darker above 5 kHz", std::nullopt, 0.0, "not one of 1 to 8"},
        {"repeat 9 at least 8 dB darker above 5 kHz", std::nullopt, 0.0, "not one of 1 to 8"},
        {"below -60 dBFS within 4.5 s", Kind::quietWithin, 4.5},
        {"setting density to 0 changes the output by -20 dB or more", Kind::controlAudible, -20.0},
        {"centred correlation at most", std::nullopt, 0.0},
        {"centred correlation at most low", std::nullopt, 0.0},
        {"alternation at least 6", std::nullopt, 0.0},
        {"sounds wide", std::nullopt, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto promise = veltrane::bank::readPromise (c.text);
        // A text must yield a Promise exactly when a kind is expected, and an error otherwise.
        ASSERT_EQ (std::holds_alternative<Promise> (promise), c.kind.has_value());
        if (!c.kind)
        {
            EXPECT_TRUE (std::get<juce::String> (promise).contains (c.refusal)) << std::get<juce::String> (promise);
            continue;
        }
        EXPECT_EQ (std::get<Promise> (promise).kind, *c.kind);
        // Bounds are compared exactly, since each parses from the same decimal text as the
        // literal.
        EXPECT_EQ (std::get<Promise> (promise).bound, c.bound);
    }
    // The controlAudible form also carries the setting it changes, split into a parameter id and a
    // value text.
    const auto audible =
        std::get<Promise> (veltrane::bank::readPromise ("setting density to 0 changes the output by -20 dB or more"));
    EXPECT_EQ (audible.change.id, "density");
    EXPECT_EQ (audible.change.text, "0");
}
