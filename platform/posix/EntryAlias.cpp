// Older Linux hosts look the entry up as "main": export the same function under that name.
#include "vst/aeffect.h"

extern "C" AEffect* VSTPluginMain(audioMasterCallback audioMaster);

extern "C" __attribute__((visibility("default"))) AEffect*
vstMainAlias(audioMasterCallback audioMaster) __asm__("main");

AEffect* vstMainAlias(audioMasterCallback audioMaster) { return VSTPluginMain(audioMaster); }
