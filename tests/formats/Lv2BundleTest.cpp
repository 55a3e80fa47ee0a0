/*
 * Checks the built LV2 bundle against the engine's parameter table through lilv. Bundle owns a
 * lilv world loaded with the bundle and hands out ports, units and scale points. The first test
 * walks parameterTable row by row and compares each row with the port of the same symbol, using
 * "enabled" for the bypass row. It then counts the heard rows that have ports. The second test
 * checks the plug-in's state extension, its single X11 window and the four audio ports.
 */
#include "engine/controls/ParameterTable.h"

#include "Lv2Bundle.h"

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/port-props/port-props.h>
#include <lv2/units/units.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <string_view>

// The built bundle as LV2 hosts read it through lilv: every setting the engine hears is a control
// input with its name, plain range, default, unit and kind (scale points with the editor's
// names for choices, toggled switches, an integer Repeat), Bypass is the host's "enabled"
// switch, and the settings the engine never hears are no ports at all.
namespace
{
using namespace veltrane::engine;
using veltrane::test::lv2PluginUri;

// Owns the world for the lifetime of a test. plugin is null when the bundle or its URI is not
// found, so each test asserts on it before any other call.
class Bundle
{
public:
    Bundle() : world (lilv_world_new()), plugin (veltrane::test::loadBuiltBundle (world)) {}
    // Cached nodes are freed before the world they were made in.
    ~Bundle()
    {
        for (auto& [text, node] : nodes)
            lilv_node_free (node);
        lilv_world_free (world);
    }
    // Each URI is made into a node once and cached, so repeated calls in the loop reuse it;
    // callers must not free the returned node.
    LilvNode* node (const std::string& uri)
    {
        auto& held = nodes[uri];
        if (held == nullptr)
            held = lilv_new_uri (world, uri.c_str());
        return held;
    }
    // Null when the plugin has no port with this symbol; for settings the engine never hears, that
    // is what the test expects.
    const LilvPort* port (const char* symbol)
    {
        auto* name = lilv_new_string (world, symbol);
        const auto* found = lilv_plugin_get_port_by_symbol (plugin, name);
        lilv_node_free (name);
        return found;
    }
    // Only the first units:unit value is read; a port without one yields "", matching expectedUnit
    // for rows that are not real.
    std::string unitOf (const LilvPort* port)
    {
        auto* units = lilv_port_get_value (plugin, port, node (LV2_UNITS__unit));
        const std::string text = units != nullptr && lilv_nodes_size (units) > 0
                                     ? lilv_node_as_uri (lilv_nodes_get (units, lilv_nodes_begin (units)))
                                     : "";
        lilv_nodes_free (units);
        return text;
    }
    // Keyed by each point's value read as a float; if two points share a value, the later label
    // replaces the earlier.
    std::map<float, std::string> scalePointsOf (const LilvPort* port)
    {
        std::map<float, std::string> points;
        auto* list = lilv_port_get_scale_points (plugin, port);
        LILV_FOREACH (scale_points, it, list)
        {
            const auto* point = lilv_scale_points_get (list, it);
            points[lilv_node_as_float (lilv_scale_point_get_value (point))] =
                lilv_node_as_string (lilv_scale_point_get_label (point));
        }
        lilv_scale_points_free (list);
        return points;
    }

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;

private:
    std::map<std::string, LilvNode*> nodes;
};

// Only real rows carry a unit. Any text family other than milliseconds, hertz or decibels expects
// the plug-in's own "#fraction" unit URI.
std::string expectedUnit (const ParameterRow& row)
{
    if (row.kind != ParameterKind::real)
        return "";
    switch (row.text)
    {
    case TextFamily::milliseconds:
        return LV2_UNITS__ms;
    case TextFamily::hertz:
        return LV2_UNITS__hz;
    case TextFamily::decibels:
        return LV2_UNITS__db;
    default:
        return std::string (lv2PluginUri) + "#fraction";
    }
}
} // namespace

TEST (Lv2Bundle, EverySettingTheEngineHearsIsAControlInputWithItsRangeUnitAndKind)
{
    Bundle bundle;
    ASSERT_NE (bundle.plugin, nullptr);
    int ports = 0;
    for (const auto& row : parameterTable)
    {
        SCOPED_TRACE (row.id);
        // The bypass row is checked against the host's "enabled" port, which is named "Enabled"
        // and defaults to 1 whatever the row's default is.
        const bool enables = std::string_view (row.id) == "bypass";
        const auto* port = bundle.port (enables ? "enabled" : row.id);
        if (row.use != EngineUse::heard)
        {
            EXPECT_EQ (port, nullptr) << "a setting the engine never hears has a port";
            continue;
        }
        ASSERT_NE (port, nullptr);
        ++ports;
        EXPECT_TRUE (lilv_port_is_a (bundle.plugin, port, bundle.node (LV2_CORE__ControlPort)));
        EXPECT_TRUE (lilv_port_is_a (bundle.plugin, port, bundle.node (LV2_CORE__InputPort)));
        auto* name = lilv_port_get_name (bundle.plugin, port);
        EXPECT_STREQ (lilv_node_as_string (name), enables ? "Enabled" : row.name);
        lilv_node_free (name);

        // lilv allocates all three range nodes, and they are freed once compared.
        LilvNode *def = nullptr, *low = nullptr, *high = nullptr;
        lilv_port_get_range (bundle.plugin, port, &def, &low, &high);
        ASSERT_TRUE (def != nullptr && low != nullptr && high != nullptr);
        const bool toggle = row.kind == ParameterKind::toggle;
        // Toggles must span 0 to 1 whatever range the row gives.
        EXPECT_EQ (lilv_node_as_float (low), toggle ? 0.0f : row.range.low);
        EXPECT_EQ (lilv_node_as_float (high), toggle ? 1.0f : row.range.high);
        EXPECT_EQ (lilv_node_as_float (def), enables ? 1.0f : row.defaultValue);
        lilv_node_free (def);
        lilv_node_free (low);
        lilv_node_free (high);

        EXPECT_EQ (bundle.unitOf (port), expectedUnit (row));
        const auto has = [&] (const char* property)
        { return lilv_port_has_property (bundle.plugin, port, bundle.node (property)); };
        EXPECT_EQ (has (LV2_CORE__toggled), toggle);
        EXPECT_EQ (has (LV2_CORE__enumeration), row.kind == ParameterKind::choice);
        // Choices count as integer ports too, since their scale points sit on whole values.
        EXPECT_EQ (has (LV2_CORE__integer), row.kind == ParameterKind::choice || row.kind == ParameterKind::integer);
        EXPECT_FALSE (has (LV2_PORT_PROPS__notAutomatic));

        const auto points = bundle.scalePointsOf (port);
        // Choice i is expected at value range.low + i. For a row with low 0 and choices {"A","B"},
        // labels must be at 0 and 1; at() throws and fails the test when a value is absent.
        ASSERT_EQ (points.size(), row.choices.size());
        for (size_t i = 0; i < row.choices.size(); ++i)
            EXPECT_EQ (points.at (row.range.low + (float)i), row.choices[i]);

        // The lv2:enabled designation must be present exactly on the bypass port.
        auto* designation = lilv_port_get (bundle.plugin, port, bundle.node (LV2_CORE__designation));
        EXPECT_EQ (designation != nullptr && lilv_node_equals (designation, bundle.node (LV2_CORE_PREFIX "enabled")),
                   enables);
        lilv_node_free (designation);
    }
    // The number of rows the engine hears, each of which must have had a port.
    EXPECT_EQ (ports, 24);
    // What users of hosts look for.
    EXPECT_EQ (bundle.scalePointsOf (bundle.port ("delayType")).at (0.0f), "Ceruvan Sync");
    EXPECT_EQ (bundle.scalePointsOf (bundle.port ("noteDivision")).at (8.0f), "1/8D");
}

TEST (Lv2Bundle, OffersTheStateAndTheWindowAndKeepsTheAudioPortsOf090)
{
    Bundle bundle;
    ASSERT_NE (bundle.plugin, nullptr);
    auto* extensions = lilv_plugin_get_extension_data (bundle.plugin);
    EXPECT_TRUE (lilv_nodes_contains (extensions, bundle.node ("http://lv2plug.in/ns/ext/state#interface")));
    lilv_nodes_free (extensions);

    auto* uis = lilv_plugin_get_uis (bundle.plugin);
    // Exactly one UI is expected, and it must be an X11 window.
    ASSERT_EQ (lilv_uis_size (uis), 1u);
    const auto* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
    EXPECT_TRUE (lilv_ui_is_a (ui, bundle.node ("http://lv2plug.in/ns/extensions/ui#X11UI")));
    lilv_uis_free (uis);

    for (const char* symbol : {"audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2"})
    {
        SCOPED_TRACE (symbol);
        const auto* port = bundle.port (symbol);
        ASSERT_NE (port, nullptr);
        EXPECT_TRUE (lilv_port_is_a (bundle.plugin, port, bundle.node (LV2_CORE__AudioPort)));
    }
}
