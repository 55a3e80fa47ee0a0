/*
 * Checks the processor's saved state: the binary envelope it writes around an XML document of
 * PARAM elements, how loading treats missing parameters, missing values and unknown ids, that
 * malformed blocks leave values as they were, and that loading clears the undo history. Each test
 * gets a fresh processor from the fixture and reads values back as plain, unnormalised numbers.
 */
#include "processor/PlainFloatParameter.h"
#include "processor/VeltraneAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
class SavedStateTest : public ::testing::Test
{
protected:
    veltrane::VeltraneAudioProcessor processor;

    float plain (const char* id) { return veltrane::plainValueSource (processor.parameters, id)->load(); }

    // Wraps XML text in the framework's binary envelope; the text must parse, as the parsed
    // element is dereferenced.
    static juce::MemoryBlock envelope (const juce::String& xmlText)
    {
        auto xml = juce::parseXML (xmlText);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return block;
    }

    void load (const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int)block.getSize());
    }
};
} // namespace

TEST_F (SavedStateTest, SavesEveryParameterAndTheProgramInTheEnvelope)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    // Four bytes of magic, four of length and the closing zero byte make nine, so a block no
    // larger holds no XML text.
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The stored length counts only the text: the whole block less the eight header bytes and the
    // trailing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("VeltraneParameters"));
    // A fresh processor reports program 0 and writes 36 PARAM children, with tail at its default
    // of 0.5.
    EXPECT_EQ (xml->getIntAttribute ("factoryProgram", -1), 0);
    EXPECT_EQ (xml->getNumChildElements(), 36);
    auto* tail = xml->getChildByAttribute ("id", "tail");
    ASSERT_NE (tail, nullptr);
    EXPECT_TRUE (tail->hasTagName ("PARAM"));
    EXPECT_DOUBLE_EQ (tail->getDoubleAttribute ("value"), 0.5);
}

TEST_F (SavedStateTest, RoundTripsThroughAnotherInstance)
{
    processor.setParameterValue ("delayMs", 1234.0f);
    processor.setParameterValue ("stereoMode", 2.0f);
    processor.setParameterValue ("eqHighGain", -7.5f);
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    veltrane::VeltraneAudioProcessor other;
    other.setStateInformation (block.getData(), (int)block.getSize());
    // mix and bypass were never set, so they check that untouched defaults survive the trip too.
    for (auto* id : {"delayMs", "stereoMode", "eqHighGain", "mix", "bypass"})
        EXPECT_FLOAT_EQ (veltrane::plainValueSource (other.parameters, id)->load(), plain (id)) << id;
}

TEST_F (SavedStateTest, MissingParamKeepsValueAndMissingValueGivesDefault)
{
    processor.setParameterValue ("tail", 0.9f);
    processor.setParameterValue ("mix", 0.1f);
    // The document names only delayMs and asks for program 3; tail keeps its value and the current
    // program stays 0.
    load (
        envelope (R"(<VeltraneParameters factoryProgram="3"><PARAM id="delayMs" value="800"/></VeltraneParameters>)"));
    EXPECT_FLOAT_EQ (plain ("delayMs"), 800.0f);
    EXPECT_FLOAT_EQ (plain ("tail"), 0.9f);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // A PARAM without a value resets tail to its default of 0.5, the unknown id is skipped, and
    // mix, not named, keeps 0.1.
    load (envelope (
        R"(<VeltraneParameters><PARAM id="tail"/><PARAM id="unknownThing" value="4"/></VeltraneParameters>)"));
    EXPECT_FLOAT_EQ (plain ("tail"), 0.5f);
    EXPECT_FLOAT_EQ (plain ("mix"), 0.1f);
}

TEST_F (SavedStateTest, MalformedBlocksChangeNothing)
{
    processor.setParameterValue ("mix", 0.25f);
    juce::MemoryBlock good;
    veltrane::VeltraneAudioProcessor defaults;
    defaults.getStateInformation (good); // would set mix back to 0.4 if it were read

    // Copies the good block and writes length into bytes 4 to 7, lowest byte first; 0x80000010
    // becomes 10 00 00 80, a length with its top bit set.
    auto withLength = [&] (juce::uint32 length)
    {
        juce::MemoryBlock block (good);
        juce::ByteOrder::littleEndianInt (block.getData());
        auto* bytes = static_cast<juce::uint8*> (block.getData());
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = (juce::uint8) (length >> (8 * i));
        return block;
    };
    // The framework's own envelope, around text that need not be UTF-8.
    auto rawEnvelope = [] (const std::string& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int)text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    };
    const std::string validDocument = "<VeltraneParameters><PARAM id=\"mix\" value=\"0.9\"/></VeltraneParameters>";
    auto withMagic = [&] (juce::uint8 firstByte)
    {
        juce::MemoryBlock block (good);
        static_cast<juce::uint8*> (block.getData())[0] = firstByte;
        return block;
    };

    // In order: a header with no text, a wrong first magic byte, length zero, a length with its
    // top bit set, a valid envelope whose root is a preset document, and 13 bytes holding five
    // non-XML characters with no closing zero; then the raw texts described below.
    const juce::MemoryBlock cases[] = {
        juce::MemoryBlock (good.getData(), 8),
        withMagic (0x00),
        withLength (0),
        withLength (0x80000010u),
        envelope ("<VeltranePreset name=\"x\"><Parameters mix=\"0.9\"/></VeltranePreset>"),
        juce::MemoryBlock ("VC2!\x05\x00\x00\x00<<<<<", 13),
        // Not UTF-8: a stray lead byte inside a value, and one at the very end of the text,
        // where the XML reader would step past the end of its buffer.
        rawEnvelope ("<VeltraneParameters><PARAM id=\"mix\" value=\"0.9\xf8\"/></VeltraneParameters>"),
        rawEnvelope (validDocument + "\xff"),
        rawEnvelope (validDocument + "<!--\xe2\x82"),
        // An overlong form in a tag the tree would keep and then save as bytes that are not UTF-8.
        rawEnvelope (
            "<VeltraneParameters><PAR\xc0\xb2 id=\"x\"/><PARAM id=\"mix\" value=\"0.9\"/></VeltraneParameters>"),
        // The framework's reader would never return from these.
        rawEnvelope ("<VeltraneParameters><?pi x?>text<PARAM id=\"mix\" value=\"0.9\"/></VeltraneParameters>"),
        rawEnvelope ("<?xml version=\"1.0\"?><VeltraneParameters><PARAM id=\"mix\" value=\"0.9\"/> <?x?>a"
                     "</VeltraneParameters>"),
        // An attribute twice is not XML either; read anyway, the saved state would lose a parameter.
        rawEnvelope ("<VeltraneParameters><PARAM id=\"tail\" id=\"mix\" value=\"0.9\"/></VeltraneParameters>"),
        rawEnvelope ("<VeltraneParameters factoryProgram=\"0\" factoryProgram=\"0\"><PARAM id=\"mix\" value=\"0.9\"/>"
                     "</VeltraneParameters>"),
    };
    // All cases load into one processor, so mix staying at 0.25 after each shows none applied a
    // value, not even the 0.4 carried by blocks copied from good.
    for (const auto& block : cases)
    {
        load (block);
        EXPECT_FLOAT_EQ (plain ("mix"), 0.25f);
    }
    // A null pointer and a negative size must return without reading; the check after both shows
    // mix unchanged.
    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (good.getData(), -5);
    EXPECT_FLOAT_EQ (plain ("mix"), 0.25f);
}

TEST_F (SavedStateTest, LengthBeyondTheDataIsCutToTheData)
{
    auto block = envelope (R"(<VeltraneParameters><PARAM id="mix" value="0.75"/></VeltraneParameters>)");
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    // Bytes 6 and 7 are already zero, the text being shorter than 256 bytes, so the field reads
    // 1000 while far less text follows; mix is still applied.
    bytes[4] = 0xe8; // 1000
    bytes[5] = 0x03;
    load (block);
    EXPECT_FLOAT_EQ (plain ("mix"), 0.75f);
}

TEST_F (SavedStateTest, LoadingClearsTheUndoHistory)
{
    processor.undoManager.beginNewTransaction();
    // Writes mix through the undo manager so that one undoable step exists before the load.
    processor.parameters.state.getChildWithProperty ("id", "mix").setProperty ("value", 0.9f, &processor.undoManager);
    ASSERT_TRUE (processor.undoManager.canUndo());
    load (envelope (R"(<VeltraneParameters><PARAM id="mix" value="0.3"/></VeltraneParameters>)"));
    // undo returns false and mix stays at the loaded 0.3, so the recorded step was dropped, not
    // replayed.
    EXPECT_FALSE (processor.undo());
    EXPECT_FLOAT_EQ (plain ("mix"), 0.3f);
}
