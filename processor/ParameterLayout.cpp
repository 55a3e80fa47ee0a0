#include "processor/ParameterLayout.h"

#include "processor/ParameterIds.h"
#include "processor/ParameterText.h"
#include "processor/PlainFloatParameter.h"

namespace veltrane
{
namespace
{
using Attributes = juce::AudioParameterFloatAttributes;
using ToText = std::function<juce::String (float, int)>;
using FromText = std::function<float (const juce::String&)>;

Attributes textAttributes (ToText toText, FromText fromText)
{
    return Attributes()
        .withStringFromValueFunction (std::move (toText))
        .withValueFromStringFunction (std::move (fromText));
}

Attributes percent (int decimals, bool withSign)
{
    return textAttributes ([=] (float v, int) { return text::percentToText (v, decimals, withSign); },
                           [] (const juce::String& t) { return text::percentFromText (t); });
}

Attributes milliseconds()
{
    return textAttributes ([] (float v, int) { return text::millisecondsToText (v); },
                           [] (const juce::String& t) { return text::plainFromText (t); });
}

Attributes hertz()
{
    return textAttributes ([] (float v, int) { return text::hertzToText (v); },
                           [] (const juce::String& t) { return text::plainFromText (t); });
}

Attributes decibels()
{
    return textAttributes ([] (float v, int) { return text::decibelsToText (v); },
                           [] (const juce::String& t) { return text::plainFromText (t); });
}

Attributes widthText()
{
    return textAttributes ([] (float v, int) { return text::widthToText (v); },
                           [] (const juce::String& t) { return text::widthFromText (t); });
}

Attributes qualityPosition (double centre)
{
    return textAttributes ([=] (float v, int) { return text::qualityPositionToText (v, centre); },
                           [=] (const juce::String& t) { return text::qualityPositionFromText (t, centre); });
}

juce::NormalisableRange<float> linear (float low, float high) { return { low, high }; }

juce::NormalisableRange<float> centred (float low, float high, float centre)
{
    juce::NormalisableRange<float> range (low, high);
    range.setSkewForCentre (centre);
    return range;
}

struct LayoutBuilder
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    void addFloat (const char* id, const char* name, juce::NormalisableRange<float> range, float defaultValue,
                   const Attributes& attributes)
    {
        layout.add (std::make_unique<PlainFloatParameter> (juce::ParameterID { id, 1 }, name, range, defaultValue,
                                                          attributes));
    }

    void addChoice (const char* id, const char* name, const juce::StringArray& choices, int defaultIndex)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices,
                                                                  defaultIndex));
    }

    void addBool (const char* id, const char* name, bool defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue));
    }

    void addInt (const char* id, const char* name, int low, int high, int defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id, 1 }, name, low, high,
                                                               defaultValue));
    }
};
} // namespace

juce::StringArray noteDivisionChoices()
{
    // The dotted and triplet whole notes and thirty-seconds sit at the end: states and
    // presets store indices, so the order must never change.
    return { "1/1", "1/2", "1/2D", "1/2T", "1/4", "1/4D", "1/4T", "1/8", "1/8D", "1/8T",
             "1/16", "1/16D", "1/16T", "1/32", "1/1D", "1/1T", "1/32D", "1/32T" };
}

juce::StringArray delayTypeChoices() { return { "Ceruvan Sync", "Razo Zuvo", "Diffusion Cloud", "Gravity Bloom" }; }

juce::StringArray stereoModeChoices() { return { "Straight", "Cross", "Ping" }; }

juce::StringArray epicEngineModeChoices() { return { "Epic", "Ultimate" }; }

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    namespace id = param;
    LayoutBuilder b;
    b.addFloat (id::mix, "Mix", linear (0.0f, 1.0f), 0.4f, percent (0, false));
    b.addChoice (id::noteDivision, "Note Division", noteDivisionChoices(), 8);
    b.addBool (id::tempoSync, "Tempo Sync", true);
    b.addFloat (id::delayMs, "Delay Time", centred (1.0f, 8000.0f, 375.0f), 375.0f, milliseconds());
    b.addChoice (id::delayType, "Delay Type", delayTypeChoices(), 0);
    b.addChoice (id::stereoMode, "Stereo Mode", stereoModeChoices(), 0);
    b.addFloat (id::feedback, "Feedback", linear (0.0f, 1.0f), 0.6f, percent (0, false));
    b.addFloat (id::lowCut, "Low Cut", centred (20.0f, 1000.0f, 180.0f), 20.0f, hertz());
    b.addFloat (id::highCut, "High Cut", centred (1000.0f, 20000.0f, 7200.0f), 20000.0f, hertz());
    b.addFloat (id::damping, "Damping", centred (1000.0f, 20000.0f, 7200.0f), 20000.0f, hertz());
    b.addFloat (id::duck, "Duck", linear (0.0f, 1.0f), 0.0f, percent (0, false));
    b.addFloat (id::width, "Width", linear (0.0f, 1.5f), 1.5f, widthText());
    b.addFloat (id::diffusion, "Diffusion", linear (0.0f, 1.0f), 0.5f, percent (1, false));
    b.addFloat (id::bloom, "Bloom", linear (0.0f, 1.0f), 0.0f, percent (1, false));
    b.addFloat (id::drive, "Drive", linear (0.0f, 1.0f), 0.0f, percent (0, true));
    b.addFloat (id::preDelayMs, "Pre Delay", linear (0.0f, 500.0f), 0.0f, milliseconds());
    b.addInt (id::repeat, "Repeat", 1, 32, 8);
    b.addFloat (id::density, "Density", linear (0.0f, 1.0f), 0.0f, percent (1, false));
    b.addFloat (id::smear, "Smear", linear (0.0f, 1.0f), 0.0f, percent (1, false));
    b.addFloat (id::tail, "Tail", linear (0.0f, 1.0f), 0.5f, percent (1, false));
    b.addFloat (id::eqLowFreq, "EQ Low Freq", centred (20.0f, 1000.0f, 180.0f), 180.0f, hertz());
    b.addFloat (id::eqLowGain, "EQ Low Gain", linear (-18.0f, 12.0f), 0.0f, decibels());
    b.addFloat (id::eqLowQ, "EQ Low Q", centred (0.1f, 10.0f, 0.7f), 0.7f, qualityPosition (0.7));
    b.addFloat (id::eqMidFreq, "EQ Mid Freq", centred (100.0f, 8000.0f, 1000.0f), 1000.0f, hertz());
    b.addFloat (id::eqMidGain, "EQ Mid Gain", linear (-18.0f, 12.0f), 0.0f, decibels());
    b.addFloat (id::eqMidQ, "EQ Mid Q", centred (0.1f, 10.0f, 0.8f), 0.8f, qualityPosition (0.8));
    b.addFloat (id::eqHighFreq, "EQ High Freq", centred (1000.0f, 20000.0f, 7200.0f), 7200.0f, hertz());
    b.addFloat (id::eqHighGain, "EQ High Gain", linear (-18.0f, 12.0f), 0.0f, decibels());
    b.addFloat (id::eqHighQ, "EQ High Q", centred (0.1f, 10.0f, 0.7f), 0.7f, qualityPosition (0.7));
    b.addBool (id::freeze, "Freeze", false);
    b.addBool (id::throwId, "Throw", false);
    b.addFloat (id::outputGain, "Output", linear (-24.0f, 12.0f), 0.0f, decibels());
    b.addFloat (id::epicEngine, "Epic Engine", linear (0.0f, 1.0f), 0.0f, percent (1, true));
    b.addChoice (id::epicEngineMode, "Epic Engine Mode", epicEngineModeChoices(), 0);
    b.addBool (id::feedbackEngine, "Feedback Engine", false);
    b.addBool (id::bypass, "Bypass", false);
    return std::move (b.layout);
}
} // namespace veltrane
