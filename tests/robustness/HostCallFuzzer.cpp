/*
 * Plays a randomly behaving VST 2.4 host against a plug-in entry point and counts each answer that
 * breaks the interface's rules. A session opens one or two instances, sends each step to one
 * picked at random, then closes them and hands back the first fault, while the counters go to the
 * caller's figures. All choices come from the session's one generator, so adding, removing or
 * moving a draw changes what every seed plays. Calls from the plug-in back into the host reach the
 * session through a thread-local pointer, so a thread can hold one live session at a time. Each
 * audio block is checked against what went in, with a history kept per instance because filters
 * remember earlier blocks.
 */
#include "tests/robustness/HostCallFuzzer.h"

#include "tests/robustness/FuzzRandom.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

// Plain sums, so the figures of separate runs can be merged in any order. A new counter has to be
// added here as well, or merged totals will miss it.
void FuzzFigures::add(const FuzzFigures& other)
{
    sequences += other.sequences;
    calls += other.calls;
    processCalls += other.processCalls;
    samplesProcessed += other.samplesProcessed;
    nonFiniteOutputs += other.nonFiniteOutputs;
    outOfBound += other.outOfBound;
    bufferOverruns += other.bufferOverruns;
    badAnswers += other.badAnswers;
    failedSequences += other.failedSequences;
}

namespace {

// Host-side records the 2.4 interface passes to some opcodes; only their sizes and a
// well-formed shape matter here.
struct FuzzMidiEvent {
    // Six 32-bit fields and eight single bytes make 32 bytes without padding, which is what
    // byteSize reports to the plug-in.
    VstInt32 type, byteSize, deltaFrames, flags, noteLength, noteOffset;
    char midiData[4];
    char detune, noteOffVelocity, reserved1, reserved2;
};
// The array holds two pointers, so numEvents may be 0, 1 or 2 but never more.
struct FuzzEvents {
    VstInt32 numEvents;
    VstIntPtr reserved;
    void* events[2];
};
// 64 bytes, laid over the start of a larger zeroed record in callOpcode.
struct FuzzPatchChunkInfo {
    VstInt32 version, pluginUniqueID, pluginVersion, numElements;
    char future[48];
};

// Nominal sizes (in bytes, terminator included) of what an opcode may write into a host buffer.
constexpr size_t kProgramNameBytes = kVstMaxProgNameLen;
constexpr size_t kParamTextBytes = kVstMaxParamStrLen;
// The extra byte is the terminator: the limits are compared with the written extent, which counts
// it.
constexpr size_t kParamNameBytes = kVstExtMaxParamStrLen + 1;
constexpr size_t kEffectNameBytes = kVstMaxEffectNameLen;
constexpr size_t kVendorBytes = kVstMaxVendorStrLen;
constexpr size_t kProductBytes = kVstMaxProductStrLen;
constexpr size_t kMidiProgramNameBytes = 80;  // MidiProgramName
constexpr size_t kMidiCategoryBytes = 76;  // MidiProgramCategory
constexpr size_t kMidiKeyNameBytes = 80;  // MidiKeyName
constexpr size_t kErrorTextBytes = 256;
constexpr size_t kShellNameBytes = kVstMaxProductStrLen;

// Output may exceed the input peak by the make-up gain (at most +30 dB, 31.6) and no more.
constexpr double kOutputBoundFactor = 40.0;
// In High quality the valve runs between oversampling filters: the interpolators may overshoot
// their input by up to 5.26 and the decimators the shaper's output by up to 1.32 (the largest
// absolute sum of their impulse responses over one output phase), and the filters remember a
// loud block for a while: their slowest pole takes 1.5 % a frame, e^-124 over 8192 frames,
// which brings even the largest finite input below the shaper's knee.
constexpr int kQualityParameter = 1;
// 5.26 times 1.32 is 6.94, rounded up to 7. It multiplies the normal bound, so a peak of 1 may
// give up to 40 * 7 = 280 while High quality can still be heard.
constexpr double kHighQualityOvershoot = 7.0;
// Used both as the length of the peak history and as the value at which framesSinceHighQuality
// stops counting, so the two run out together.
constexpr size_t kHighQualityMemoryFrames = 8192;

// Must not be zero, or terminatedWithin would take an untouched byte for a terminator.
constexpr unsigned char kCanary = 0xA5;
// Has to stay above every limit given to checkTextAnswer: an overrun can be measured only while it
// still lands inside the buffer, and terminatedWithin searches up to the limit without a bounds
// check.
constexpr size_t kHostBufferBytes = 2048;

// A host buffer far larger than nominal, filled with a canary: what the plug-in wrote
// shows as the extent of changed bytes.
class CCanaryBuffer {
public:
    CCanaryBuffer() : bytes(kHostBufferBytes, kCanary) { }
    void* data() { return bytes.data(); }
    char* text() { return reinterpret_cast<char*>(bytes.data()); }
    // Searches from the end for the last changed byte and returns the position after it, so gaps
    // before it count as written. A 30-character text copied with its terminator gives 31, and an
    // untouched buffer gives 0.
    size_t writtenExtent() const
    {
        for (size_t i = bytes.size(); i > 0; --i)
            if (bytes[i - 1] != kCanary)
                return i;
        return 0;
    }
    // Tells whether a zero byte lies among the first limit bytes. The limit must not exceed the
    // buffer's size.
    bool terminatedWithin(size_t limit) const
    {
        return std::find(bytes.begin(), bytes.begin() + (long)limit, 0) != bytes.begin() + (long)limit;
    }

private:
    std::vector<unsigned char> bytes;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Mixes ordinary settings with values just outside 0 to 1, the largest float below 1, 0.4999 just
// under the 0.5 at which process() takes the quality parameter as High, subnormals, signed zero,
// and non-finite values of both signs.
const float kParameterValues[] = {0.0f,  1.0f,         0.5f,   0.25f,   0.75f,       -0.001f, 1.0001f, -1.0f,
                                  2.0f,  1e30f,        -1e30f, FLT_MAX, -FLT_MAX,    kNaN,    -kNaN,   kInf,
                                  -kInf, FLT_TRUE_MIN, -0.0f,  FLT_MIN, 0.99999994f, 0.4999f, 0.0833f, 0.0834f};
// Not all of these are out of range for every plug-in: 12 is valid if there are 13 parameters.
// Callers that depend on validity test the index themselves.
const VstInt32 kOddIndices[] = {-1, 12, 13, 33, 100, -100, INT_MIN, INT_MAX, 255, 256};
// Usual rates stand beside zero, negative, tiny, huge and non-finite ones, and beside pairs one
// apart such as 19999 and 20000.
const float kSampleRates[] = {0.0f,      1.0f,      2.0f,      8000.0f,  11025.0f, 16000.0f,  19999.0f,  20000.0f,
                              22050.0f,  44100.0f,  48000.0f,  88200.0f, 96000.0f, 176400.0f, 192000.0f, 200000.0f,
                              200001.0f, 384000.0f, -44100.0f, kNaN,     kInf,     -kInf,     1e-30f,    FLT_MAX};
// Zero and negative sizes are announced to the plug-in too; process() uses the announced size for
// its frame count only if it lies within 1 to 8192.
const VstIntPtr kBlockSizes[] = {0,   1,   2,    3,    16,   32,   64,   100, 128, 256,
                                 441, 512, 1000, 1024, 2048, 4096, 8192, -1,  -512};
// Beside the plain texts stand near misses, with a trailing space, a tab or capital letters, which
// differ from a known text in one detail.
const char* const kCanDoTexts[] = {"offline",
                                   "plugAsChannelInsert",
                                   "mixDryWet",
                                   "1in1out",
                                   "1in2out",
                                   "2in2out",
                                   "receiveVstMidiEvent",
                                   "sendVstEvents",
                                   "bypass",
                                   "offline ",
                                   "2in1out",
                                   "",
                                   "plugAsSend",
                                   "hasCockosExtensions",
                                   "receiveVstTimeInfo",
                                   "1in2out\t",
                                   "2IN2OUT"};

// Half of the lengths are 0 to 40; the others come from a list with neighbours of 8, 24, 32 and
// 64, where a fixed-size copy tends to be off by one. No byte is zero, so c_str() shows the
// plug-in the full length.
std::string randomText(CFuzzRandom& random)
{
    static const size_t kLengths[] = {0, 1, 5, 8, 9, 11, 23, 24, 25, 31, 32, 33, 63, 64, 65, 100, 255, 1000};
    size_t length = random.chance(0.5) ? (size_t)random.range(0, 40) : random.pick(kLengths);
    std::string text(length, 'x');
    for (char& c : text) {
        // Any byte except the terminator: plain letters, digits and signs mostly, high bytes sometimes.
        int kind = (int)random.range(0, 9);
        c = kind < 7 ? (char)random.range(32, 126) : (char)random.range(1, 255);
    }
    // One text in ten becomes something a number parser accepts. "-1e40" is beyond the range of
    // float and "nan" passes a careless range check, which matters for effString2Parameter.
    if (random.chance(0.1))
        text = random.chance(0.5) ? "0.5" : (random.chance(0.5) ? "-1e40" : "nan");
    return text;
}

// One open plug-in together with what the host has told it and what the audio checks remember of
// its earlier blocks.
struct Instance {
    AEffect* effect = nullptr;
    AEffect snapshot{};  // identity as first seen; a host relies on it staying put
    // The rate and block size last announced through changeSampleRate and changeBlockSize, and the
    // answers given when the plug-in asks the host for them.
    float sampleRate = 44100.0f;
    VstIntPtr blockSize = 1024;
    bool pinNotConnected[2] = {false, false};  // second input, second output
    // Starts true with a peak of 0, so a first block with finite input is already held to the
    // bound.
    bool previousInputFinite = true;
    double previousPeak = 0.0;
    // The finite blocks of the last kHighQualityMemoryFrames frames (frames, input peak), and
    // the frames since the valve last ran in High quality.
    std::deque<std::pair<size_t, double>> recentBlocks;
    // Starts at the limit, which means that no High quality tail is left to allow for.
    size_t framesSinceHighQuality = kHighQualityMemoryFrames;
};

class CSession;
// The host callback has no parameter for user data, and while the entry point runs the effect
// record is not yet known, so this pointer is the way to the session.
thread_local CSession* currentSession = nullptr;

VstIntPtr VSTCALLBACK fuzzHostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                       float opt);
// Answers 0 to every opcode, audioMasterVersion included, and so looks like a host older than VST
// 2.
VstIntPtr VSTCALLBACK oldHostCallback(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) { return 0; }

// One fuzzing sequence from opening to closing. The constructor makes it the thread's current
// session and the destructor clears that again, so sessions on one thread must not overlap. The
// figures are held by reference and must outlive it.
class CSession {
public:
    CSession(PluginEntryProc entry, uint64_t seed, bool trace, FuzzFigures& figures)
        : entry(entry), random(seed), trace(trace), figures(figures)
    {
        currentSession = this;
    }
    ~CSession() { currentSession = nullptr; }

    SequenceOutcome run();
    VstIntPtr answerHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

private:
    // The attribute counts the implicit this as argument 1, which makes the format number 3 and
    // its values start at 4; in note they are 2 and 3.
    void fault(uint64_t& counter, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void note(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool openInstance();
    void closeInstance(Instance& instance);
    void step(Instance& instance);
    VstIntPtr dispatch(Instance& instance, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    void callOpcode(Instance& instance, VstInt32 opcode);
    void checkTextAnswer(const char* what, const CCanaryBuffer& buffer, size_t limit, bool mustTerminate);
    void setParameter(Instance& instance);
    void checkParameters(Instance& instance, VstInt32 index);
    void changeSampleRate(Instance& instance);
    void changeBlockSize(Instance& instance);
    void switchMains(Instance& instance);
    void arrangeSpeakers(Instance& instance);
    template <typename Sample> void process(Instance& instance);
    template <typename Sample> void fillBlock(Sample* samples, VstInt32 frames);
    void checkRecord(Instance& instance);
    Instance* findInstance(AEffect* effect);

    PluginEntryProc entry;
    CFuzzRandom random;
    bool trace;
    FuzzFigures& figures;
    // Held by pointer so that an Instance keeps its address when the vector grows.
    std::vector<std::unique_ptr<Instance>> instances;
    // Stays 0 while instances are opened. Faults during closing carry the number of the last step.
    uint64_t stepNumber = 0;
    // True while the entry point runs, when the plug-in may already call the host with a record
    // that the session has not received.
    bool creating = false;
    SequenceOutcome outcome;
};

// If this thread has no session, for instance because the plug-in calls from a thread of its own,
// the version is still answered and everything else gets 0.
VstIntPtr VSTCALLBACK fuzzHostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                       float opt)
{
    if (!currentSession)
        return opcode == audioMasterVersion ? kVstVersion : 0;
    return currentSession->answerHost(effect, opcode, index, value, ptr, opt);
}

// Counts every fault, but keeps the text of the first one only, since later ones are often its
// consequences. A text longer than 511 characters is cut by vsnprintf.
void CSession::fault(uint64_t& counter, const char* format, ...)
{
    ++counter;
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (outcome.sound) {
        outcome.sound = false;
        outcome.firstFault = "step " + std::to_string(stepNumber) + ": " + text;
    }
    if (trace)
        fprintf(stderr, "  FAULT: %s\n", text);
}

// Draws nothing from the generator, so a sequence makes the same choices with and without a trace.
void CSession::note(const char* format, ...)
{
    if (!trace)
        return;
    va_list arguments;
    va_start(arguments, format);
    fprintf(stderr, "%6llu ", (unsigned long long)stepNumber);
    vfprintf(stderr, format, arguments);
    fputc('\n', stderr);
    va_end(arguments);
}

Instance* CSession::findInstance(AEffect* effect)
{
    for (auto& instance : instances)
        if (instance->effect == effect)
            return instance.get();
    return nullptr;
}

// Serves the plug-in's calls into the host, which can arrive in the middle of any call made by
// this session. It checks the arguments as well as answering, and faults found here count towards
// the step that is running.
VstIntPtr CSession::answerHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    Instance* instance = findInstance(effect);
    // A null record is let through, as is an unknown one while the entry point runs. The record is
    // registered before effOpen and forgotten only after effClose, so calls made within either are
    // recognised.
    if (effect && !instance && !creating)
        fault(figures.badAnswers, "host called with an effect record it never received (opcode %d)", (int)opcode);
    const VstInt32 numParams = instance ? instance->snapshot.numParams : kVstExtMaxParamStrLen;
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterAutomate:
        if (index < 0 || index >= numParams)
            fault(figures.badAnswers, "automate for parameter %d", (int)index);
        // Written as a negated test so that NaN, for which both comparisons are false, is reported
        // too.
        if (!(opt >= 0.0f && opt <= 1.0f))
            fault(figures.badAnswers, "automate of parameter %d with value %g", (int)index, (double)opt);
        return 0;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        if (index < 0 || index >= numParams)
            fault(figures.badAnswers, "begin/end edit for parameter %d", (int)index);
        return 1;
    case audioMasterPinConnected:
        if (!instance)
            return 0;
        // The interface's answer is inverted: 0 means connected and 1 not connected. A value of 0
        // asks about inputs and any other about outputs.
        return instance->pinNotConnected[value ? 1 : 0] ? 1 : 0;
    case audioMasterGetSampleRate:
        return instance ? (VstIntPtr)instance->sampleRate : 44100;
    case audioMasterGetBlockSize:
        return instance ? instance->blockSize : 1024;
    case audioMasterGetVendorString:
    case audioMasterGetProductString:
        // Writes 26 bytes with the terminator into the plug-in's buffer, so a longer text here
        // must still fit the interface's vendor and product lengths.
        if (ptr)
            strcpy(static_cast<char*>(ptr), "mossKeel host-call fuzzer");
        return 1;
    case audioMasterGetVendorVersion:
    case audioMasterUpdateDisplay:
    case audioMasterIOChanged:
    case audioMasterSizeWindow:
    case audioMasterGetAutomationState:
    case audioMasterGetLanguage:
        return 1;
    default:
        (void)value;
        return 0;
    }
}

// Creates an instance and registers it only if the record has the magic number and a dispatcher,
// since later calls go through them unchecked. Returns false after reporting a fault otherwise,
// and then run() opens no more.
bool CSession::openInstance()
{
    auto instance = std::make_unique<Instance>();
    creating = true;
    AEffect* effect = entry(fuzzHostCallback);
    creating = false;
    ++figures.calls;
    if (!effect) {
        fault(figures.badAnswers, "VSTPluginMain returned null for a 2.4 host");
        return false;
    }
    if (effect->magic != kEffectMagic || !effect->dispatcher) {
        fault(figures.badAnswers, "VSTPluginMain returned a record without magic or dispatcher");
        return false;
    }
    instance->effect = effect;
    // Taken before effOpen, so a plug-in that alters its record while opening is reported by the
    // check after that call.
    instance->snapshot = *effect;
    instance->pinNotConnected[0] = random.chance(0.15);
    instance->pinNotConnected[1] = random.chance(0.15);
    // Must come before effOpen, or a host call made while opening would be reported as coming from
    // an unknown record. The local pointer is empty after the move, hence the new reference.
    instances.push_back(std::move(instance));
    Instance& opened = *instances.back();
    note("open effect %p", (void*)effect);
    // One instance in twenty never receives effOpen and must cope with the calls that follow.
    if (!random.chance(0.05))
        dispatch(opened, effOpen, 0, 0, nullptr, 0.0f);
    return true;
}

// Calls the dispatcher directly, because dispatch() compares the record afterwards and effClose
// may have freed it. The pointer is cleared only once the call is over.
void CSession::closeInstance(Instance& instance)
{
    note("effClose");
    ++figures.calls;
    instance.effect->dispatcher(instance.effect, effClose, 0, 0, nullptr, 0.0f);
    instance.effect = nullptr;
}

// The path for all opcodes except effClose: it counts the call, traces it and checks the record
// afterwards. The trace line carries the answer, so it appears after the call, and a call that
// never returns leaves none.
VstIntPtr CSession::dispatch(Instance& instance, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    ++figures.calls;
    VstIntPtr result = instance.effect->dispatcher(instance.effect, opcode, index, value, ptr, opt);
    note("dispatcher(%d, index %d, value %lld, ptr %s, opt %g) -> %lld", (int)opcode, (int)index, (long long)value,
         ptr ? "buffer" : "null", (double)opt, (long long)result);
    checkRecord(instance);
    return result;
}

void CSession::checkRecord(Instance& instance)
{
    const AEffect& now = *instance.effect;
    const AEffect& was = instance.snapshot;
    // Most fields are compared with the snapshot, but initialDelay must be 0 outright, whatever
    // the plug-in first reported.
    if (now.magic != was.magic || now.dispatcher != was.dispatcher || now.setParameter != was.setParameter ||
        now.getParameter != was.getParameter || now.processReplacing != was.processReplacing ||
        now.processDoubleReplacing != was.processDoubleReplacing || now.numPrograms != was.numPrograms ||
        now.numParams != was.numParams || now.numInputs != was.numInputs || now.numOutputs != was.numOutputs ||
        now.flags != was.flags || now.uniqueID != was.uniqueID || now.version != was.version ||
        now.object != was.object || now.initialDelay != 0) {
        fault(figures.badAnswers, "the effect record changed after creation");
        // Taking over the changed record keeps one change from being counted again after every
        // later call.
        instance.snapshot = now;
    }
}

// Reports at most one fault for an answer: too many bytes, or else a missing terminator where one
// is required. The limit includes the terminator, so with a limit of 8 a text of 7 characters
// passes and one of 8 is an overrun. Without mustTerminate an untouched buffer passes, which
// covers calls that were given a null pointer.
void CSession::checkTextAnswer(const char* what, const CCanaryBuffer& buffer, size_t limit, bool mustTerminate)
{
    size_t extent = buffer.writtenExtent();
    if (extent > limit)
        fault(figures.bufferOverruns, "%s wrote %d bytes into a buffer of %d", what, (int)extent, (int)limit);
    else if (mustTerminate && !buffer.terminatedWithin(limit))
        fault(figures.badAnswers, "%s left no terminator within %d bytes", what, (int)limit);
}

// Three picks in four lie within 0 to count - 1, the others come from the odd ones. The count must
// be at least 1, because range() takes a remainder by it.
VstInt32 pickIndex(CFuzzRandom& random, VstInt32 count)
{
    return random.chance(0.75) ? (VstInt32)random.range(0, count - 1) : random.pick(kOddIndices);
}

// The last value has nothing but zeros in its low 32 bits, so a plug-in that narrows it to 32 bits
// sees 0.
VstIntPtr pickValue(CFuzzRandom& random)
{
    static const VstIntPtr kValues[] = {0, 1, 2, -1, 32, 33, 100, INT_MAX, INT_MIN, (VstIntPtr)1 << 40};
    return random.chance(0.5) ? (VstIntPtr)random.range(-2, 40) : random.pick(kValues);
}

// Gives each opcode arguments of the shape it expects, with some of them null or out of range, and
// checks the answer where the interface limits it. Opcodes that change what the host must
// remember, such as the sample rate, go to methods of their own, which the random steps also call
// directly.
void CSession::callOpcode(Instance& instance, VstInt32 opcode)
{
    const VstInt32 numParams = instance.snapshot.numParams;
    const VstInt32 numPrograms = instance.snapshot.numPrograms;
    CCanaryBuffer buffer;
    // Drawn once for the whole call. The canary buffer exists even if the plug-in gets null, and
    // then stays untouched, so the checks below need no special case.
    const bool nullBuffer = random.chance(0.05);
    void* bufferOrNull = nullBuffer ? nullptr : buffer.data();
    float opt = random.chance(0.8) ? 0.0f : random.pick(kParameterValues);

    switch (opcode) {
    case effOpen:
    case effIdentify:
    case effGetVu:
    case effEditTop:
    case effEditSleep:
    case effGetNumProgramCategories:
    case effGetCurrentPosition:
    case effGetDestinationBuffer:
    case effGetIcon:
    case effKeysRequired:
    case effGetVstVersion:
    case effGetVendorVersion:
    case effGetPlugCategory:
    case effGetTailSize:
    case effIdle:
    case effStartProcess:
    case effStopProcess:
    case effBeginSetProgram:
    case effEndSetProgram:
    case effGetNumMidiInputChannels:
    case effGetNumMidiOutputChannels:
    case effEditIdle:
    case effEditClose:
        // These need no buffer, so the pointer is null and the index and value are noise. effOpen
        // is among them and can therefore arrive more than once for one instance.
        dispatch(instance, opcode, pickIndex(random, 4), pickValue(random), nullptr, opt);
        return;
    // Closing here would leave the instance with a record that later steps, and the final closing,
    // would still use.
    case effClose:
        return;  // only at the end of a sequence
    case effSetProgram:
        dispatch(instance, opcode, 0, random.chance(0.6) ? 0 : pickValue(random), nullptr, 0.0f);
        return;
    case effGetProgram: {
        VstIntPtr program = dispatch(instance, opcode, 0, 0, nullptr, 0.0f);
        if (program < 0 || program >= numPrograms)
            fault(figures.badAnswers, "effGetProgram answered %lld of %d programs", (long long)program,
                  (int)numPrograms);
        return;
    }
    case effSetProgramName: {
        std::string name = randomText(random);
        dispatch(instance, opcode, 0, 0, nullBuffer ? nullptr : (void*)name.c_str(), 0.0f);
        // The name is read back into a real buffer even if the rename was given null, so here a
        // terminator can be demanded. Texts of up to 1000 characters show whether the plug-in cuts
        // them to its limit.
        CCanaryBuffer readBack;
        dispatch(instance, effGetProgramName, 0, 0, readBack.data(), 0.0f);
        checkTextAnswer("effGetProgramName after a rename", readBack, kProgramNameBytes, true);
        return;
    }
    case effGetProgramName:
        dispatch(instance, opcode, pickIndex(random, numPrograms), 0, bufferOrNull, 0.0f);
        checkTextAnswer("effGetProgramName", buffer, kProgramNameBytes, false);
        return;
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName: {
        dispatch(instance, opcode, pickIndex(random, numParams), 0, bufferOrNull, 0.0f);
        // Relies on the three opcodes being consecutive in the order label, display, name.
        static const char* const kWhat[] = {"effGetParamLabel", "effGetParamDisplay", "effGetParamName"};
        checkTextAnswer(kWhat[opcode - effGetParamLabel], buffer,
                        opcode == effGetParamName ? kParamNameBytes : kParamTextBytes, false);
        return;
    }
    case effSetSampleRate:
        changeSampleRate(instance);
        return;
    case effSetBlockSize:
        changeBlockSize(instance);
        return;
    case effMainsChanged:
        switchMains(instance);
        return;
    // The plug-in answers with a pointer to a rectangle of its own, which is read here as a host
    // would, so that a stale pointer is noticed. Without volatile the unused read could be
    // optimised away.
    case effEditGetRect: {
        ERect* rect = nullptr;
        VstIntPtr ok = dispatch(instance, opcode, 0, 0, nullBuffer ? nullptr : (void*)&rect, 0.0f);
        if (ok && rect) {
            volatile int16_t width = (int16_t)(rect->right - rect->left);
            (void)width;
        }
        return;
    }
    case effEditOpen: {
        // No parent, or a window handle that is not a pointer: a plug-in must never dereference it.
        static const VstIntPtr kParents[] = {0, 0x2a00001, 1, -1};
        dispatch(instance, opcode, 0, 0, (void*)random.pick(kParents), 0.0f);
        return;
    }
    case effEditDraw: {
        ERect rect{0, 0, (int16_t)random.range(-10, 400), (int16_t)random.range(-10, 500)};
        dispatch(instance, opcode, 0, 0, nullBuffer ? nullptr : (void*)&rect, 0.0f);
        return;
    }
    case effEditMouse:
    case effEditKey:
    case effSetViewPosition:
    case effConnectInput:
    case effConnectOutput:
    case effCopyProgram:
    case effHasMidiProgramsChanged:
    case effSetTotalSampleToProcess:
    case effSetBypass:
    case effSetEditKnobMode:
    case effSetProcessPrecision:
        dispatch(instance, opcode, pickIndex(random, 40), pickValue(random), nullptr, opt);
        return;
    case effEditKeyDown:
    case effEditKeyUp:
        dispatch(instance, opcode, (VstInt32)random.range(-1, 300), random.range(0, 60), nullptr,
                 (float)random.range(0, 15));
        return;
    // The chunk belongs to the plug-in. Copying every byte it claims to have makes a size beyond
    // its real memory show up as a bad read. If the plug-in was given no place for the pointer, a
    // positive size is a bad answer as well, because the pointer is still null.
    case effGetChunk: {
        void* chunk = nullptr;
        VstIntPtr size =
            dispatch(instance, opcode, (VstInt32)random.range(0, 1), 0, nullBuffer ? nullptr : (void*)&chunk, 0.0f);
        if (size < 0 || (size > 0 && !chunk))
            fault(figures.badAnswers, "effGetChunk answered %lld bytes at %p", (long long)size, chunk);
        else if (size > 0) {
            std::vector<unsigned char> copy((size_t)size);
            memcpy(copy.data(), chunk, (size_t)size);
        }
        return;
    }
    // Random bytes that almost never form a valid state, in a vector of exactly the announced size
    // so that reading further leaves the allocation. An empty chunk is passed as null with size 0.
    case effSetChunk: {
        std::vector<unsigned char> chunk((size_t)random.range(0, 4096));
        for (auto& byte : chunk)
            byte = (unsigned char)random.next();
        dispatch(instance, opcode, (VstInt32)random.range(0, 1), (VstIntPtr)chunk.size(),
                 chunk.empty() ? nullptr : chunk.data(), 0.0f);
        return;
    }
    // Two note-on messages, status 0x90 to 0x9F for the 16 channels, of which none, one or both
    // are announced. Both live on the stack and are valid only until the call returns.
    case effProcessEvents: {
        FuzzMidiEvent notes[2] = {};
        for (auto& note : notes) {
            note.type = 1;
            note.byteSize = sizeof note;
            note.deltaFrames = (VstInt32)random.range(0, 512);
            note.midiData[0] = (char)(0x90 | random.range(0, 15));
            note.midiData[1] = (char)random.range(0, 127);
            note.midiData[2] = (char)random.range(0, 127);
        }
        FuzzEvents events{(VstInt32)random.range(0, 2), 0, {&notes[0], &notes[1]}};
        dispatch(instance, opcode, 0, 0, nullBuffer ? nullptr : (void*)&events, 0.0f);
        return;
    }
    case effCanBeAutomated:
        dispatch(instance, opcode, pickIndex(random, numParams), 0, nullptr, 0.0f);
        return;
    case effString2Parameter: {
        std::string text = randomText(random);
        dispatch(instance, opcode, pickIndex(random, numParams), 0, nullBuffer ? nullptr : (void*)text.c_str(), 0.0f);
        // Checks all parameters, since a text such as "nan" must not have got into any of them.
        checkParameters(instance, -1);
        return;
    }
    case effGetProgramNameIndexed:
        dispatch(instance, opcode, pickIndex(random, 33), pickValue(random), bufferOrNull, 0.0f);
        checkTextAnswer("effGetProgramNameIndexed", buffer, kProgramNameBytes, false);
        return;
    case effGetInputProperties:
    case effGetOutputProperties: {
        VstIntPtr ok = dispatch(instance, opcode, pickIndex(random, 4), 0, bufferOrNull, 0.0f);
        const char* what = opcode == effGetInputProperties ? "effGetInputProperties" : "effGetOutputProperties";
        checkTextAnswer(what, buffer, sizeof(VstPinProperties), false);
        // A refusal has to leave the record alone; a host that ignores the answer would otherwise
        // take half-filled data for real.
        if (!ok && buffer.writtenExtent() != 0)
            fault(figures.badAnswers, "%s answered false but wrote into the record", what);
        return;
    }
    case effOfflineNotify:
    case effOfflinePrepare:
    case effOfflineRun:
    case effProcessVarIo:
    case effVendorSpecific:
    case effGetParameterProperties:
    case effBeginLoadBank:
    case effBeginLoadProgram: {
        // Zeroed records of the nominal shape; nothing here may be written beyond them.
        std::vector<unsigned char> record(1024, 0);
        // Half of these records carry the plug-in's own ID, so that a plug-in comparing IDs gets
        // past that test to the other fields. The element count may be negative or absurdly large.
        if (opcode == effBeginLoadBank || opcode == effBeginLoadProgram) {
            auto* info = reinterpret_cast<FuzzPatchChunkInfo*>(record.data());
            info->version = (VstInt32)random.range(0, 2);
            info->pluginUniqueID = random.chance(0.5) ? instance.snapshot.uniqueID : (VstInt32)random.next();
            info->numElements = (VstInt32)pickValue(random);
        }
        dispatch(instance, opcode, pickIndex(random, numParams), random.range(0, 2),
                 nullBuffer ? nullptr : record.data(), opt);
        return;
    }
    case effSetSpeakerArrangement:
        arrangeSpeakers(instance);
        return;
    // As with effEditGetRect, the plug-in lends pointers to its own records, and the volatile read
    // makes sure they are really followed.
    case effGetSpeakerArrangement: {
        VstSpeakerArrangement* input = nullptr;
        VstSpeakerArrangement* output = nullptr;
        VstIntPtr ok = dispatch(instance, opcode, 0, nullBuffer ? 0 : (VstIntPtr)&input,
                                nullBuffer ? nullptr : (void*)&output, 0.0f);
        if (ok && input && output) {
            volatile VstInt32 channels = input->numChannels + output->numChannels;
            (void)channels;
        }
        return;
    }
    case effSetBlockSizeAndSampleRate:
        dispatch(instance, opcode, 0, random.pick(kBlockSizes), nullptr, random.pick(kSampleRates));
        return;
    case effSetPanLaw:
        dispatch(instance, opcode, 0, random.range(-1, 3), nullptr, random.pick(kParameterValues));
        return;
    case effGetEffectName:
        dispatch(instance, opcode, 0, 0, bufferOrNull, 0.0f);
        checkTextAnswer("effGetEffectName", buffer, kEffectNameBytes, false);
        return;
    case effGetVendorString:
        dispatch(instance, opcode, 0, 0, bufferOrNull, 0.0f);
        checkTextAnswer("effGetVendorString", buffer, kVendorBytes, false);
        return;
    case effGetProductString:
        dispatch(instance, opcode, 0, 0, bufferOrNull, 0.0f);
        checkTextAnswer("effGetProductString", buffer, kProductBytes, false);
        return;
    case effGetErrorText:
        dispatch(instance, opcode, 0, 0, bufferOrNull, 0.0f);
        checkTextAnswer("effGetErrorText", buffer, kErrorTextBytes, false);
        return;
    case effShellGetNextPlugin:
        dispatch(instance, opcode, 0, 0, bufferOrNull, 0.0f);
        checkTextAnswer("effShellGetNextPlugin", buffer, kShellNameBytes, false);
        return;
    case effGetMidiProgramName:
    case effGetCurrentMidiProgram:
    case effGetMidiProgramCategory:
    case effGetMidiKeyName: {
        size_t limit = opcode == effGetMidiProgramCategory ? kMidiCategoryBytes
                       : opcode == effGetMidiKeyName       ? kMidiKeyNameBytes
                                                           : kMidiProgramNameBytes;
        dispatch(instance, opcode, (VstInt32)random.range(-1, 16), 0, bufferOrNull, 0.0f);
        checkTextAnswer("a MIDI name query", buffer, limit, false);
        return;
    }
    case effCanDo: {
        std::string text = random.chance(0.8) ? random.pick(kCanDoTexts) : randomText(random);
        VstIntPtr answer = dispatch(instance, opcode, 0, 0, nullBuffer ? nullptr : (void*)text.c_str(), 0.0f);
        // The interface knows three answers: 1 for yes, 0 for don't know and -1 for no.
        if (answer < -1 || answer > 1)
            fault(figures.badAnswers, "effCanDo(\"%.40s\") answered %lld", text.c_str(), (long long)answer);
        return;
    }
    default: {
        // Opcodes the interface does not define: nothing may be written into the buffer.
        VstIntPtr ignored = dispatch(instance, opcode, pickIndex(random, 4), pickValue(random), bufferOrNull, opt);
        (void)ignored;
        if (buffer.writtenExtent() != 0)
            fault(figures.bufferOverruns, "unknown opcode %d wrote into the host buffer", (int)opcode);
        return;
    }
    }
}

// With a negative index it asks for every parameter and also for -1 and numParams, one step
// outside either end, which must answer within 0 to 1 too. Otherwise it asks for that one
// parameter. The negated test catches NaN.
void CSession::checkParameters(Instance& instance, VstInt32 index)
{
    const VstInt32 numParams = instance.snapshot.numParams;
    for (VstInt32 p = -1; p <= numParams; ++p) {
        if (index >= 0 && p != index)
            continue;
        ++figures.calls;
        float value = instance.effect->getParameter(instance.effect, p);
        if (!(value >= 0.0f && value <= 1.0f))
            fault(figures.badAnswers, "getParameter(%d) answered %g", (int)p, (double)value);
    }
}

// Half of the values are evenly spread over 0 to 1, the others are edge cases. The trace line
// comes before the call, so if the plug-in crashes it is already written. A valid index is read
// back at once, which shows a value stored unclamped.
void CSession::setParameter(Instance& instance)
{
    const VstInt32 numParams = instance.snapshot.numParams;
    VstInt32 index = pickIndex(random, numParams);
    float value = random.chance(0.5) ? (float)random.unit() : random.pick(kParameterValues);
    ++figures.calls;
    note("setParameter(%d, %g)", (int)index, (double)value);
    instance.effect->setParameter(instance.effect, index, value);
    checkRecord(instance);
    if (index >= 0 && index < numParams)
        checkParameters(instance, index);
}

void CSession::changeSampleRate(Instance& instance)
{
    float rate = random.chance(0.2) ? (float)random.range(1, 384000) : random.pick(kSampleRates);
    dispatch(instance, effSetSampleRate, 0, 0, nullptr, rate);
    // Stored after the call, so a plug-in asking for the rate from within effSetSampleRate gets
    // the old one, and from within the suspend and resume below the new one.
    instance.sampleRate = rate;
    if (random.chance(0.7)) {
        // The usual host order: a rate change is followed by suspend and resume.
        dispatch(instance, effMainsChanged, 0, 0, nullptr, 0.0f);
        dispatch(instance, effMainsChanged, 0, 1, nullptr, 0.0f);
    }
}

void CSession::changeBlockSize(Instance& instance)
{
    VstIntPtr size = random.chance(0.3) ? (VstIntPtr)random.range(1, 8192) : random.pick(kBlockSizes);
    dispatch(instance, effSetBlockSize, 0, size, nullptr, 0.0f);
    instance.blockSize = size;
}

// Sends suspend and resume without pairing them, and sometimes 2 or -1 as the state, so blocks may
// also arrive while the plug-in is suspended.
void CSession::switchMains(Instance& instance)
{
    static const VstIntPtr kStates[] = {0, 1, 1, 0, 2, -1};
    dispatch(instance, effMainsChanged, 0, random.pick(kStates), nullptr, 0.0f);
}

void CSession::arrangeSpeakers(Instance& instance)
{
    static const VstInt32 kChannels[] = {1, 2, 1, 2, 0, 3, 4, 6, 8, -1, 1000, INT_MIN};
    VstSpeakerArrangement input{}, output{};
    input.numChannels = random.chance(0.7) ? (VstInt32)random.range(1, 2) : random.pick(kChannels);
    output.numChannels = random.chance(0.7) ? (VstInt32)random.range(1, 2) : random.pick(kChannels);
    input.type = (VstInt32)random.range(-2, 30);
    output.type = (VstInt32)random.range(-2, 30);
    // One call in twenty lacks an arrangement, and then exactly one of the two, chosen evenly;
    // they are never both null.
    bool dropOne = random.chance(0.05);
    bool dropInput = random.chance(0.5);
    dispatch(instance, effSetSpeakerArrangement, 0, dropOne && dropInput ? 0 : (VstIntPtr)&input,
             dropOne && !dropInput ? nullptr : &output, 0.0f);
}

// Picks one kind of signal for the whole block, so each channel gets its own. kKinds is the number
// of kinds, and a new one must be put before it.
template <typename Sample> void CSession::fillBlock(Sample* samples, VstInt32 frames)
{
    enum Kind { kSilence, kSine, kNoise, kDc, kSubnormal, kHuge, kNaNs, kInfinities, kImpulses, kKinds };
    const int kind = (int)random.range(0, kKinds - 1);
    const double amplitude = random.chance(0.3) ? random.unit() * 4.0 : random.unit();
    const double frequency = 0.0001 + random.unit() * 0.5;
    const double dc = random.chance(0.2) ? 1e30 * (random.chance(0.5) ? 1 : -1) : (random.unit() * 4.0 - 2.0);
    // Small multiples of the least positive value of each type. The largest product in the loop is
    // 7 * 5 = 35 such steps for float, so it stays subnormal.
    const double subnormal = std::is_same<Sample, float>::value ? (double)FLT_TRUE_MIN * 7 : 4.9e-322;
    for (VstInt32 i = 0; i < frames; ++i) {
        double x = 0.0;
        switch (kind) {
        case kSilence:
            x = 0.0;
            break;
        case kSine:
            x = amplitude * std::sin(frequency * i * 6.283185307179586);
            break;
        case kNoise:
            x = amplitude * (random.unit() * 2.0 - 1.0);
            break;
        case kDc:
            x = dc;
            break;
        case kSubnormal:
            x = (i & 1 ? -1 : 1) * subnormal * (double)random.range(1, 5);
            break;
        case kHuge:
            x = (random.chance(0.5) ? 1e30 : -1e30) * random.unit();
            break;
        case kNaNs:
            // One sample in ten is NaN and the others are ordinary, so the plug-in meets good
            // samples right after bad ones; the infinities below follow the same pattern.
            x = random.chance(0.1) ? std::numeric_limits<double>::quiet_NaN() : amplitude * 0.5;
            break;
        case kInfinities:
            x = random.chance(0.1) ? (random.chance(0.5) ? 1 : -1) * std::numeric_limits<double>::infinity()
                                   : amplitude * 0.5;
            break;
        case kImpulses:
            x = i % 97 == 0 ? amplitude * 8.0 : 0.0;
            break;
        }
        samples[i] = (Sample)x;
    }
}

// Builds one block, has the plug-in process it and judges every output sample. The order matters:
// inputs are measured and outputs copied before the call, since they may share memory, and the
// history is updated only after the bound has been worked out from it.
template <typename Sample> void CSession::process(Instance& instance)
{
    static const VstInt32 kOddFrames[] = {0, 0, -1, -8192, INT_MIN, 1, 8192};
    VstInt32 frames;
    const int choice = (int)random.range(0, 9);
    // One block in ten has an odd count and three in ten are short. Three more keep to the
    // announced block size if that is usable; the remaining ones may exceed it.
    if (choice == 0)
        frames = random.pick(kOddFrames);
    else if (choice <= 3)
        frames = (VstInt32)random.range(1, 64);
    else if (choice <= 6 && instance.blockSize >= 1 && instance.blockSize <= 8192)
        frames = (VstInt32)random.range(1, instance.blockSize);
    else
        frames = (VstInt32)random.range(1, 8192);
    // Zero and negative counts give empty buffers with non-null pointers, so any sample the
    // plug-in touches then lies outside its allocation.
    const size_t length = frames > 0 ? (size_t)frames : 0;

    const int numInputs = std::clamp(instance.snapshot.numInputs, 0, 8);
    const int numOutputs = std::clamp(instance.snapshot.numOutputs, 0, 8);
    // Owns all sample buffers, while the pointer arrays only borrow them. Growth moves the owners,
    // not the samples, so the borrowed pointers stay valid.
    std::vector<std::unique_ptr<Sample[]>> storage;
    std::unique_ptr<Sample*[]> inputs(new Sample*[(size_t)std::max(numInputs, 1)]);
    std::unique_ptr<Sample*[]> outputs(new Sample*[(size_t)std::max(numOutputs, 1)]);
    // A host may leave an unconnected second channel without a buffer.
    const bool dropSecondInput = numInputs > 1 && random.chance(0.03);
    const bool dropSecondOutput = numOutputs > 1 && random.chance(0.03);
    for (int c = 0; c < numInputs; ++c) {
        if (c == 1 && dropSecondInput) {
            inputs[1] = nullptr;
            continue;
        }
        storage.emplace_back(new Sample[length]);
        inputs[(size_t)c] = storage.back().get();
        fillBlock(inputs[(size_t)c], (VstInt32)length);
    }
    // Layout: separate buffers, in place, or in place with the channels crossed.
    const int layout = (int)random.range(0, 3);
    // Layouts 0 and 3 both mean separate buffers. In layout 2, output 0 lies on input 1 and the
    // reverse, so a plug-in that finishes one channel before reading the other destroys its own
    // input. If the shared input was dropped, the output gets a buffer of its own.
    for (int c = 0; c < numOutputs; ++c) {
        Sample* shared = nullptr;
        if (layout == 1 && c < numInputs)
            shared = inputs[(size_t)c];
        else if (layout == 2 && numInputs >= 2 && c < 2)
            shared = inputs[(size_t)(1 - c)];
        if (c == 1 && dropSecondOutput) {
            outputs[1] = nullptr;
        } else if (shared) {
            outputs[(size_t)c] = shared;
        } else {
            // The parentheses zero the samples. They are copied before the call and examined after
            // it even if the plug-in writes nothing, so they need defined, finite values.
            storage.emplace_back(new Sample[length]());
            outputs[(size_t)c] = storage.back().get();
        }
    }

    // What each output buffer held before the call: the host's own samples (an input, in place)
    // that the plug-in leaves untouched, as it does an output it does not use, are not its output.
    std::vector<std::vector<Sample>> before((size_t)numOutputs);
    for (int c = 0; c < numOutputs; ++c)
        if (outputs[(size_t)c])
            before[(size_t)c].assign(outputs[(size_t)c], outputs[(size_t)c] + length);

    // Measured before the call, because the in-place layouts overwrite the inputs. The peak leaves
    // out NaN and infinities, which would make the bound useless.
    bool inputFinite = true;
    double peak = 0.0;
    for (int c = 0; c < numInputs; ++c) {
        if (!inputs[(size_t)c])
            continue;
        for (size_t i = 0; i < length; ++i) {
            double x = (double)inputs[(size_t)c][i];
            if (!std::isfinite(x))
                inputFinite = false;
            else
                peak = std::max(peak, std::fabs(x));
        }
    }

    ++figures.calls;
    ++figures.processCalls;
    figures.samplesProcessed += length;
    const bool useAccumulating = std::is_same<Sample, float>::value && random.chance(0.02);
    note("%s(%d frames, layout %d, input %s, peak %g)",
         useAccumulating ? "process"
                         : (std::is_same<Sample, float>::value ? "processReplacing" : "processDoubleReplacing"),
         (int)frames, layout, inputFinite ? "finite" : "not finite", peak);
    // The float and double entry points take different pointer types, so each must be compiled
    // only for its own sample type. An entry point that is null is skipped.
    if constexpr (std::is_same<Sample, float>::value) {
        AEffectProcessProc call = useAccumulating ? instance.effect->process : instance.effect->processReplacing;
        if (call)
            call(instance.effect, inputs.get(), outputs.get(), frames);
    } else {
        if (instance.effect->processDoubleReplacing)
            instance.effect->processDoubleReplacing(instance.effect, inputs.get(), outputs.get(), frames);
    }
    checkRecord(instance);

    // Every output sample the plug-in writes is finite, whatever came in. The engine may need one block to
    // recover from non-finite input; from the second finite block on the output is bounded.
    const bool bounded = inputFinite && instance.previousInputFinite;
    // Read after each block, because the quality may have changed through any call since the last
    // one.
    const bool highQuality =
        instance.effect->getParameter && instance.effect->getParameter(instance.effect, kQualityParameter) >= 0.5f;
    if (highQuality)
        instance.framesSinceHighQuality = 0;
    // The current and previous peaks always count. Older ones matter only while the High quality
    // filters can still hold them.
    double recentPeak = std::max(peak, instance.previousPeak);
    if (instance.framesSinceHighQuality < kHighQualityMemoryFrames)
        for (const auto& block : instance.recentBlocks)
            recentPeak = std::max(recentPeak, block.second);
    // The floor of 1 keeps quiet blocks from getting a tiny bound. In Normal quality a peak of 0.3
    // allows 40 * 1 = 40; with a peak of 8 still in the High quality memory it is 40 * 8 * 7 =
    // 2240.
    const double bound = kOutputBoundFactor * std::max(1.0, recentPeak) *
                         (instance.framesSinceHighQuality < kHighQualityMemoryFrames ? kHighQualityOvershoot : 1.0);
    for (int c = 0; c < numOutputs; ++c) {
        const Sample* out = outputs[(size_t)c];
        if (!out)
            continue;
        for (size_t i = 0; i < length; ++i) {
            double y = (double)out[i];
            // Compares bytes because NaN is unequal even to itself. A non-finite sample with
            // unchanged bits is the host's own input left in place, not something the plug-in
            // wrote. Each channel reports one fault per block, or a single NaN would flood the
            // counters.
            if (!std::isfinite(y) && std::memcmp(&out[i], &before[(size_t)c][i], sizeof(Sample)) != 0) {
                fault(figures.nonFiniteOutputs, "output %d sample %d is %g (input %s)", c, (int)i, y,
                      inputFinite ? "finite" : "not finite");
                break;
            }
            if (bounded && std::fabs(y) > bound) {
                fault(figures.outOfBound, "output %d sample %d is %g, above %g", c, (int)i, y, bound);
                break;
            }
        }
    }
    instance.previousInputFinite = inputFinite;
    instance.previousPeak = inputFinite ? peak : 0.0;
    // The frame count saturates at 8192. With Normal blocks of 3000 frames after High quality, it
    // is 0, 3000 and 6000 when the first three are checked and 8192 at the fourth, which is the
    // first to get the normal bound again.
    if (length > 0) {
        instance.recentBlocks.emplace_front(length, peak);  // the finite samples of a block with others too
        size_t kept = 0, frames = 0;
        // Newest first, keeps blocks until they cover the memory span, including the one that
        // crosses its edge. Lengths of 5000, 2000 and 3000 add up to 10000, so these three stay
        // and older ones go.
        while (kept < instance.recentBlocks.size() && frames < kHighQualityMemoryFrames)
            frames += instance.recentBlocks[kept++].first;
        instance.recentBlocks.resize(kept);
        // The filters ran until this block's end (and fade out over a switch back to Normal).
        instance.framesSinceHighQuality =
            highQuality ? 0 : std::min(instance.framesSinceHighQuality + length, kHighQualityMemoryFrames);
    }
}

// Of 100 steps, on average 30 send an opcode, 25 process audio, 20 set a parameter, 5 read all
// parameters, 5 change the rate, 3 the block size, 5 switch the mains, 4 arrange speakers and 3
// change the pins.
void CSession::step(Instance& instance)
{
    ++stepNumber;
    const int action = (int)random.range(0, 99);
    if (action < 30) {
        VstInt32 opcode;
        // About 93 % stay within the interface's own numbers, 5 % lie above them up to 300 and 2 %
        // are any 32-bit value, negative ones included.
        if (random.chance(0.93))
            opcode = (VstInt32)random.range(0, effGetNumMidiOutputChannels);
        else
            opcode = random.chance(0.7) ? (VstInt32)random.range(effGetNumMidiOutputChannels + 1, 300)
                                        : (VstInt32)random.next();
        callOpcode(instance, opcode);
    } else if (action < 55) {
        if (random.chance(0.5))
            process<float>(instance);
        else
            process<double>(instance);
    } else if (action < 75) {
        setParameter(instance);
    } else if (action < 80) {
        checkParameters(instance, -1);
    } else if (action < 85) {
        changeSampleRate(instance);
    } else if (action < 88) {
        changeBlockSize(instance);
    } else if (action < 93) {
        switchMains(instance);
    } else if (action < 97) {
        arrangeSpeakers(instance);
    } else {
        // Only the host's answer changes here. The plug-in is not told and finds out when it next
        // asks.
        instance.pinNotConnected[0] = random.chance(0.3);
        instance.pinNotConnected[1] = random.chance(0.3);
        note("host now reports second input %s, second output %s",
             instance.pinNotConnected[0] ? "unconnected" : "connected",
             instance.pinNotConnected[1] ? "unconnected" : "connected");
    }
}

// First come the rare probes with unsuitable hosts, then opening, the random steps and closing.
// Closing happens while the session is still current, so host calls made during effClose are
// answered.
SequenceOutcome CSession::run()
{
    ++figures.sequences;
    // Hosts the plug-in must turn away: one older than VST 2 and one without a callback.
    if (random.chance(0.03)) {
        ++figures.calls;
        // A record that should not exist is closed directly, as it has no Instance, so that the
        // wrong creation does not also show up as a leak.
        if (AEffect* effect = entry(oldHostCallback)) {
            fault(figures.badAnswers, "VSTPluginMain created an effect for a host older than VST 2");
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        }
    }
    if (random.chance(0.01)) {
        ++figures.calls;
        if (AEffect* effect = entry(nullptr))
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }

    // With two instances the steps alternate at random between them, which brings out state they
    // share by accident.
    const int count = random.chance(0.15) ? 2 : 1;
    for (int i = 0; i < count; ++i)
        if (!openInstance())
            break;
    // One sequence in ten has at most five steps, so that closing a hardly used instance is tried
    // as well. If none could be opened, the loop does not run.
    const int steps = (int)(random.chance(0.1) ? random.range(0, 5) : random.range(10, 160));
    for (int s = 0; s < steps && !instances.empty(); ++s)
        step(*instances[(size_t)random.range(0, (int64_t)instances.size() - 1)]);
    for (auto& instance : instances)
        closeInstance(*instance);
    // Goes up once per sequence, however many faults the other counters hold.
    if (!outcome.sound)
        ++figures.failedSequences;
    return outcome;
}

}  // namespace

CHostCallFuzzer::CHostCallFuzzer(PluginEntryProc entry, bool trace) : entry(entry), trace(trace) { }

// Every sequence gets a fresh session, so the seed alone decides its choices and nothing on the
// host side carries over. The figures are added to, not reset, which lets a caller collect many
// sequences in one record.
SequenceOutcome CHostCallFuzzer::runSequence(uint64_t seed, FuzzFigures& figures)
{
    CSession session(entry, seed, trace, figures);
    return session.run();
}
