// The host's keys (effEditKeyDown) as the toolkit's keys.
#pragma once

#include "gui/CView.h"
#include "vst/aeffect.h"

// The toolkit's key for `host`; false for a virtual key the toolkit does not know (no view
// takes it).
bool toolkitKey(const VstKeyCode& host, CKeyCode& key);
