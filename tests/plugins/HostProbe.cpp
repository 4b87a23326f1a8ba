// A plug-in that reports on its host: every parameter's display text is the host's
// live answer to one question, the output audio carries the transport position and the
// block size of each process call, and with MK_PROBE_LOG set every call the host makes
// is appended to that file. Its editor is an empty rectangle, so that a host's editor
// session can drive the probe too. Written against the bare effect record, without our effect
// classes, so that it shows what a host does to any plug-in.
#include "vst/aeffect.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Puts a bare AEffect record in front of a host and hands back what the host does with it.
// VSTPluginMain allocates the probe, fills in the record's function pointers and opens the log;
// the host then calls those functions with the record, and those that need the probe get it back
// through probeOf. A request for a parameter's display goes from dispatcher to answer, which puts
// the matching row of kQuestions to the host at that moment. effClose frees the probe and the
// record within it, so the host must not use the record afterwards.
struct CProbe {
    AEffect effect;  // first: the host's record is the probe's address
    audioMasterCallback host;
    FILE* log;
};

// One row holds the arguments of one call to the host. text counts only while answerIsText is
// false, since otherwise ptr is the buffer for the answer.
struct CQuestion {
    const char* name;
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    const char* text;  // passed as ptr (canDo), or null
    bool answerIsText;  // the host writes a string into a buffer
};

// The position in the table is the parameter index: 0 is version, 9 is vendor, 13 is unknown. A
// row put in the middle moves the later ones, so anything that addresses them by number has to
// follow.
const CQuestion kQuestions[] = {
    {"version", audioMasterVersion, 0, 0, nullptr, false},
    {"sampleRate", audioMasterGetSampleRate, 0, 0, nullptr, false},
    {"blockSize", audioMasterGetBlockSize, 0, 0, nullptr, false},
    {"currentId", audioMasterCurrentId, 0, 0, nullptr, false},
    {"pin0in", audioMasterPinConnected, 0, 0, nullptr, false},
    {"pin1in", audioMasterPinConnected, 1, 0, nullptr, false},
    {"pin1out", audioMasterPinConnected, 1, 1, nullptr, false},
    {"canDoTime", audioMasterCanDo, 0, 0, "sendVstTimeInfo", false},
    {"canDoBogus", audioMasterCanDo, 0, 0, "bogus", false},
    {"vendor", audioMasterGetVendorString, 0, 0, nullptr, true},
    {"product", audioMasterGetProductString, 0, 0, nullptr, true},
    {"vendorVersion", audioMasterGetVendorVersion, 0, 0, nullptr, false},
    {"level", audioMasterGetCurrentProcessLevel, 0, 0, nullptr, false},
    {"unknown", 9999, 0, 0, nullptr, false},
};
// Follows the table, now 14 rows, and serves both as the number of parameters and as the limit of
// the index checks.
constexpr VstInt32 kNumQuestions = sizeof kQuestions / sizeof kQuestions[0];

// The cast holds only while effect is the first member of CProbe; a field placed before it would
// make every function here read the wrong memory.
CProbe* probeOf(AEffect* effect) { return reinterpret_cast<CProbe*>(effect); }

void logLine(CProbe* probe, const std::string& line)
{
    if (probe->log) {
        std::fprintf(probe->log, "%s\n", line.c_str());
        // Flushed after each line, so the file can be read while the plug-in is loaded and keeps
        // its lines if the host crashes.
        std::fflush(probe->log);
    }
}

std::string answer(CProbe* probe, VstInt32 question)
{
    const CQuestion& q = kQuestions[question];
    // Starts as zeros, so a host that writes nothing gives an empty text and not leftover bytes.
    char text[256] = {};
    void* ptr = q.answerIsText ? static_cast<void*>(text) : const_cast<char*>(q.text);
    VstIntPtr result = probe->host(&probe->effect, q.opcode, q.index, q.value, ptr, 0.0f);
    // Without a text answer the return value itself is shown in decimal: a host that returns 2400
    // for the version gives "2400".
    return q.answerIsText ? std::string(text) : std::to_string((long long)result);
}

// Text that is too long is cut to capacity - 1 characters and still terminated; a null target is
// left alone.
void copyText(void* ptr, const std::string& text, size_t capacity)
{
    if (ptr)
        std::snprintf(static_cast<char*>(ptr), capacity, "%s", text.c_str());
}

template <typename Sample>
void process(AEffect* effect, Sample** inputs, Sample** outputs, VstInt32 frames, const char* kind)
{
    (void)inputs;
    CProbe* probe = probeOf(effect);
    logLine(probe, std::string(kind) + " " + std::to_string(frames));
    // Matches the first two fields of VST's time record; the rest is not read, so it is not
    // declared.
    struct CTime {
        double samplePos, sampleRate;
    };
    auto* time = reinterpret_cast<CTime*>(probe->host(effect, audioMasterGetTime, 0, 0, nullptr, 0.0f));
    VstIntPtr level = probe->host(effect, audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0.0f);
    for (VstInt32 n = 0; n < frames; ++n) {
        // -1 on the left channel means that the host gave no time. Otherwise a position of 1000
        // gives 1000, 1001, 1002 and so on.
        outputs[0][n] = (Sample)(time ? time->samplePos + n : -1.0);
        // Packs two numbers into one sample: 512 frames at level 2 give 200512. They can be
        // separated as long as a block has fewer than 100000 frames, and a float still holds such
        // values exactly.
        outputs[1][n] = (Sample)(frames + 100000 * level);
    }
}

void processFloat(AEffect* effect, float** in, float** out, VstInt32 frames)
{
    process(effect, in, out, frames, "process");
}
void processDouble(AEffect* effect, double** in, double** out, VstInt32 frames)
{
    process(effect, in, out, frames, "processDouble");
}
// Setting parameter 0 sends what an editor's knob drag sends.
void setParameter(AEffect* effect, VstInt32 index, float value)
{
    // Only parameter 0 does anything, and the value is passed on to the host but not kept:
    // getParameter returns 0 for every index.
    if (index != 0)
        return;
    audioMasterCallback host = probeOf(effect)->host;
    // The order is part of the behaviour: the edit begins before the value is sent and ends after
    // it. The host's log test expects these four calls in this sequence.
    host(effect, audioMasterBeginEdit, 0, 0, nullptr, 0.0f);
    host(effect, audioMasterAutomate, 0, 0, nullptr, value);
    host(effect, audioMasterEndEdit, 0, 0, nullptr, 0.0f);
    host(effect, audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
}
float getParameter(AEffect*, VstInt32) { return 0.0f; }

VstIntPtr dispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    CProbe* probe = probeOf(effect);
    switch (opcode) {
    case effOpen:
        logLine(probe, "open");
        return 0;
    case effClose:
        // The line has to be written before the log is closed, and the probe is deleted last
        // because log is read from it.
        logLine(probe, "close");
        if (probe->log)
            std::fclose(probe->log);
        delete probe;
        return 0;
    case effSetSampleRate:
        logLine(probe, "setSampleRate " + std::to_string((long long)opt));
        return 0;
    case effSetBlockSize:
        logLine(probe, "setBlockSize " + std::to_string((long long)value));
        return 0;
    case effMainsChanged:
        logLine(probe, "mainsChanged " + std::to_string((long long)value));
        return 0;
    case effStartProcess:
        logLine(probe, "startProcess");
        return 0;
    case effStopProcess:
        logLine(probe, "stopProcess");
        return 0;
    case effSetProcessPrecision:
        logLine(probe, "precision " + std::to_string((long long)value));
        return 1;
    case effSetSpeakerArrangement: {
        // The two arrangements arrive in different arguments, the input as an integer in value and
        // the output in ptr. If either is missing, the answer is 0 and nothing is logged.
        auto* input = reinterpret_cast<VstSpeakerArrangement*>(value);
        auto* output = static_cast<VstSpeakerArrangement*>(ptr);
        if (!input || !output)
            return 0;
        logLine(probe, "speakers " + std::to_string(input->numChannels) + " " + std::to_string(output->numChannels));
        return 1;
    }
    case effGetParamName:
        if (index >= 0 && index < kNumQuestions)
            copyText(ptr, kQuestions[index].name, kVstExtMaxParamStrLen);
        return 0;
    case effGetParamDisplay:
        if (index >= 0 && index < kNumQuestions)
            copyText(ptr, answer(probe, index), kVstExtMaxParamStrLen);
        return 0;
    case effGetEffectName:
        copyText(ptr, "mkhost probe", kVstMaxEffectNameLen);
        return 1;
    case effEditGetRect: {
        // The fields are top, left, bottom and right, so this is 200 wide and 120 high. It is
        // static because the host receives a pointer to it and reads it after this call has
        // returned.
        static ERect rect = {0, 0, 120, 200};
        if (!ptr)
            return 0;
        *static_cast<ERect**>(ptr) = &rect;
        return 1;
    }
    // Reports success without creating a window in the parent; idle and close requests fall
    // through to the default answer of 0.
    case effEditOpen:
        return 1;
    default:
        return 0;
    }
}

}  // namespace

extern "C" AEffect* VSTPluginMain(audioMasterCallback host)
{
    // The version is asked with a null effect because no record exists yet. A missing callback or
    // a version of 0 means that no plug-in is created.
    if (!host || !host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f))
        return nullptr;
    // The empty braces set every field to zero, so the parts of the record not filled in below are
    // null and not random.
    auto* probe = new CProbe{};
    AEffect& effect = probe->effect;
    effect.magic = kEffectMagic;
    effect.dispatcher = dispatcher;
    effect.setParameter = setParameter;
    effect.getParameter = getParameter;
    effect.numPrograms = 1;
    effect.numParams = kNumQuestions;
    effect.numInputs = 2;
    effect.numOutputs = 2;
    effect.flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing | effFlagsHasEditor;
    effect.uniqueID = fourCharCode("MkPr");
    effect.version = 1;
    effect.processReplacing = processFloat;
    effect.processDoubleReplacing = processDouble;
    probe->host = host;
    const char* logPath = std::getenv("MK_PROBE_LOG");
    // Appends, so that several instances or runs can share one file. An unset or empty variable,
    // or a file that cannot be opened, leaves log null and logLine then does nothing.
    probe->log = logPath && *logPath ? std::fopen(logPath, "ab") : nullptr;
    logLine(probe, "created");
    return &effect;
}
