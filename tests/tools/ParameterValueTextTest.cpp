/*
 * Checks how plainValueFromText turns the text a person types for a parameter into the plain value
 * that parameter stores, and how it refuses texts it cannot read. A fixture builds a processor and
 * looks parameters up by id, so each case runs against that parameter's real range and choice
 * list. One test reads bare numbers, percentages, units and choice names. Another requires that an
 * unreadable text gets a message naming the text, the parameter and an accepted form. The last
 * requires that numbers outside the range are refused with the range named, while the range's own
 * ends are accepted.
 */
#include "ParameterValueText.h"

#include "processor/VeltraneAudioProcessor.h"

#include <gtest/gtest.h>

using namespace veltrane::render;

namespace
{
class ParameterValueText : public ::testing::Test
{
protected:
    // Declared before the processor, so JUCE is initialised before the processor is built and shut
    // down only after it is destroyed.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    veltrane::VeltraneAudioProcessor processor;

    std::variant<float, ValueTextError> resolve (const char* id, const char* text)
    {
        // The id must name an existing parameter, since the lookup's result is dereferenced.
        return plainValueFromText (*processor.parameters.getParameter (id), text);
    }
};
} // namespace

TEST_F (ParameterValueText, ReadsPlainNumbersAndTheParametersOwnTexts)
{
    // Percentages scale the parameter's own range: width's 100% is 1.5 and 67% is 0.67 × 1.5 =
    // 1.005; choices take an index, their text in any letter case, or a quoted name.
    const struct
    {
        const char* id;
        const char* text;
        float plain;
    } cases[] = {
        {"mix", "0.35", 0.35f},  // a bare number is the plain value
        {"mix", "35%", 0.35f},   // amounts take percent
        {"width", "100%", 1.5f}, // width's percent is of its 1.5 range
        {"noteDivision", "1/4D", 5.0f},
        {"noteDivision", "1/32t", 17.0f}, // letter case does not matter
        {"noteDivision", "3", 3.0f},
        {"delayType", "Gravity Bloom", 3.0f},
        {"delayType", "\"Diffusion Cloud\"", 2.0f}, // quotes the shell left in
        {"stereoMode", "ping", 2.0f},
        {"tempoSync", "off", 0.0f},
        {"freeze", "On", 1.0f},
        {"outputGain", "-6 dB", -6.0f},
        {"outputGain", "-6dB", -6.0f},
        {"delayMs", "250 ms", 250.0f},
        {"delayMs", "250ms", 250.0f},
        {"delayMs", "1.5 s", 1500.0f}, // the units people type, as the editor's boxes read them
        {"delayMs", "2S", 2000.0f},
        {"lowCut", "180 Hz", 180.0f},
        {"lowCut", "800hz", 800.0f},
        {"highCut", "2 kHz", 2000.0f},
        {"highCut", "2k", 2000.0f},
        {"outputGain", "+6dB", 6.0f},
        {"outputGain", "-3 dB", -3.0f},
        {"mix", "40 %", 0.4f},
        {"width", "67%", 1.005f}, // what the editor calls 67
        {"eqMidQ", "50%", 0.8f},  // the knob position the host shows
        {"repeat", "12", 12.0f},
        {"repeat", "8x", 8.0f}, // as the editor shows it
    };
    for (const auto& c : cases)
    {
        const auto value = resolve (c.id, c.text);
        // A refused text stops the test and prints the parser's message, since the comparison
        // below would be meaningless.
        ASSERT_TRUE (std::holds_alternative<float> (value))
            << c.id << "=" << c.text << ": " << std::get<ValueTextError> (value).message;
        // Within the rounding of the parameter's 0..1 range, as the value will be stored.
        EXPECT_NEAR (std::get<float> (value), c.plain, 1e-5f + 1e-6f * std::abs (c.plain)) << c.id << "=" << c.text;
    }
}

TEST_F (ParameterValueText, UnknownTextsNameWhatIsAccepted)
{
    // Each message must quote the typed text, the parameter id and an example of what that
    // parameter accepts: mix=loud must name a percentage.
    const struct
    {
        const char* id;
        const char* text;
        const char* named;
    } cases[] = {
        {"noteDivision", "1/5", "1/4D"},   {"delayType", "Tape", "Gravity Bloom"},
        {"tempoSync", "maybe", "on, off"}, {"mix", "loud", "%"},
        {"mix", "40 dB", "40%"},           {"delayMs", "2 kHz", "'1.5 s'"},
        {"lowCut", "2 s", "'2 kHz'"},      {"outputGain", "-6 dBFS", "'-6 dB'"},
        {"repeat", "8 times", "1 to 32"},  {"delayMs", "1 2 ms", "'375 ms'"},
    };
    for (const auto& c : cases)
    {
        const auto value = resolve (c.id, c.text);
        ASSERT_TRUE (std::holds_alternative<ValueTextError> (value)) << c.id << "=" << c.text;
        const auto& message = std::get<ValueTextError> (value).message;
        EXPECT_TRUE (message.contains (c.text) && message.contains (c.id) && message.contains (c.named))
            << c.id << "=" << c.text << " -> " << message;
    }
}

// A number the parameter cannot hold is refused, never limited: mix=40 (the number the editor
// shows) would otherwise render fully wet.
TEST_F (ParameterValueText, NumbersOutsideTheRangeAreRefusedNamingRangeAndTexts)
{
    // Units are converted before the range check: 150% of mix is 1.5, past 0 to 1, and 9 s is 9000
    // ms, past delayMs's 8000; whole-number parameters refuse fractions too, as noteDivision=2.5
    // shows.
    const struct
    {
        const char* id;
        const char* text;
        const char* accepted;
    } cases[] = {
        {"mix", "40", "mix takes 0 to 1, or a percentage such as 40%"},
        {"mix", "150%", "mix takes 0 to 1, or a percentage such as 40%"},
        {"mix", "-0.1", "mix takes 0 to 1"},
        {"delayMs", "-3", "delayMs takes 1 to 8000, or a time such as '375 ms' or '1.5 s'"},
        {"delayMs", "9000 ms", "delayMs takes 1 to 8000"},
        {"delayMs", "9 s", "delayMs takes 1 to 8000"},
        {"highCut", "25k", "highCut takes 1000 to 20000, or a frequency"},
        {"width", "1.6", "width takes 0 to 1.5, or a percentage"},
        {"width", "101%", "width takes 0 to 1.5"},
        {"outputGain", "20 dB", "outputGain takes"},
        {"noteDivision", "18", "or an index 0 to 17"},
        {"noteDivision", "2.5", "or an index 0 to 17"},
        {"repeat", "0", "repeat takes a whole number from 1 to 32"},
        {"repeat", "40", "repeat takes a whole number from 1 to 32"},
        {"tempoSync", "2", "on, off"},
    };
    for (const auto& c : cases)
    {
        const auto value = resolve (c.id, c.text);
        ASSERT_TRUE (std::holds_alternative<ValueTextError> (value)) << c.id << "=" << c.text;
        const auto& message = std::get<ValueTextError> (value).message;
        // Every message must contain "id=text is out of range" and name the accepted range or
        // forms.
        EXPECT_TRUE (message.contains (juce::String (c.id) + "=" + c.text + " is out of range") &&
                     message.contains (c.accepted))
            << c.id << "=" << c.text << " -> " << message;
    }
    // The ends of the range themselves are accepted, written either way.
    for (auto [id, text] : {std::pair{"mix", "1"},
                            {"mix", "100%"},
                            {"mix", "0%"},
                            {"delayMs", "8000 ms"},
                            {"noteDivision", "17"},
                            {"repeat", "32"},
                            {"width", "100%"}})
        EXPECT_TRUE (std::holds_alternative<float> (resolve (id, text))) << id << "=" << text;
}
