// The library's entry point (exported as VSTPluginMain and as main).
#include "shell/AutoComp.h"

#if defined(_WIN32)
#define MK_EXPORT extern "C" __declspec(dllexport)
#else
#define MK_EXPORT extern "C" __attribute__((visibility("default")))
#endif

MK_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    // createEffectInstance asks the host's version (a host older than VST 2 gets no effect).
    AudioEffect* effect = createEffectInstance(audioMaster);
    return effect ? effect->getAeffect() : nullptr;
}
