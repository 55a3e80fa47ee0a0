/*
 * Pins down the preset document. buildPresetTree turns a PresetRecord and a bank name into a tree
 * with a fixed, ordered header and one Parameters child. readPresetTree and readParametersTree
 * turn such trees, or XML text, back into records. The Parameters child follows presetFields,
 * whose entries pair an attribute name with a pointer to an EngineParameters member held in a
 * std::variant, so the tests walk it with std::visit and check each field by its own type. Writing
 * and reading are tested in both directions, including a round trip that must reproduce the same
 * text.
 */
#include "presets/PresetDocument.h"
#include "presets/PresetMapping.h"
#include "presets/PresetSummary.h"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>

using namespace veltrane;

namespace
{
// The text's value by the correctly rounded conversion that the reader uses (the framework's
// own reader can miss the nearest double by a step, as it does on Windows).
double exactValueOf (const juce::String& text)
{
    const auto digits = text.toStdString();
    // Starts as NaN because from_chars leaves the value untouched when the text is not a number;
    // NaN equals nothing, so such text fails the caller's EXPECT_EQ.
    double value = std::numeric_limits<double>::quiet_NaN();
    std::from_chars (digits.data(), digits.data() + digits.size(), value);
    return value;
}

juce::StringArray attributeNames (const juce::XmlElement& element)
{
    juce::StringArray names;
    // Keeps the element's own attribute order, so comparing whole arrays checks the order as well
    // as the names.
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    return names;
}

// A record where every field differs from its default, so a lost or swapped field shows.
PresetRecord unusualRecord()
{
    PresetRecord r;
    // The name holds <, >, & and quotes, so writing must escape them and reading must restore
    // them.
    r.name = "Night <Drive> & \"Echo\"";
    auto& p = r.params;
    p.mix = 0.73f, p.noteDivision = 13, p.tempoSync = false, p.delayMs = 437.25f, p.delayType = 3, p.stereoMode = 2;
    p.feedback = 0.81f, p.lowCutHz = 95.5f, p.highCutHz = 12345.6f, p.dampingHz = 4321.1f, p.duck = 0.2f;
    p.width = 0.9f, p.diffusion = 0.11f, p.bloom = 0.66f, p.epicEngine = 0.42f, p.epicEngineMode = 1;
    p.feedbackEngineEnabled = true, p.drive = 0.31f, p.preDelayMs = 12.5f, p.repeat = 29, p.density = 0.4f;
    p.smear = 0.7f, p.tail = 0.95f, p.eqLowFreqHz = 123.0f, p.eqLowGainDb = -4.5f, p.eqLowQ = 1.3f;
    p.eqMidFreqHz = 2500.0f, p.eqMidGainDb = 3.25f, p.eqMidQ = 2.2f, p.eqHighFreqHz = 9000.0f, p.eqHighGainDb = -11.0f;
    p.eqHighQ = 0.4f, p.freeze = true, p.throwActive = true, p.outputGainDb = -3.3f;
    // Here the record's own delayType matches params.delayType; a later test sets them apart to
    // see which one the header uses.
    r.delayType = 3;
    return r;
}

void expectSameParameters (const veltrane::engine::EngineParameters& a, const veltrane::engine::EngineParameters& b)
{
    // The lambda is instantiated for each member's type and compares exactly, so any rounding in a
    // round trip shows up, tagged with the attribute name.
    for (const auto& field : presetFields)
        std::visit ([&] (auto member) { EXPECT_EQ (a.*member, b.*member) << field.attribute; }, field.member);
}

juce::ValueTree parse (const char* xml) { return juce::ValueTree::fromXml (xml); }
} // namespace

TEST (PresetDocument, HeaderAttributesInOrderWithTheirTexts)
{
    // noteDivision 13 appears as "1/32" and tempoSync false as timeMode "Milliseconds". The
    // analysis text rounds to whole units, as the expected text shows: delayMs 437.25 reads 437
    // ms, mix 0.73 reads 73%, and lowCutHz 95.5 reads as a 96 Hz guard.
    const auto xml = buildPresetTree (unusualRecord(), "Live Set").createXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VeltranePreset");
    EXPECT_EQ (attributeNames (*xml),
               juce::StringArray ({"format", "formatVersion", "plugin", "name", "bank", "delayType", "delayTypeName",
                                   "noteDivision", "timeMode", "delayMs", "feedbackRisk", "epicAmount", "analysis"}));
    const struct
    {
        const char* attribute;
        juce::String text;
    } cases[] = {
        {"format", "VLTP"},
        {"formatVersion", "4"},
        {"plugin", "Veltrane"},
        {"name", "Night <Drive> & \"Echo\""},
        {"bank", "Live Set"},
        {"delayType", "3"},
        {"delayTypeName", "Gravity Bloom"},
        {"noteDivision", "1/32"},
        {"timeMode", "Milliseconds"},
        {"feedbackRisk", "high"},
        {"analysis", "Delay Type: Gravity Bloom\nDelay Time: 437 ms\nStereo Mode: PING\nMix: 73%\nRepeat: 29x\n"
                     "Epic Amount: 65%\nFeedback Tone: low guard 96 Hz, damping 4321 Hz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (xml->getStringAttribute (c.attribute), c.text) << c.attribute;
    // 437.25 is exact in binary, so delayMs survives the trip through double text with no
    // tolerance.
    EXPECT_EQ (xml->getDoubleAttribute ("delayMs"), 437.25);
    // epicAmount is written from epicAmountOf, so narrowing it back to float gives exactly that
    // value; 0.6496 is the same figure to four places, which the analysis shows as 65%.
    EXPECT_EQ ((float)xml->getDoubleAttribute ("epicAmount"), epicAmountOf (unusualRecord().params));
    EXPECT_NEAR (xml->getDoubleAttribute ("epicAmount"), 0.6496, 1.0e-4);
}

TEST (PresetDocument, ParametersHoldEveryFieldInMappingOrderWithItsKind)
{
    const auto record = unusualRecord();
    const auto xml = buildPresetTree (record, "Live Set").createXml();
    ASSERT_EQ (xml->getNumChildElements(), 1);
    const auto* parameters = xml->getChildElement (0);
    EXPECT_EQ (parameters->getTagName(), "Parameters");

    juce::StringArray expectedNames;
    for (const auto& field : presetFields)
        expectedNames.add (field.attribute);
    EXPECT_EQ (attributeNames (*parameters), expectedNames);
    // hostBpm is an EngineParameters field but not one of the mapped fields, so it never reaches
    // the document.
    EXPECT_FALSE (parameters->hasAttribute ("hostBpm"));

    for (const auto& field : presetFields)
    {
        const auto text = parameters->getStringAttribute (field.attribute);
        std::visit (
            [&] (auto member)
            {
                using Value = std::decay_t<decltype (record.params.*member)>;
                // Floats are read back by a correctly rounded parse, so the written text must give
                // exactly the float's widened value; bools are written as "1" or "0" and ints by
                // juce::String.
                if constexpr (std::is_same_v<Value, float>)
                    EXPECT_EQ (exactValueOf (text), (double)(record.params.*member)) << field.attribute;
                else if constexpr (std::is_same_v<Value, bool>)
                    EXPECT_EQ (text, (record.params.*member) ? "1" : "0") << field.attribute;
                else
                    EXPECT_EQ (text, juce::String (record.params.*member)) << field.attribute;
            },
            field.member);
    }
    // The single-precision value widened, not the decimal the user typed.
    EXPECT_EQ (parameters->getStringAttribute ("mix").getDoubleValue(), (double)0.73f);
    // Matching the widened float and missing the decimal 0.73 shows the writer prints the widened
    // double's digits, not the shortest decimal.
    EXPECT_NE (parameters->getStringAttribute ("mix").getDoubleValue(), 0.73);
}

TEST (PresetDocument, EmptyNamesAreWrittenAsDefaults)
{
    PresetRecord nameless;
    // A default record with an empty bank: the empty name becomes "User Preset" and the bank
    // "User", and the default parameters give timeMode "Sync" and division "1/8D".
    const auto tree = buildPresetTree (nameless, {});
    EXPECT_EQ (tree["name"].toString(), "User Preset");
    EXPECT_EQ (tree["bank"].toString(), "User");
    EXPECT_EQ (tree["timeMode"].toString(), "Sync");
    EXPECT_EQ (tree["noteDivision"].toString(), "1/8D");
}

TEST (PresetDocument, HeaderDelayTypeComesFromTheParametersNotTheRecordField)
{
    auto record = unusualRecord();
    // The two delay types disagree; the header takes params.delayType, 2, and ignores
    // record.delayType, 0.
    record.delayType = 0;
    record.params.delayType = 2;
    EXPECT_EQ ((int)buildPresetTree (record, "B")["delayType"], 2);
}

TEST (PresetDocument, RoundTripsThroughXmlText)
{
    const auto record = unusualRecord();
    const auto text = buildPresetTree (record, "Live Set").createXml()->toString();
    PresetRecord read;
    ASSERT_TRUE (readPresetTree (juce::ValueTree::fromXml (text), read));
    EXPECT_EQ (read.name, record.name);
    EXPECT_EQ (read.delayType, 3);
    expectSameParameters (read.params, record.params);

    // Written again, the document is the same text.
    EXPECT_EQ (buildPresetTree (read, "Live Set").createXml()->toString(), text);
}

TEST (PresetDocument, ReadingTakesTheHeaderDelayTypeClamped)
{
    // The header wins over the Parameters value 3 and is clamped to 0..3: 9 becomes 3, -4 becomes
    // 0, and text that is not a number reads as 0. An absent header gives 2, not the Parameters
    // value.
    const struct
    {
        const char* header;
        int delayType;
    } cases[] = {
        {R"(delayType="1")", 1}, {"", 2}, {R"(delayType="9")", 3}, {R"(delayType="-4")", 0}, {R"(delayType="x")", 0}};
    for (const auto& c : cases)
    {
        const auto xml =
            juce::String ("<VeltranePreset name=\"P\" ") + c.header + "><Parameters delayType=\"3\"/></VeltranePreset>";
        PresetRecord record;
        ASSERT_TRUE (readPresetTree (juce::ValueTree::fromXml (xml), record)) << c.header;
        EXPECT_EQ (record.delayType, c.delayType) << c.header;
        // The clamped header value also overwrites params.delayType, so record and parameters
        // agree after each of these reads.
        EXPECT_EQ (record.params.delayType, c.delayType) << c.header;
    }
}

TEST (PresetDocument, ReadingAcceptsOnlyPresetRootsWithParameters)
{
    // VeltranePreset and Preset roots with at least one Parameters child are accepted. format and
    // formatVersion are not checked, and other children are skipped. A header alone, a bank root
    // and a bare Parameters element are refused.
    const struct
    {
        const char* xml;
        bool accepted;
    } cases[] = {
        {R"(<VeltranePreset><Parameters/></VeltranePreset>)", true},
        {R"(<Preset><Parameters/></Preset>)", true},
        {R"(<VeltranePreset format="OTHER" formatVersion="99"><Parameters/></VeltranePreset>)", true},
        {R"(<VeltranePreset><Other/><Parameters mix="0.1"/><Parameters mix="0.9"/></VeltranePreset>)", true},
        {R"(<VeltranePreset format="VLTP" formatVersion="4" plugin="Veltrane" name="A" delayType="1"/>)", false},
        {R"(<VeltraneBank><Parameters/></VeltraneBank>)", false},
        {R"(<Parameters mix="0.5"/>)", false},
    };
    for (const auto& c : cases)
    {
        PresetRecord record;
        record.name = "untouched";
        record.params.mix = 0.99f;
        EXPECT_EQ (readPresetTree (parse (c.xml), record), c.accepted) << c.xml;
        // A refused tree must leave the record exactly as it was.
        if (!c.accepted)
        {
            EXPECT_EQ (record.name, "untouched");
            EXPECT_EQ (record.params.mix, 0.99f);
        }
    }
    PresetRecord record;
    EXPECT_FALSE (readPresetTree ({}, record));
    ASSERT_TRUE (readPresetTree (parse (cases[3].xml), record));
    EXPECT_FLOAT_EQ (record.params.mix, 0.1f); // the first Parameters child
}

TEST (PresetDocument, NamesFallBackOnlyWhenAbsent)
{
    PresetRecord record;
    ASSERT_TRUE (readPresetTree (parse ("<VeltranePreset><Parameters/></VeltranePreset>"), record));
    EXPECT_EQ (record.name, "User Preset");
    // A name that is present but empty stays empty; only an absent one falls back, unlike
    // buildPresetTree, which writes an empty name as "User Preset".
    ASSERT_TRUE (readPresetTree (parse (R"(<VeltranePreset name=""><Parameters/></VeltranePreset>)"), record));
    EXPECT_EQ (record.name, "");
}

TEST (PresetDocument, AbsentAttributesKeepDefaultsAndBadNumbersReadAsZero)
{
    // Bad values read as 0: "abc", inf, nan and 1e39, which overflows float. Integers drop the
    // fraction, so 7.9 gives 7. freeze "yes" is true while tempoSync "junk" is false. Absent
    // attributes such as dampingHz and tail keep their EngineParameters defaults.
    const auto p = readParametersTree (parse (R"(<Parameters mix="abc" delayMs="inf" width="nan" lowCutHz="1e39"
                                                   noteDivision="7.9" stereoMode="99999999999" freeze="yes"
                                                   throwActive="0" tempoSync="junk" repeat="12"/>)"));
    const veltrane::engine::EngineParameters defaults;
    EXPECT_EQ (p.dampingHz, 20000.0f);
    EXPECT_EQ (p.tail, defaults.tail);
    EXPECT_EQ (p.mix, 0.0f);
    EXPECT_EQ (p.delayMs, 0.0f);
    EXPECT_EQ (p.width, 0.0f);
    EXPECT_EQ (p.lowCutHz, 0.0f); // out of single-precision range
    EXPECT_EQ (p.noteDivision, 7);
    EXPECT_TRUE (p.freeze);
    EXPECT_FALSE (p.throwActive);
    EXPECT_FALSE (p.tempoSync);
    EXPECT_EQ (p.repeat, 12);
}

TEST (PresetDocument, RepeatFallsBackToTheOlderMotionAmount)
{
    // With repeat absent, the older motion attribute sets it, and the expected values fit 4 + 20 ×
    // motion rounded half to even: 0.5 gives 14, 1 gives 24, and 0.125 gives 6.5 and so 6. A
    // motion that is not a number counts as 0, giving 4. With neither attribute, repeat is 17, and
    // a present repeat wins over motion.
    const struct
    {
        const char* xml;
        int repeat;
    } cases[] = {
        {R"(<Parameters motion="0.5"/>)", 14},  {R"(<Parameters/>)", 17},
        {R"(<Parameters motion="0.125"/>)", 6}, // 6.5 rounds to even
        {R"(<Parameters motion="1"/>)", 24},    {R"(<Parameters motion="0.5" repeat="3"/>)", 3},
        {R"(<Parameters motion="bad"/>)", 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ (readParametersTree (parse (c.xml)).repeat, c.repeat) << c.xml;
}
