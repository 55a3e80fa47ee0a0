#include "processor/VeltraneAudioProcessor.h"

#include <gtest/gtest.h>

// The README's parameter table is what users read; it must list the parameters hosts see.
TEST (ReadmeParameterTable, ListsEveryParameterInHostOrderWithItsName)
{
    const auto readme = juce::File (VELTRANE_SOURCE_DIR).getChildFile ("README.md").loadFileAsString();
    juce::StringArray rows;
    for (const auto& line : juce::StringArray::fromLines (readme))
        if (line.startsWith ("| `"))
            rows.add (line);

    VeltraneAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (rows.size(), parameters.size());
    for (int i = 0; i < rows.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        const auto cells = juce::StringArray::fromTokens (rows[i], "|", "");
        EXPECT_EQ (cells[1].trim(), "`" + p->getParameterID() + "`");
        EXPECT_EQ (cells[2].trim(), p->getName (64));
    }
}
