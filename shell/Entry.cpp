// The library's entry point (exported as VSTPluginMain and as main).
#include "shell/AutoComp.h"

#if defined(_WIN32)
#define MK_EXPORT extern "C" __declspec(dllexport)
#else
#define MK_EXPORT extern "C" __attribute__((visibility("default")))
#endif

MK_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    // A host older than VST 2 answers 0: no effect is created.
    if (!audioMaster || !audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f))
        return nullptr;
    AudioEffect* effect = createEffectInstance(audioMaster);
    return effect ? effect->getAeffect() : nullptr;
}
