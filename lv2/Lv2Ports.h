// The LV2 face of the effect: its URIs, its port numbering and the conversion between an
// LV2 control port's value (in the units the display shows) and the effect's normalised
// parameter value. The plug-in, its UI and the generated descriptions all read this.
#pragma once

#include "mk/Version.h"
#include "params/Parameters.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace lv2port {

// Under the vendor's domain and the product's name, as the identity table (mk/Version.h) sets them.
#define MK_LV2_BUNDLE_URI "https://" MK_VENDOR_DOMAIN "/lv2/" MK_PROJECT_NAME
constexpr char kBundleUri[] = MK_LV2_BUNDLE_URI;
constexpr char kStateUri[] = MK_LV2_BUNDLE_URI "#";  // prefix of our own state and message keys
constexpr char kUiUri[] = MK_LV2_BUNDLE_URI "#ui";
constexpr char kPresetUriPrefix[] = MK_LV2_BUNDLE_URI "/preset/";
constexpr char kVendorHomepage[] = "https://" MK_VENDOR_DOMAIN "/";
constexpr char kVendorDomain[] = MK_VENDOR_DOMAIN;

// The channel layouts the VST 2 build accepts (1 in 1 out, 1 in 2 out, 2 in 2 out), each a
// plug-in of its own in the bundle.
struct Variant {
    const char* uriSuffix;  // appended to kBundleUri
    const char* name;
    int32_t inputs;
    int32_t outputs;
};
constexpr Variant kVariants[] = {
    {"", MK_PRODUCT_NAME, 2, 2},
    {"#mono", MK_PRODUCT_NAME " (mono)", 1, 1},
    {"#mono-to-stereo", MK_PRODUCT_NAME " (mono to stereo)", 1, 2},
};
constexpr int kVariantCount = sizeof kVariants / sizeof kVariants[0];

// The parameters that have a port (a symbol in their row), in port order; the reserved slots
// have none. Built from the parameter table's symbol and port columns.
struct ControlPort {
    int32_t parameter;
    const char* symbol;
};

constexpr int countControlPorts()
{
    int count = 0;
    for (const ParameterInfo& row : kParameterTable)
        if (row.lv2Symbol)
            ++count;
    return count;
}
constexpr int kControlPortCount = countControlPorts();

constexpr std::array<ControlPort, kControlPortCount> collectControlPorts()
{
    std::array<ControlPort, kControlPortCount> ports{};
    for (ControlPort& port : ports)
        port = {-1, nullptr};
    for (const ParameterInfo& row : kParameterTable)
        if (row.lv2Symbol && row.lv2Port >= 0 && row.lv2Port < kControlPortCount)
            ports[static_cast<size_t>(row.lv2Port)] = {row.index, row.lv2Symbol};
    return ports;
}
constexpr std::array<ControlPort, kControlPortCount> kControlPorts = collectControlPorts();

constexpr bool everyPortTakenOnce()
{
    for (const ControlPort& port : kControlPorts)
        if (!port.symbol)
            return false;  // a gap, or two rows on one number
    return true;
}
static_assert(everyPortTakenOnce(), "the rows' LV2 port numbers run 0, 1, 2 ... without a gap or a repeat");

// Port indexes. A host or a saved session may keep a port by its index, so an index once
// shipped stays: the first kShippedControlPortCount controls, then the two control outputs,
// the two message ports and the variant's audio ports, as version 1.1.1 numbered them. A
// control added since then takes the next index after the variant's audio ports, in the
// order of its port number.
constexpr int32_t kShippedControlPortCount = 5;  // process, ratio, time, compression, output
static_assert(kShippedControlPortCount <= kControlPortCount, "the shipped controls keep their ports");
constexpr uint32_t kGainChangePort = kShippedControlPortCount;  // the meter's gain change in dB
constexpr uint32_t kLatencyPort = kGainChangePort + 1;
constexpr uint32_t kControlMessagePort = kLatencyPort + 1;  // UI to plug-in
constexpr uint32_t kNotifyMessagePort = kControlMessagePort + 1;  // plug-in to UI
constexpr uint32_t kFirstAudioPort = kNotifyMessagePort + 1;

constexpr uint32_t audioPortCount(const Variant& variant)
{
    return static_cast<uint32_t>(variant.inputs + variant.outputs);
}
constexpr uint32_t firstAddedControlIndex(const Variant& variant) { return kFirstAudioPort + audioPortCount(variant); }
constexpr uint32_t portCount(const Variant& variant)
{
    return firstAddedControlIndex(variant) + static_cast<uint32_t>(kControlPortCount - kShippedControlPortCount);
}

// The port index of control `control` (its row's port number, 0..kControlPortCount-1).
constexpr uint32_t controlPortIndex(const Variant& variant, int32_t control)
{
    return control < kShippedControlPortCount
               ? static_cast<uint32_t>(control)
               : firstAddedControlIndex(variant) + static_cast<uint32_t>(control - kShippedControlPortCount);
}

// The control at a port index, or -1 when the index is another port or none.
constexpr int32_t controlAtPortIndex(const Variant& variant, uint32_t index)
{
    if (index < static_cast<uint32_t>(kShippedControlPortCount))
        return static_cast<int32_t>(index);
    if (index >= firstAddedControlIndex(variant) && index < portCount(variant))
        return kShippedControlPortCount + static_cast<int32_t>(index - firstAddedControlIndex(variant));
    return -1;
}

constexpr uint32_t kMessageBufferSize = 8192;  // bytes each message port needs

// The range the gain change port reports (the meter's reading needs no more).
constexpr double kGainChangeFloorDb = -60.0;
constexpr double kGainChangeCeilingDb = 6.0;

// The control (port number) of a parameter index, or -1 for a reserved slot.
inline int32_t controlOfParameter(int32_t parameter)
{
    for (int32_t control = 0; control < kControlPortCount; ++control)
        if (kControlPorts[control].parameter == parameter)
            return control;
    return -1;
}

// The variant of a plug-in URI, or null for a URI of none.
const Variant* variantOfUri(const char* uri);

// What a control port shows. Named steps (Process, Ratio) are integer enumerations 0..steps;
// numbers run 0..displayMax in the display's unit, with the display's grid as steps.
struct PortRange {
    bool enumeration;
    double maximum;  // the port's value at normalised 1
    int32_t steps;  // positions - 1 of the display grid
    const char* unit;  // "" or "dB"
    const char* const* stepNames;
};

PortRange portRange(int32_t parameter);

// Port value (display units) to the normalised value the effect takes, and back. The
// division is done in double precision and rounded once, so every value a port or a preset
// writes maps to one normalised value.
float normalisedFromPort(int32_t parameter, float portValue);
float portFromNormalised(int32_t parameter, float normalised);

// The meter's smoothed gain factor as the gain change port's decibels, and back for the UI.
float gainChangeDbFromGain(double gain);
double gainFromGainChangeDb(float decibels);

}  // namespace lv2port
