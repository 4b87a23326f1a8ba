// A small effect on the preset system that tells its editor about every parameter change
// as the real effect does, with a meter gain the test sets, and a record of what the
// editor sent to the host.
#pragma once

#include "editor/ADEditor.h"

#include <string>
#include <vector>

struct EditorHostEvent {
    VstInt32 opcode;
    VstInt32 index;
    float value;
};

inline std::vector<EditorHostEvent>& editorHostEvents()
{
    static std::vector<EditorHostEvent> events;
    return events;
}

inline VstIntPtr editorTestHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit)
        editorHostEvents().push_back({opcode, index, opt});
    return 0;
}

class EditorTestEffect : public CPresetSystemEffect {
public:
    EditorTestEffect() : CPresetSystemEffect(editorTestHost)
    {
        setProgram(0);
        new ADEditor(this, [this] { return meterGain; });  // attaches itself; the base deletes it
    }

    void setParameter(VstInt32 index, float value) override
    {
        if (index < 0 || index >= kProgramValueCount)
            return;
        value = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
        parameters[index].store(value, std::memory_order_relaxed);
        CPresetSystemEffect::setParameter(index, value);
        if (ADEditor* e = adEditor())
            e->setParameter(index, value);
    }
    float getParameter(VstInt32 index) override
    {
        return index >= 0 && index < kProgramValueCount ? parameters[index].load(std::memory_order_relaxed) : 0.0f;
    }
    void suspend() override
    {
        if (ADEditor* e = adEditor())
            e->clearMeter();
    }
    void processReplacing(float**, float**, VstInt32) override {}

    ADEditor* adEditor() { return static_cast<ADEditor*>(getEditor()); }
    std::string programName(int index)
    {
        char name[kProgramNameLength + 1];
        programs[index].getName(name);
        return name;
    }

    double meterGain = 1.0;
    std::atomic<float> parameters[kProgramValueCount] = {};
};
