// A minimal effect on the preset system: stores clamped parameters like the real effect
// and records every host callback, in order (or sends them to the host it is given).
#pragma once

#include "presets/CPresetSystemEffect.h"

#include <atomic>
#include <string>
#include <vector>

struct HostCall {
    VstInt32 opcode;
    VstInt32 index;
    float opt;
    bool operator==(const HostCall& other) const
    {
        return opcode == other.opcode && index == other.index && opt == other.opt;
    }
};

inline std::vector<HostCall>& hostCalls()
{
    static std::vector<HostCall> calls;
    return calls;
}

inline VstIntPtr recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt)
{
    if (opcode == audioMasterVersion)
        return 2400;
    hostCalls().push_back({opcode, index, opt});
    return 0;
}

class TestEffect : public CPresetSystemEffect {
public:
    explicit TestEffect(audioMasterCallback host = recordingHost) : CPresetSystemEffect(host) { setProgram(0); }

    void setParameter(VstInt32 index, float value) override
    {
        if (index < 0 || index >= kProgramValueCount)
            return;
        value = clampParameterValue(value);
        parameters[index].store(value, std::memory_order_relaxed);
        CPresetSystemEffect::setParameter(index, value);
    }
    float getParameter(VstInt32 index) override
    {
        return index >= 0 && index < kProgramValueCount ? parameters[index].load(std::memory_order_relaxed) : 0.0f;
    }
    void processReplacing(float**, float**, VstInt32) override { }

    std::string programName(int index)
    {
        char name[kProgramNameLength + 1];
        programs[index].getName(name);
        return name;
    }

    // Written by the host's threads, read by the tests.
    std::atomic<float> parameters[kProgramValueCount] = {};
};

// Records what the preset system tells the editor's preset bar.
class RecordingView : public PresetSystemView {
public:
    void updateProgramName(const char* name) override { events.push_back("update " + std::string(name)); }
    void programNameLoaded(int index, const char* name) override
    {
        events.push_back("loaded " + std::to_string(index) + " " + name);
    }
    void bankLoaded(const char* name) override { events.push_back("bank " + std::string(name)); }
    std::vector<std::string> events;
};
