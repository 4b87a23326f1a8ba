#include "presets/CPresetSystemEffect.h"

// Placeholder bodies until the memory slots land.

long CPresetSystemEffect::storeMemoA() { return 0; }
long CPresetSystemEffect::storeMemoB() { return 0; }
long CPresetSystemEffect::recallMemoA() { return 0; }
long CPresetSystemEffect::recallMemoB() { return 0; }
