// A test effect on the real preset-system classes: it keeps its twelve values itself
// and records, in order, every parameter set, every rename and every host message.
#pragma once

#include "presets/CPresetSystemEffect.h"

#include <string>
#include <vector>

// The recording overrides log a call before passing it to the base class, so messages the base
// sends to the host during that call come after it in events.
class RecordingEffect : public CPresetSystemEffect {
public:
    struct Event {
        enum Kind { kSetParameter, kRename, kHost } kind;
        VstInt32 code;  // parameter index or host opcode
        float value;
        // For a host event this holds the message's index as decimal text, since code is taken by
        // the opcode.
        std::string text;  // the name passed to changeProgramName
        bool operator==(const Event& other) const
        {
            return kind == other.kind && code == other.code && value == other.value && text == other.text;
        }
    };

    RecordingEffect() : CPresetSystemEffect(&RecordingEffect::hostCallback) { }

    // The event keeps the raw value and the base receives it too; only the effect's own copy is
    // clamped, so 1.5 is recorded as 1.5 and read back as 1. An index outside 0 to 11 is still
    // recorded and passed on but stores nothing.
    void setParameter(VstInt32 index, float value) override
    {
        events.push_back({Event::kSetParameter, index, value, {}});
        if (index >= 0 && index < kProgramValueCount)
            values[index] = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
        CPresetSystemEffect::setParameter(index, value);
    }
    float getParameter(VstInt32 index) override
    {
        return index >= 0 && index < kProgramValueCount ? values[index] : 0.0f;
    }
    void changeProgramName(const char* name) override
    {
        events.push_back({Event::kRename, 0, 0.0f, name});
        CPresetSystemEffect::changeProgramName(name);
    }
    void processReplacing(float**, float**, VstInt32) override { }

    // Sets all twelve values without recording.
    void setValues(const std::vector<float>& newValues)
    {
        // newValues must have at least twelve elements; the loop does not check.
        for (int i = 0; i < kProgramValueCount; ++i)
            values[i] = newValues[i];
    }
    std::vector<float> currentValues() const { return std::vector<float>(values, values + kProgramValueCount); }

    static Event set(VstInt32 index, float value) { return {Event::kSetParameter, index, value, {}}; }
    static Event host(VstInt32 opcode, VstInt32 index = 0, float value = 0.0f)
    {
        return {Event::kHost, opcode, value, std::to_string(index)};
    }
    static Event rename(const std::string& name) { return {Event::kRename, 0, 0.0f, name}; }

    std::vector<Event> events;

private:
    // The version query is answered with 2400 and left out of events. Other messages are recorded
    // if the effect object can be found, and answered with 0.
    static VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt)
    {
        if (opcode == audioMasterVersion)
            return 2400;
        if (auto* self = static_cast<RecordingEffect*>(AudioEffect::fromAeffect(effect)))
            self->events.push_back(host(opcode, index, opt));
        return 0;
    }

    float values[kProgramValueCount] = {};
};
