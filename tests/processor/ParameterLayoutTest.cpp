/*
 * These tests check the processor's parameter layout against a hand-written table of IDs, names,
 * ranges, skews, defaults and order, and check which parameters hosts may automate. They also
 * check how plain values become display text and how typed text becomes plain values, including
 * that unreadable text leaves a value unchanged. A fresh processor is built for each test. The
 * helpers pass values through each parameter's own normalisable range, so the cases are written in
 * plain units.
 */
#include "processor/ParameterIds.h"
#include "processor/PlainFloatParameter.h"
#include "processor/VeltraneAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// One row per parameter: low and high are the plain range ends, defaultValue is in plain units,
// and skew is the normalisable range's skew.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float low, high, defaultValue;
    double skew;
};

// The table of every parameter, in layout order. Skews follow from the centres.
const ExpectedParameter expectedParameters[] = {
    {"mix", "Mix", 0, 1, 0.4f, 1.0},
    {"noteDivision", "Note Division", 0, 17, 8, 1.0},
    {"tempoSync", "Tempo Sync", 0, 1, 1, 1.0},
    {"delayMs", "Delay Time", 1, 8000, 375, 0.22631},
    {"delayType", "Delay Type", 0, 3, 0, 1.0},
    {"stereoMode", "Stereo Mode", 0, 2, 0, 1.0},
    {"feedback", "Feedback", 0, 1, 0.6f, 1.0},
    {"lowCut", "Low Cut", 20, 1000, 20, 0.38245},
    {"highCut", "High Cut", 1000, 20000, 20000, 0.61894},
    {"damping", "Damping", 1000, 20000, 20000, 0.61894},
    {"duck", "Duck", 0, 1, 0, 1.0},
    {"width", "Width", 0, 1.5f, 1.5f, 1.0},
    {"diffusion", "Diffusion", 0, 1, 0.5f, 1.0},
    {"bloom", "Bloom", 0, 1, 0, 1.0},
    {"drive", "Drive", 0, 1, 0, 1.0},
    {"preDelayMs", "Pre Delay", 0, 500, 0, 1.0},
    {"repeat", "Repeat", 1, 32, 8, 1.0},
    {"density", "Density", 0, 1, 0, 1.0},
    {"smear", "Smear", 0, 1, 0, 1.0},
    {"tail", "Tail", 0, 1, 0.5f, 1.0},
    {"eqLowFreq", "EQ Low Freq", 20, 1000, 180, 0.38245},
    {"eqLowGain", "EQ Low Gain", -18, 12, 0, 1.0},
    {"eqLowQ", "EQ Low Q", 0.1f, 10, 0.7f, 0.24726},
    {"eqMidFreq", "EQ Mid Freq", 100, 8000, 1000, 0.31910},
    {"eqMidGain", "EQ Mid Gain", -18, 12, 0, 1.0},
    {"eqMidQ", "EQ Mid Q", 0.1f, 10, 0.8f, 0.26164},
    {"eqHighFreq", "EQ High Freq", 1000, 20000, 7200, 0.61894},
    {"eqHighGain", "EQ High Gain", -18, 12, 0, 1.0},
    {"eqHighQ", "EQ High Q", 0.1f, 10, 0.7f, 0.24726},
    {"freeze", "Freeze", 0, 1, 0, 1.0},
    {"throw", "Throw", 0, 1, 0, 1.0},
    {"outputGain", "Output", -24, 12, 0, 1.0},
    {"epicEngine", "Epic Engine", 0, 1, 0, 1.0},
    {"epicEngineMode", "Epic Engine Mode", 0, 1, 0, 1.0},
    {"feedbackEngine", "Feedback Engine", 0, 1, 0, 1.0},
    {"bypass", "Bypass", 0, 1, 0, 1.0},
};

class ParameterLayoutTest : public ::testing::Test
{
protected:
    veltrane::VeltraneAudioProcessor processor;

    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // The plain value is converted to the parameter's 0-to-1 form first, because getText takes a
    // normalised value; the text is limited to 64 characters.
    juce::String textOf (const char* id, float plain)
    {
        auto& p = parameter (id);
        return p.getText (p.convertTo0to1 (plain), 64);
    }

    // The inverse of textOf: the text is parsed to a normalised value, which is then mapped back
    // to plain units.
    float plainFromText (const char* id, const juce::String& text)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValueForText (text));
    }
};
} // namespace

TEST_F (ParameterLayoutTest, ListsEveryParameterInOrderWithRangesDefaultsAndSkews)
{
    const auto& all = processor.getParameters();
    // There are 36 parameters, matching the table's rows. The assertion stops the test before the
    // loop could index past the table.
    ASSERT_EQ (all.size(), 36);
    for (int i = 0; i < all.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (expected.id);
        EXPECT_EQ (p->getParameterID(), expected.id);
        // param::allIds must list the IDs in the same order as the processor's parameters.
        EXPECT_EQ (veltrane::param::allIds[(size_t)i], juce::String (expected.id));
        EXPECT_EQ (p->getName (64), expected.name);
        EXPECT_EQ (p->getVersionHint(), 1);
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.low);
        EXPECT_FLOAT_EQ (range.end, expected.high);
        // The skew is compared within 1e-4 because the table gives it to five decimals.
        EXPECT_NEAR (range.skew, expected.skew, 1e-4);
        EXPECT_FALSE (range.symmetricSkew);
        // A freshly built processor must hold each default in plain units.
        EXPECT_FLOAT_EQ (veltrane::plainValueSource (processor.parameters, expected.id)->load(), expected.defaultValue);
        // Settings kept only for presets and sessions are offered to no host automation.
        const juce::StringArray keptOnly{"feedback",   "preDelayMs", "eqLowFreq", "eqLowGain",
                                         "eqLowQ",     "eqMidFreq",  "eqMidGain", "eqMidQ",
                                         "eqHighFreq", "eqHighGain", "eqHighQ",   "epicEngineMode"};
        // Exactly these twelve IDs are not automatable; every other parameter must be.
        EXPECT_EQ (p->isAutomatable(), !keptOnly.contains (expected.id));
        EXPECT_FALSE (p->isMetaParameter());
    }
}

// With JUCE's skew, the midpoint maps to start + (end − start) × 0.5^(1/skew). For delayMs that is
// 1 + 7999 × 0.5^(1/0.22631) ≈ 1 + 7999 × 0.0468 ≈ 375.
TEST_F (ParameterLayoutTest, CentredRangesPutTheCentreHalfWay)
{
    EXPECT_NEAR (parameter ("delayMs").convertFrom0to1 (0.5f), 375.0f, 0.01f);
    EXPECT_NEAR (parameter ("lowCut").convertFrom0to1 (0.5f), 180.0f, 0.01f);
    EXPECT_NEAR (parameter ("eqMidFreq").convertFrom0to1 (0.5f), 1000.0f, 0.01f);
}

// Each stored choice index must keep its text. For example, index 8 of noteDivision, its default,
// reads "1/8D" and index 14 reads "1/1D".
TEST_F (ParameterLayoutTest, ChoiceTextsKeepTheirStoredIndexOrder)
{
    auto& note = parameter ("noteDivision");
    EXPECT_EQ (note.getText (note.convertTo0to1 (14.0f), 64), "1/1D");
    EXPECT_EQ (note.getText (note.convertTo0to1 (8.0f), 64), "1/8D");
    EXPECT_EQ (note.getText (note.convertTo0to1 (17.0f), 64), "1/32T");
    auto& type = parameter ("delayType");
    EXPECT_EQ (type.getText (type.convertTo0to1 (3.0f), 64), "Gravity Bloom");
    auto& stereo = parameter ("stereoMode");
    EXPECT_EQ (stereo.getText (stereo.convertTo0to1 (2.0f), 64), "Ping");
    auto& epicMode = parameter ("epicEngineMode");
    EXPECT_EQ (epicMode.getText (epicMode.convertTo0to1 (1.0f), 64), "Ultimate");
}

// Each family formats its value its own way. Mix drops trailing zeros (0.4 gives "40", 0.333 gives
// "33.3"), while diffusion always shows one decimal. Drive and epicEngine add a percent sign.
// Width and the Q parameters show their normalised position times 100: width 0.75 of 1.5 gives
// "50.0", and each Q default sits at its range's centre, so it gives "50". Pre delay rounds halves
// to the even neighbour: 12.5 gives 12 and 13.5 gives 14.
TEST_F (ParameterLayoutTest, ValueToTextFamilies)
{
    const struct
    {
        const char* id;
        float value;
        const char* text;
    } cases[] = {
        {"mix", 0.4f, "40"},
        {"mix", 0.333f, "33.3"},
        {"diffusion", 0.5f, "50.0"},
        {"drive", 0.25f, "25%"},
        {"epicEngine", 1.0f, "100.0%"},
        {"width", 0.75f, "50.0"},
        {"width", 1.5f, "100.0"},
        {"eqMidQ", 0.8f, "50"},
        {"eqLowQ", 0.7f, "50"},
        {"eqHighQ", 10.0f, "100"},
        {"outputGain", -24.0f, "-24.0 dB"},
        {"delayMs", 375.0f, "375 ms"},
        {"preDelayMs", 12.5f, "12 ms"},
        {"preDelayMs", 13.5f, "14 ms"},
        {"lowCut", 180.0f, "180 Hz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (textOf (c.id, c.value), c.text) << c.id << " at " << c.value;
}

// Parsing accepts the family's units in any case and with or without spaces. It also accepts "k"
// as thousands, seconds for times, a leading plus or typographic minus, and padding around the
// number. Values out of range are limited to it: width "200" on its 0–100 scale gives 1.5, and
// "9000" ms gives 8000.
TEST_F (ParameterLayoutTest, TextToValueFamilies)
{
    const struct
    {
        const char* id;
        const char* text;
        float value;
    } cases[] = {
        {"width", "200", 1.5f},
        {"width", "50", 0.75f},
        {"eqMidQ", "50", 0.8f},
        {"eqMidQ", "0", 0.1f},
        {"eqMidQ", "100", 10.0f},
        {"width", "100%", 1.5f},
        {"mix", "55 %", 0.55f},
        {"mix", "40", 0.4f},
        {"mix", "250", 1.0f}, // out of range is limited to it
        {"delayMs", "1200 ms", 1200.0f},
        {"delayMs", "250ms", 250.0f},
        {"delayMs", "1.5 s", 1500.0f},
        {"delayMs", "0.25 SEC", 250.0f},
        {"delayMs", "9000", 8000.0f},
        {"preDelayMs", "12 ms", 12.0f},
        {"lowCut", "800 Hz", 800.0f},
        {"highCut", "2 kHz", 2000.0f},
        {"highCut", "2k", 2000.0f},
        {"highCut", "2.5K", 2500.0f},
        {"eqHighFreq", "7200", 7200.0f},
        {"outputGain", "-6.5 dB", -6.5f},
        {"outputGain", "-3 dB", -3.0f},
        {"outputGain", "+6dB", 6.0f},
        {"outputGain",
         "\u2212"
         "3 dB",
         -3.0f}, // the typographic minus
        {"outputGain", "-60", -24.0f},
        {"drive", "12%", 0.12f},
        {"epicEngine", " 60.5 % ", 0.605f},
    };
    // For large values the tolerance grows with the value: 8000 allows 0.008, while small values
    // allow 2e-4.
    for (const auto& c : cases)
        // Within the rounding of the normalised form the text passes through.
        EXPECT_NEAR (plainFromText (c.id, juce::CharPointer_UTF8 (c.text)), c.value,
                     std::max (2e-4f, 1e-6f * std::abs (c.value)))
            << c.id << " from '" << c.text << "'";
}

// A text that says no value, or one in a unit the parameter does not take, leaves the
// parameter's value as it was: "1.5 s" is no frequency and "2 kHz" no time.
TEST_F (ParameterLayoutTest, TextsThatCannotBeReadLeaveTheValue)
{
    const struct
    {
        const char* id;
        float held;
        const char* text;
    } cases[] = {
        {"mix", 0.3f, ""},
        {"mix", 0.3f, "abc"},
        {"mix", 0.3f, "40 dB"},
        {"lowCut", 95.0f, "no digits"},
        {"lowCut", 95.0f, "1.5 s"},
        {"delayMs", 640.0f, "2 kHz"},
        {"delayMs", 640.0f, "1 2"},
        {"delayMs", 640.0f, "ms"},
        {"outputGain", -4.0f, "-3 dBFS"},
        {"width", 0.6f, "x"},
        {"eqMidQ", 2.0f, "50 Hz"},
        {"damping", 9000.0f, "9 k Hz"},
    };
    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        // Only PlainFloatParameter offers readPlainValue and plainValueForText, so every listed
        // parameter must be one.
        auto* exact = dynamic_cast<veltrane::PlainFloatParameter*> (&p);
        ASSERT_NE (exact, nullptr) << c.id;
        // A value other than the default is held first, so a fallback to the default could not
        // pass by chance.
        exact->setPlainValue (c.held);
        // Unreadable text gives an empty optional rather than a value.
        EXPECT_FALSE (exact->readPlainValue (c.text).has_value()) << c.id << " from '" << c.text << "'";
        // plainValueForText falls back to the held value exactly.
        EXPECT_EQ (exact->plainValueForText (c.text), c.held) << c.id << " from '" << c.text << "'";
        // The host's path through getValueForText must also return the held value, within float
        // rounding of the normalised form.
        EXPECT_NEAR (plainFromText (c.id, c.text), c.held, 1e-6f * std::abs (c.held))
            << c.id << " from '" << c.text << "'";
    }
}
