// Writes the bundle's descriptions at build time: manifest.ttl, the plug-ins' ports
// (mossKeel.ttl) and the factory programs as presets (presets.ttl), all from the parameter
// table, the port table and the factory table.
//
// mk_lv2_ttl OUTPUT_DIR PLUGIN_BINARY [UI_BINARY]
#include "lv2/Lv2Ports.h"
#include "presets/FactoryPresets.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// writeFile puts this block in front of each of the three files, so their bodies can use the short
// names freely. A body that uses a prefix not declared here is not valid Turtle, and a host could
// not parse the file.
constexpr char kPrefixes[] = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                             "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                             "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                             "@prefix log: <http://lv2plug.in/ns/ext/log#> .\n"
                             "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                             "@prefix owl: <http://www.w3.org/2002/07/owl#> .\n"
                             "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
                             "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
                             "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                             "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix rsz: <http://lv2plug.in/ns/ext/resize-port#> .\n"
                             "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                             "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                             "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                             "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
                             "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";

// LV2 releases have even minor and micro versions (odd ones, and minor 0, mark development
// versions): the product's version a.b.c is minor 2 (100 a + b) and micro 2 c, so every release
// orders after the one before it.
constexpr int kLv2MinorVersion = 2 * (100 * MK_VERSION_MAJOR + MK_VERSION_MINOR);
constexpr int kLv2MicroVersion = 2 * MK_VERSION_PATCH;
static_assert(kLv2MinorVersion > 0 && kLv2MinorVersion % 2 == 0 && kLv2MicroVersion % 2 == 0);

constexpr char kComment[] = "A stereo opto-style compressor with a switchable valve saturation stage.";

// The latency port reports 0 (the effect adds none); its range gives hosts' sliders room.
constexpr double kLatencyMaximum = 8192.0;

// The host sees the factory programs from program 1 on.
constexpr int kFirstPresetProgram = 1;

// Makes a Turtle URI reference. Nothing is escaped, so the text must hold no space and no angle
// bracket. A relative name, such as a binary's file name, is resolved against the file it stands
// in.
std::string uri(const std::string& text) { return "<" + text + ">"; }

std::string pluginUri(const lv2port::Variant& variant) { return std::string(lv2port::kBundleUri) + variant.uriSuffix; }

// The manifest and presets.ttl both name a preset through here, which is how a host joins the two
// entries. The number is the program's index in the factory table, so reordering that table gives
// an existing URI another sound.
std::string presetUri(int program) { return std::string(lv2port::kPresetUriPrefix) + std::to_string(program); }

// A Turtle string literal.
std::string quoted(const char* text)
{
    std::string out = "\"";
    // Quotation marks and backslashes get a backslash in front, so 5" comes out as "5\"". Other
    // characters pass as they are; a line break is not allowed inside this kind of literal, so
    // texts must be a single line.
    for (const char* c = text; *c; ++c) {
        if (*c == '"' || *c == '\\')
            out += '\\';
        out += *c;
    }
    return out + "\"";
}

// A decimal that reads back as the same float.
std::string number(double value)
{
    char text[40];
    // Nine significant digits are enough to tell any two floats apart, and %g drops trailing
    // zeros: 0.5 stays 0.5, while the float nearest 0.1 becomes 0.100000001.
    std::snprintf(text, sizeof text, "%.9g", value);
    std::string out = text;
    // A whole number prints without a point, and Turtle would type 8192 as an integer, so it
    // becomes 8192.0. Text with an exponent, such as 1e-05, is already a valid double and would be
    // spoiled by the suffix. The value must be finite, as Turtle has no numeral for infinity or
    // NaN.
    if (out.find_first_of(".e") == std::string::npos)
        out += ".0";
    return out;
}

// A factory program's value, as the bank holds it.
float factoryValue(int program, int32_t parameter)
{
    // The value is read back from a freshly filled record instead of straight from the factory
    // table, so that the preset states what the program holds once it is in a bank.
    CProgram record;
    applyFactoryPreset(record, program);
    return record.getValue(parameter);
}

// The port value a host shows for a normalised value: the display's grid position when that
// gives the effect the same engine value (Output applies its half-decibel step, so 0.425 is
// 13 dB, not 12.75), else the value itself.
double appliedPortValue(int32_t parameter, float normalised)
{
    const ParameterInfo& row = *parameterInfo(parameter);
    // A parameter without steps or without an engine mapping has no grid or nothing to compare by,
    // so its value goes out as it is.
    if (row.steps > 0 && row.toEngine) {
        const float onGrid = stepValue(row, stepIndex(row, normalised));
        // The comparison is exact on purpose: the value moves to the grid only where the engine
        // gets the identical number from both. A near match keeps the stored value, since rounding
        // it would change the preset's sound.
        if (row.toEngine(onGrid) == row.toEngine(normalised))
            normalised = onGrid;
    }
    return lv2port::portFromNormalised(parameter, normalised);
}

// Writes one control input as a blank node and ends it with a comma, which writePlugin relies on
// when it closes the list. The default is converted from normalised to port units, because LV2
// compares it with the minimum and maximum given here. The minimum is fixed at 0, so each
// control's port range has to start there.
void writeControlPort(std::ostream& out, const lv2port::Variant& variant, int32_t control)
{
    const lv2port::ControlPort& port = lv2port::kControlPorts[control];
    const ParameterInfo& row = *parameterInfo(port.parameter);
    const lv2port::PortRange range = lv2port::portRange(port.parameter);
    out << "    [\n"
        << "        a lv2:InputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << lv2port::controlPortIndex(variant, control) << " ;\n"
        << "        lv2:symbol " << quoted(port.symbol) << " ;\n"
        << "        lv2:name " << quoted(row.name) << " ;\n"
        << "        lv2:default " << number(lv2port::portFromNormalised(port.parameter, row.defaultValue)) << " ;\n"
        << "        lv2:minimum 0.0 ;\n"
        << "        lv2:maximum " << number(range.maximum) << " ;\n";
    if (range.enumeration) {
        out << "        lv2:portProperty lv2:integer , lv2:enumeration ;\n";
        // The last step counts too: with steps = 1 the points are 0.0 and 1.0, so stepNames must
        // hold steps + 1 names.
        for (int32_t k = 0; k <= range.steps; ++k)
            out << "        lv2:scalePoint [ rdfs:label " << quoted(range.stepNames[k]) << " ; rdf:value " << k
                << ".0 ] ;\n";
    } else {
        // The editor's knobs stop on this grid; the host may offer the same steps.
        // Time and Compression are positions on a scale of 0 to 10, without a unit.
        out << "        pprops:rangeSteps " << range.steps + 1 << " ;\n";
        // An empty unit string writes no unit, and any other string is declared as decibels. A
        // parameter measured in something else needs a case of its own here.
        if (range.unit[0])
            out << "        units:unit units:db ;\n";
    }
    out << "    ] ,\n";
}

// The group definitions, the audio ports and the plug-in's main groups all get their names here,
// so the references match. Without a suffix the input group is the plug-in's URI plus "#in"; with
// one it is the URI plus "-in".
std::string groupUri(const lv2port::Variant& variant, const char* direction)
{
    return pluginUri(variant) + (variant.uriSuffix[0] ? "-" : "#") + direction;
}

// Each group is a subject of its own that ends with a full stop, so this must run before the
// plug-in's statement is opened, not inside it. A channel count other than 2 is described as mono.
void writeGroups(std::ostream& out, const lv2port::Variant& variant)
{
    const char* inGroup = variant.inputs == 2 ? "pg:StereoGroup" : "pg:MonoGroup";
    const char* outGroup = variant.outputs == 2 ? "pg:StereoGroup" : "pg:MonoGroup";
    out << uri(groupUri(variant, "in")) << "\n    a " << inGroup
        << " , pg:InputGroup ;\n    lv2:symbol \"in\" ;\n    rdfs:label \"Input\" .\n\n";
    out << uri(groupUri(variant, "out")) << "\n    a " << outGroup
        << " , pg:OutputGroup ;\n    lv2:symbol \"out\" ;\n    rdfs:label \"Output\" .\n\n";
}

// Numbers the inputs first and then the outputs, without gaps, from kFirstAudioPort. A variant
// with one input and two outputs gets "in" at that index, "out_l" at the next and "out_r" at the
// one after. The count may be 1 or 2: a third channel would repeat the "_r" symbol, and symbols
// must be unique within a plug-in.
void writeAudioPorts(std::ostream& out, const lv2port::Variant& variant)
{
    uint32_t index = lv2port::kFirstAudioPort;
    for (int direction = 0; direction < 2; ++direction) {
        const bool input = direction == 0;
        const int32_t count = input ? variant.inputs : variant.outputs;
        for (int32_t channel = 0; channel < count; ++channel) {
            const char* side = count == 1 ? "" : (channel == 0 ? "_l" : "_r");
            const char* designation = count == 1 ? "pg:center" : (channel == 0 ? "pg:left" : "pg:right");
            const std::string symbol = std::string(input ? "in" : "out") + side;
            const std::string name =
                std::string(input ? "In" : "Out") + (count == 1 ? "" : (channel == 0 ? " left" : " right"));
            out << "    [\n"
                << "        a " << (input ? "lv2:InputPort" : "lv2:OutputPort") << " , lv2:AudioPort ;\n"
                << "        lv2:index " << index++ << " ;\n"
                << "        lv2:symbol " << quoted(symbol.c_str()) << " ;\n"
                << "        lv2:name " << quoted(name.c_str()) << " ;\n"
                << "        pg:group " << uri(groupUri(variant, input ? "in" : "out")) << " ;\n"
                << "        lv2:designation " << designation << "\n"
                << "    ] ,\n";
        }
    }
}

// Writes one variant's full description: its groups, then its properties, then the port list,
// gathered in a stream of its own because its last separator has to be replaced. Hosts go by
// lv2:index, not by the order of the text, but the indices of all ports together must run from 0
// without gaps or duplicates.
void writePlugin(std::ostream& out, const lv2port::Variant& variant, bool withUi)
{
    writeGroups(out, variant);
    out << uri(pluginUri(variant)) << "\n"
        << "    a lv2:Plugin , lv2:CompressorPlugin , doap:Project ;\n"
        << "    doap:name " << quoted(variant.name) << " ;\n"
        << "    rdfs:comment " << quoted(kComment) << " ;\n"
        << "    doap:license <LICENSE.txt> ;\n"
        << "    doap:maintainer [ foaf:name " << quoted(lv2port::kVendorDomain) << " ; foaf:homepage "
        << uri(lv2port::kVendorHomepage) << " ] ;\n"
        << "    lv2:minorVersion " << kLv2MinorVersion << " ;\n"
        << "    lv2:microVersion " << kLv2MicroVersion << " ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , urid:map , log:log ;\n"
        << "    lv2:extensionData state:interface ;\n"
        << "    pg:mainInput " << uri(groupUri(variant, "in")) << " ;\n"
        << "    pg:mainOutput " << uri(groupUri(variant, "out")) << " ;\n";
    // Follows the same condition as the UI's entry in the manifest; a link without that entry
    // would lead the host to a UI it cannot find.
    if (withUi)
        out << "    ui:ui " << uri(lv2port::kUiUri) << " ;\n";
    out << "    lv2:port\n";
    // Every port closes with a comma; the last one's becomes the statement's full stop.
    std::ostringstream ports;
    for (int32_t control = 0; control < lv2port::kShippedControlPortCount; ++control)
        writeControlPort(ports, variant, control);
    // The ports that exist once in every variant. The manifest's port notifications refer to
    // "gain_change" and "notify" by symbol, so a rename has to be made in both places. The message
    // ports carry whole banks, hence the minimum size, which asks the host for a large enough
    // buffer; being optional, they may also be left unconnected.
    ports << "    [\n"
          << "        a lv2:OutputPort , lv2:ControlPort ;\n"
          << "        lv2:index " << lv2port::kGainChangePort << " ;\n"
          << "        lv2:symbol \"gain_change\" ;\n"
          << "        lv2:name \"Gain change\" ;\n"
          << "        lv2:default 0.0 ;\n"
          << "        lv2:minimum " << number(lv2port::kGainChangeFloorDb) << " ;\n"
          << "        lv2:maximum " << number(lv2port::kGainChangeCeilingDb) << " ;\n"
          << "        units:unit units:db\n"
          << "    ] , [\n"
          << "        a lv2:OutputPort , lv2:ControlPort ;\n"
          << "        lv2:index " << lv2port::kLatencyPort << " ;\n"
          << "        lv2:symbol \"latency\" ;\n"
          << "        lv2:name \"Latency\" ;\n"
          << "        lv2:designation lv2:latency ;\n"
          << "        lv2:portProperty lv2:reportsLatency , lv2:integer ;\n"
          << "        lv2:default 0.0 ;\n"
          << "        lv2:minimum 0.0 ;\n"
          << "        lv2:maximum " << number(kLatencyMaximum) << " ;\n"
          << "        units:unit units:frame\n"
          << "    ] , [\n"
          << "        a lv2:InputPort , atom:AtomPort ;\n"
          << "        atom:bufferType atom:Sequence ;\n"
          << "        atom:supports atom:Object ;\n"
          << "        lv2:index " << lv2port::kControlMessagePort << " ;\n"
          << "        lv2:symbol \"control\" ;\n"
          << "        lv2:name \"Control\" ;\n"
          << "        lv2:portProperty lv2:connectionOptional ;\n"
          << "        rsz:minimumSize " << lv2port::kMessageBufferSize << "\n"
          << "    ] , [\n"
          << "        a lv2:OutputPort , atom:AtomPort ;\n"
          << "        atom:bufferType atom:Sequence ;\n"
          << "        atom:supports atom:Object ;\n"
          << "        lv2:index " << lv2port::kNotifyMessagePort << " ;\n"
          << "        lv2:symbol \"notify\" ;\n"
          << "        lv2:name \"Notify\" ;\n"
          << "        lv2:portProperty lv2:connectionOptional ;\n"
          << "        rsz:minimumSize " << lv2port::kMessageBufferSize << "\n"
          << "    ] ,\n";
    writeAudioPorts(ports, variant);
    // The controls added since the first release, after the ports that shipped.
    for (int32_t control = lv2port::kShippedControlPortCount; control < lv2port::kControlPortCount; ++control)
        writeControlPort(ports, variant, control);
    // Each port writer ends with exactly these three characters, so cutting them leaves the
    // closing bracket of the last port. A writer that ended differently would lose part of its own
    // text here.
    std::string text = ports.str();
    text.resize(text.size() - std::strlen(" ,\n"));
    out << text << " .\n\n";
}

// The factory programs but program 0 (the live mirror, "Current", which is program 1's values
// under another name), each as the port values it applies and its name, which the plug-in gives
// the current program when the host loads the preset.
void writePresets(std::ostream& out)
{
    // The property is this plug-in's own, so it is declared once before use. The presets' state
    // below must spell the same URI.
    out << uri(std::string(lv2port::kStateUri) + "programName")
        << "\n    a rdf:Property , owl:DatatypeProperty ;\n    rdfs:label \"program name\" ;\n"
        << "    rdfs:comment \"The name the current program takes when a preset is loaded.\" ;\n"
        << "    rdfs:range xsd:string .\n\n";
    // Program 0 is left out, so a bank of 33 programs gives 32 presets.
    for (int program = kFirstPresetProgram; program < kNumPrograms; ++program) {
        const FactoryPreset& preset = kFactoryPresets[program];
        out << uri(presetUri(program)) << "\n"
            << "    a pset:Preset ;\n"
            << "    rdfs:label " << quoted(preset.name) << " ;\n"
            << "    state:state [ " << uri(std::string(lv2port::kStateUri) + "programName") << " "
            << quoted(preset.name) << " ] ;\n"
            << "    lv2:port";
        // Every control is listed, including those added after the first release, so that loading
        // a preset leaves no control at its former setting. Ports are named by symbol, not index,
        // which lets one preset serve all variants. The first entry follows a space, the later
        // ones a comma.
        for (int port = 0; port < lv2port::kControlPortCount; ++port) {
            const int32_t parameter = lv2port::kControlPorts[port].parameter;
            const double value = appliedPortValue(parameter, factoryValue(program, parameter));
            out << (port ? " , " : " ") << "[ lv2:symbol " << quoted(lv2port::kControlPorts[port].symbol)
                << " ; pset:value " << number(value) << " ]";
        }
        out << " .\n\n";
    }
}

// Writes the short index that hosts read to discover the bundle; rdfs:seeAlso sends them to the
// larger files for the rest. The subjects come from the same helpers as in those files, so both
// halves describe the same thing. All variants share one binary and are told apart by URI.
void writeManifest(std::ostream& out, const std::string& binary, const std::string& uiBinary)
{
    for (const lv2port::Variant& variant : lv2port::kVariants)
        out << uri(pluginUri(variant)) << "\n    a lv2:Plugin ;\n    lv2:binary " << uri(binary)
            << " ;\n    rdfs:seeAlso <mossKeel.ttl> .\n\n";
    // The required features match what the UI cannot do without: instantiate returns null when the
    // map or the parent window is missing, and the bank messages leave from idle. Resize, touch
    // and options are used when offered. The two notifications are needed because hosts by default
    // report just the control inputs to a UI, and these are outputs.
    if (!uiBinary.empty())
        out << uri(lv2port::kUiUri) << "\n    a ui:X11UI ;\n    ui:binary " << uri(uiBinary)
            << " ;\n    lv2:requiredFeature urid:map ;\n"
            << "    lv2:requiredFeature ui:parent , ui:idleInterface ;\n"
            << "    lv2:optionalFeature ui:resize , ui:touch , opts:options ;\n"
            << "    opts:supportedOption ui:scaleFactor ;\n"
            << "    lv2:extensionData ui:idleInterface ;\n"
            << "    ui:portNotification [ lv2:symbol \"notify\" ; ui:protocol atom:eventTransfer ] ,\n"
            << "        [ lv2:symbol \"gain_change\" ; ui:protocol ui:floatProtocol ] .\n\n";
    // Must cover the same programs as writePresets, or an entry here would point to a preset that
    // presets.ttl does not describe.
    for (int program = kFirstPresetProgram; program < kNumPrograms; ++program) {
        out << uri(presetUri(program)) << "\n    a pset:Preset ;\n    lv2:appliesTo";
        for (int v = 0; v < lv2port::kVariantCount; ++v)
            out << (v ? " , " : " ") << uri(pluginUri(lv2port::kVariants[v]));
        out << " ;\n    rdfs:label " << quoted(kFactoryPresets[program].name) << " ;\n"
            << "    rdfs:seeAlso <presets.ttl> .\n\n";
    }
}

bool writeFile(const std::string& path, const std::string& text)
{
    // Binary mode keeps the line ends the same on every build platform, and trunc replaces the
    // file of an earlier build.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << kPrefixes << text;
    // Closing comes before the test because buffered text may reach the disk only now, so a full
    // disk can show up this late. A file that failed to open is caught by the same test, since the
    // stream stays in its failed state.
    file.close();
    if (!file) {
        std::fprintf(stderr, "mk_lv2_ttl: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Exit codes for the build: 0 when all three files are written, 1 when one fails, 2 for wrong
// arguments.
int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: mk_lv2_ttl OUTPUT_DIR PLUGIN_BINARY [UI_BINARY]\n");
        return 2;
    }
    const std::string directory = argv[1];
    // An empty name stands for a bundle without a UI, and both the manifest and the plug-ins'
    // descriptions take their cue from it.
    const std::string uiBinary = argc == 4 ? argv[3] : "";
    std::ostringstream manifest, plugins, presets;
    writeManifest(manifest, argv[2], uiBinary);
    for (const lv2port::Variant& variant : lv2port::kVariants)
        writePlugin(plugins, variant, !uiBinary.empty());
    writePresets(presets);
    // All the text is ready before the first file is opened. The chain stops at the first failure,
    // so later files may be absent or left from an earlier run. The output directory must already
    // exist, as opening a file does not create it.
    const bool written = writeFile(directory + "/manifest.ttl", manifest.str()) &&
                         writeFile(directory + "/mossKeel.ttl", plugins.str()) &&
                         writeFile(directory + "/presets.ttl", presets.str());
    return written ? 0 : 1;
}
