// Who the effect is, as the host sees it. One table; the effect's queries read it.
#pragma once

#include "mk/Version.h"
#include "vst/aeffect.h"

namespace identity {

constexpr char kEffectName[] = MK_PRODUCT_NAME;
constexpr char kProductString[] = MK_PRODUCT_DESCRIPTION;
constexpr char kVendorString[] = MK_VENDOR_DOMAIN;
constexpr VstInt32 kUniqueId = fourCharCode(MK_UNIQUE_ID);
constexpr VstInt32 kVendorVersion = MK_VENDOR_VERSION;
constexpr VstPlugCategory kCategory = kPlugCategMastering;
constexpr VstInt32 kNumInputs = 2;
constexpr VstInt32 kNumOutputs = 2;
constexpr VstInt32 kNumInputPinsAnswered = 4;
constexpr VstInt32 kNumOutputPinsAnswered = 2;
constexpr char kInputPinLabel[] = MK_PRODUCT_NAME " %1d In";
constexpr char kOutputPinLabel[] = MK_PRODUCT_NAME " %1d Out";
constexpr VstInt32 kPinFlags = kVstPinIsActive | kVstPinIsStereo;

// Texts answered with 1 by canDo; every other text gets 0 (never -1).
constexpr const char* kCanDo[] = {"offline", "plugAsChannelInsert", "mixDryWet", "1in1out", "1in2out", "2in2out"};

}  // namespace identity
