// A small effect on the preset system that tells its editor about every parameter change
// as the real effect does, with a meter gain the test sets, and a record of what the
// editor sent to the host.
#pragma once

#include "editor/ADEditor.h"
#include "presets/tests/TestEffect.h"

#include <string>
#include <utility>
#include <vector>

// What the editor sent to the host: automation and the edit brackets, in order.
using EditorHostEvent = HostCall;
inline std::vector<EditorHostEvent>& editorHostEvents() { return hostCalls(); }

// How the test host answers a plug-in that asks to resize its window, and what it was asked.
struct EditorResizeHost {
    bool canResize = false;  // the answer to canDo "sizeWindow"
    bool accepts = true;  // the answer to audioMasterSizeWindow
    std::vector<std::pair<int, int>> requests;
};
inline EditorResizeHost& editorResizeHost()
{
    static EditorResizeHost host;
    return host;
}

inline VstIntPtr editorTestHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterCanDo)
        return ptr && std::string(static_cast<const char*>(ptr)) == "sizeWindow" && editorResizeHost().canResize;
    if (opcode == audioMasterSizeWindow) {
        editorResizeHost().requests.emplace_back(index, static_cast<int>(value));
        return editorResizeHost().accepts ? 1 : 0;
    }
    if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit)
        editorHostEvents().push_back({opcode, index, opt});
    return 0;
}

class EditorTestEffect : public TestEffect {
public:
    EditorTestEffect() : TestEffect(editorTestHost)
    {
        new ADEditor(this, [this] { return meterGain; });  // attaches itself; the base deletes it
    }

    void setParameter(VstInt32 index, float value) override
    {
        if (index < 0 || index >= kProgramValueCount)
            return;
        TestEffect::setParameter(index, value);
        if (ADEditor* e = adEditor())
            e->setParameter(index, clampParameterValue(value));
    }
    void suspend() override
    {
        if (ADEditor* e = adEditor())
            e->clearMeter();
    }

    ADEditor* adEditor() { return static_cast<ADEditor*>(getEditor()); }

    double meterGain = 1.0;
};
