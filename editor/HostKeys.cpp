/*
 * Translates one host key event into the toolkit's key by looking up the virtual key and the
 * modifier bits in two small tables. The character passes through as it is, while a virtual key
 * without a row refuses the whole event.
 */
#include "editor/HostKeys.h"

namespace {

// The host interface's numbers of the virtual keys the toolkit knows.
constexpr struct {
    unsigned char host;
    int key;
} kVirtualKeys[] = {
    {1, kVirtualKeyBack},      {2, kVirtualKeyTab},    {4, kVirtualKeyReturn},  {6, kVirtualKeyEscape},
    {7, kVirtualKeySpace},     {9, kVirtualKeyEnd},    {10, kVirtualKeyHome},   {11, kVirtualKeyLeft},
    {12, kVirtualKeyUp},       {13, kVirtualKeyRight}, {14, kVirtualKeyDown},   {15, kVirtualKeyPageUp},
    {16, kVirtualKeyPageDown}, {19, kVirtualKeyEnter}, {22, kVirtualKeyDelete},
};

// The host interface's modifier bits.
constexpr struct {
    unsigned char host;
    int flag;
} kModifiers[] = {{1, kShift}, {2, kAlt}, {4, kApple}, {8, kControl}};

}  // namespace

bool toolkitKey(const VstKeyCode& host, CKeyCode& key)
{
    key = CKeyCode{};
    key.character = static_cast<int>(host.character);
    if (host.virt != 0) {
        for (const auto& row : kVirtualKeys)
            if (row.host == host.virt)
                key.virtualKey = row.key;
        // Zero stands for "no row matched", so a row added to the table needs a nonzero toolkit
        // key.
        if (key.virtualKey == 0)
            return false;
    }
    // Bits add up: a host modifier of 9 gives kShift and kControl.
    for (const auto& row : kModifiers)
        if (host.modifier & row.host)
            key.modifiers |= row.flag;
    return true;
}
