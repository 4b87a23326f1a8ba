// A library that looks like a VST 2 plug-in but whose entry creates nothing: hosts must
// report it, not crash on it. (Exported by the target's default visibility.)
#include "vst/aeffect.h"

extern "C" AEffect* VSTPluginMain(audioMasterCallback) { return nullptr; }
