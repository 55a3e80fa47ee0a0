#include "engine/controls/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

// The README's parameter table is what users read; it must list the parameters hosts see.
TEST (ReadmeParameterTable, ListsEveryParameterInHostOrderWithItsName)
{
    const auto readme = juce::File (VELTRANE_SOURCE_DIR).getChildFile ("README.md").loadFileAsString();
    juce::StringArray rows;
    for (const auto& line : juce::StringArray::fromLines (readme))
        if (line.startsWith ("| `"))
            rows.add (line);

    const auto& table = veltrane::engine::parameterTable;
    ASSERT_EQ ((size_t)rows.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto cells = juce::StringArray::fromTokens (rows[(int)i], "|", "");
        EXPECT_EQ (cells[1].trim(), "`" + juce::String (table[i].id) + "`");
        EXPECT_EQ (cells[2].trim(), juce::String (table[i].name));
        // Which hosts see it, as the plug-in tells them.
        const auto hosts = cells[5].trim();
        if (table[i].use != veltrane::engine::EngineUse::heard)
            EXPECT_EQ (hosts, "hidden (kept for presets)") << table[i].id;
        else
            EXPECT_EQ (hosts, veltrane::engine::isModulatable (table[i]) ? "automate, modulate" : "automate")
                << table[i].id;
    }
}
