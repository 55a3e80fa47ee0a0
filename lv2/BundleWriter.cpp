// Writes the LV2 bundle's description (manifest.ttl, dsp.ttl, ui.ttl) into the folder given
// as the one argument. Run at build time beside the library; everything it says about ports
// comes from lv2/Ports.h and the parameter table.

#include "lv2/Ports.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace veltrane::lv2
{
namespace
{
using engine::ParameterKind;
using engine::ParameterRow;
using engine::TextFamily;

// Every document starts with this prefix block so that each Turtle file parses on its own.
const char* prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                       "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                       "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                       "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                       "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                       "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                       "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                       "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                       "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                       "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                       "@prefix time:  <http://lv2plug.in/ns/ext/time#> .\n"
                       "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                       "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

// Exact decimal text of a float: nine significant digits read back as the same float.
std::string number (float value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.9g", (double)value);
    std::string result = text;
    // Turtle reads a bare 5 as an integer, so text without a point or exponent gets ".0" appended:
    // 5 becomes "5.0", while 0.25 and 1e+10 stay as printed.
    if (result.find_first_of (".e") == std::string::npos)
        result += ".0";
    return result;
}

// Settings shown as percentages keep their plain 0..1 values on the port: a fraction, which
// no unit of the units extension names.
std::string unitOf (const ParameterRow& row)
{
    // Only real-valued rows get a unit; toggles, integers and choices return empty, and writePort
    // then writes no units:unit line.
    if (row.kind != ParameterKind::real)
        return {};
    switch (row.text)
    {
    case TextFamily::milliseconds:
        return "units:ms";
    case TextFamily::hertz:
        return "units:hz";
    case TextFamily::decibels:
        return "units:db";
    default:
        // Every other text family falls back to the fraction unit that dspTtl defines under the
        // plug-in's own URI.
        return std::string ("<") + pluginUri + "#fraction>";
    }
}

void writePort (std::ostream& out, uint32_t index, const ParameterRow& row)
{
    const bool toggle = row.kind == ParameterKind::toggle;
    // Toggles always span 0..1 whatever range the row stores, which matches the lv2:toggled
    // property added below.
    const float low = toggle ? 0.0f : row.range.low, high = toggle ? 1.0f : row.range.high;
    // Each property after the first is written with a leading " ;", so the optional ones below can
    // be added in any combination; the final " ;\n\t]" ends the last one and closes the node.
    out << "\t[\n\t\ta lv2:InputPort , lv2:ControlPort ;\n"
        << "\t\tlv2:index " << index << " ;\n"
        << "\t\tlv2:symbol \"" << portSymbol (row) << "\" ;\n"
        << "\t\tlv2:name \"" << (isEnabledPort (row) ? "Enabled" : row.name) << "\" ;\n"
        << "\t\tlv2:default " << number (portValueOf (row, row.defaultValue)) << " ;\n"
        << "\t\tlv2:minimum " << number (low) << " ;\n"
        << "\t\tlv2:maximum " << number (high);
    if (isEnabledPort (row))
        out << " ;\n\t\tlv2:designation lv2:enabled";
    if (const auto unit = unitOf (row); !unit.empty())
        out << " ;\n\t\tunits:unit " << unit;
    if (toggle)
        out << " ;\n\t\tlv2:portProperty lv2:toggled";
    if (row.kind == ParameterKind::integer)
        out << " ;\n\t\tlv2:portProperty lv2:integer";
    if (row.kind == ParameterKind::choice)
    {
        out << " ;\n\t\tlv2:portProperty lv2:integer , lv2:enumeration ;\n\t\tlv2:scalePoint ";
        // Scale points number the choices upward from the range's low end: with low 0 and three
        // choices, the values are 0.0, 1.0 and 2.0.
        for (std::size_t i = 0; i < row.choices.size(); ++i)
            out << (i == 0 ? "" : " , ") << "[ rdfs:label \"" << row.choices[i] << "\" ; rdf:value "
                << number (low + (float)i) << " ]";
    }
    out << " ;\n\t]";
}

std::string dspTtl()
{
    std::ostringstream out;
    out << prefixes;
    out << "<" << pluginUri << "#fraction>\n\ta units:Unit ;\n\trdfs:label \"fraction\" ;\n"
        << "\tunits:symbol \"\" ;\n\tunits:render \"%.3f\" .\n\n";
    out << "<" << pluginUri << ">\n"
        << "\ta lv2:Plugin , lv2:DelayPlugin ;\n"
        << "\tdoap:name \"Veltrane\" ;\n"
        << "\tdoap:description \"Ceruvan series feedback delay effect\" ;\n"
        << "\tdoap:maintainer [\n\t\tfoaf:name \"Orrinwood\" ;\n\t\tfoaf:homepage <https://orrinwood.example> ;\n"
        << "\t\tfoaf:mbox <mailto:support@orrinwood.example> ;\n\t] ;\n"
        << "\tlv2:requiredFeature urid:map ;\n"
        << "\tlv2:optionalFeature lv2:hardRTCapable ;\n"
        << "\tlv2:extensionData state:interface ;\n"
        << "\tui:ui <" << uiUri << "> ;\n"
        << "\tlv2:port\n";
    // Audio ports come first: the first audioChannels indices are inputs and the next
    // audioChannels are outputs. With two channels, index 3 is audio_out_2.
    for (uint32_t channel = 0; channel < 2 * audioChannels; ++channel)
    {
        const bool input = channel < audioChannels;
        const auto channelNumber = channel % audioChannels + 1;
        out << "\t[\n\t\ta lv2:" << (input ? "InputPort" : "OutputPort") << " , lv2:AudioPort ;\n"
            << "\t\tlv2:index " << channel << " ;\n"
            << "\t\tlv2:symbol \"" << (input ? "audio_in_" : "audio_out_") << channelNumber << "\" ;\n"
            << "\t\tlv2:name \"" << (input ? "Audio In " : "Audio Out ") << channelNumber << "\" ;\n\t] ,\n";
    }
    // Control ports follow from firstControlPort, each mapped to its table row through
    // controlPortRows. Each node ends with " ,", and the atom port written after them closes the
    // list with " .".
    for (std::size_t port = 0; port < controlPortCount; ++port)
    {
        writePort (out, firstControlPort + (uint32_t)port, engine::parameterTable[controlPortRows[port]]);
        out << " ,\n";
    }
    // The last port is the atom input designated lv2:control, and it declares that it supports
    // time:Position messages.
    out << "\t[\n\t\ta lv2:InputPort , atom:AtomPort ;\n\t\tatom:bufferType atom:Sequence ;\n"
        << "\t\tatom:supports time:Position ;\n\t\tlv2:designation lv2:control ;\n"
        << "\t\tlv2:index " << transportPort << " ;\n\t\tlv2:symbol \"in\" ;\n\t\tlv2:name \"In\" ;\n\t] .\n";
    return out.str();
}

std::string manifestTtl()
{
    std::ostringstream out;
    out << prefixes;
    // The manifest names only the binary for the plug-in and its window, and points to dsp.ttl and
    // ui.ttl in the same folder for everything else.
    out << "<" << pluginUri << ">\n\ta lv2:Plugin ;\n\tlv2:binary <libVeltrane.so> ;\n\trdfs:seeAlso <dsp.ttl> .\n\n";
    out << "<" << uiUri << ">\n\ta ui:X11UI ;\n\tui:binary <libVeltrane.so> ;\n\trdfs:seeAlso <ui.ttl> .\n";
    return out.str();
}

// The window needs the plug-in's own instance (instance-access) and a parent window. The
// host's idle calls drive it where offered; without them it keeps its own timer going.
std::string uiTtl()
{
    std::ostringstream out;
    out << prefixes;
    out << "<" << uiUri << ">\n"
        << "\tlv2:requiredFeature urid:map , ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "\tlv2:optionalFeature ui:resize , ui:idleInterface ;\n"
        << "\tlv2:extensionData ui:idleInterface , ui:resize ;\n";
    // One portNotification per control port, by symbol, asks the host to send that control's float
    // value to the window. The first opens the property and the rest are joined with commas.
    for (std::size_t port = 0; port < controlPortCount; ++port)
        out << (port == 0 ? "\tui:portNotification " : " ,\n\t\t") << "[ ui:plugin <" << pluginUri
            << "> ; lv2:symbol \"" << portSymbol (engine::parameterTable[controlPortRows[port]])
            << "\" ; ui:protocol ui:floatProtocol ]";
    out << " .\n";
    return out.str();
}

bool write (const std::string& folder, const char* name, const std::string& text)
{
    // Truncates any existing file. The result is the stream's state after the write, so a folder
    // that cannot be opened gives false.
    std::ofstream file (folder + "/" + name, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool> (file);
}
} // namespace
} // namespace veltrane::lv2

int main (int argc, char** argv)
{
    using namespace veltrane::lv2;
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <bundle folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    // The && chain stops at the first failed write, so later files are not attempted.
    const bool ok = write (folder, "manifest.ttl", manifestTtl()) && write (folder, "dsp.ttl", dspTtl()) &&
                    write (folder, "ui.ttl", uiTtl());
    if (!ok)
        std::cerr << "cannot write the bundle's description into " << folder << "\n";
    return ok ? 0 : 1;
}
