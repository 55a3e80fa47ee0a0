#include "engine/controls/ParameterTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// The built bundle's dsp.ttl as LV2 hosts read it: every stepped parameter's scale points lie in
// its declared range and carry its choice names, and the settings the engine never hears are
// kept out of automation and generic editors.
namespace
{
using namespace veltrane::engine;

std::string readDspTtl()
{
    std::ifstream file (VELTRANE_LV2_BUNDLE "/dsp.ttl");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The statements about one parameter: from "plug:<id>" to the blank line after it.
std::string blockOf (const std::string& ttl, const std::string& id)
{
    const auto start = ttl.find ("\nplug:" + id + "\n");
    if (start == std::string::npos)
        return {};
    const auto end = ttl.find ("\n\n", start + 1);
    return ttl.substr (start, end - start);
}

struct ScalePoint
{
    std::string label;
    double value;
};

std::vector<ScalePoint> scalePointsOf (const std::string& block)
{
    std::vector<ScalePoint> points;
    const std::regex point (R"re(rdfs:label "([^"]*)" ;\s*rdf:value ([-0-9.e]+) ;)re");
    for (std::sregex_iterator it (block.begin(), block.end(), point), end; it != end; ++it)
        points.push_back ({(*it)[1].str(), std::stod ((*it)[2].str())});
    return points;
}
} // namespace

TEST (Lv2Bundle, ScalePointsAreThePlainValuesWithTheirNames)
{
    const auto ttl = readDspTtl();
    ASSERT_FALSE (ttl.empty()) << "no dsp.ttl in " VELTRANE_LV2_BUNDLE;
    for (const auto& row : parameterTable)
    {
        SCOPED_TRACE (row.id);
        const auto block = blockOf (ttl, row.id);
        ASSERT_FALSE (block.empty());
        const auto points = scalePointsOf (block);
        if (row.kind == ParameterKind::real)
        {
            EXPECT_TRUE (points.empty());
            continue;
        }
        const auto low = (double)row.range.low, high = (double)row.range.high; // 0 and 1 for switches
        ASSERT_EQ (points.size(), (size_t)(high - low) + 1);
        for (size_t i = 0; i < points.size(); ++i)
        {
            EXPECT_EQ (points[i].value, low + (double)i);
            if (!row.choices.empty())
            {
                EXPECT_EQ (points[i].label, row.choices[i]);
            }
        }
    }
    // What the users of hosts look for.
    EXPECT_EQ (scalePointsOf (blockOf (ttl, "delayType"))[0].label, "Ceruvan Sync");
    EXPECT_EQ (scalePointsOf (blockOf (ttl, "noteDivision"))[8].label, "1/8D");
    EXPECT_EQ (scalePointsOf (blockOf (ttl, "noteDivision"))[8].value, 8.0);
}

TEST (Lv2Bundle, SettingsTheEngineNeverHearsAreKeptOutOfAutomation)
{
    const auto ttl = readDspTtl();
    ASSERT_FALSE (ttl.empty());
    int hidden = 0;
    for (const auto& row : parameterTable)
    {
        SCOPED_TRACE (row.id);
        const auto block = blockOf (ttl, row.id);
        const bool heard = row.use == EngineUse::heard;
        EXPECT_EQ (block.find ("pprop:notAutomatic") == std::string::npos, heard);
        EXPECT_EQ (block.find ("pprop:notOnGUI") == std::string::npos, heard);
        hidden += heard ? 0 : 1;
    }
    EXPECT_EQ (hidden, 12);
}
