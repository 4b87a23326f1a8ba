/*
 * Loads a VST 2 plug-in, drives it through the function pointers of its AEffect record, and
 * answers what it asks of the host. After load, a run goes through open, setup, resume,
 * startProcess, the process calls and close, which stops and suspends by itself. Flags remember
 * these states, so repeating open, resume or startProcess sends nothing. Callbacks come the other
 * way: hostCallback finds the instance through a tagged pointer in the record and passes the
 * request to answerHost. The two directions meet in the time record, which process calls advance
 * and answerHost completes for the plug-in.
 */
#include "host/PluginInstance.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kHostVendor[] = "Quillfen";
constexpr char kHostProduct[] = "mkhost";
constexpr VstInt32 kHostVendorVersion = 1;
// Quarter notes per minute, so two per second in the positions worked out for audioMasterGetTime.
constexpr double kTempo = 120.0;

// Texts the host answers "yes" to in audioMasterCanDo.
constexpr const char* kHostCanDo[] = {"sendVstTimeInfo", "startStopProcess", "supplyIdle"};

// Checked before a record's resvd1 is trusted as one of our instances.
constexpr uint64_t kInstanceTag = 0x6d6b686f73743234ull;

// What resvd1 of a loaded record points to. load allocates it and close deletes it.
struct CTaggedInstance {
    uint64_t tag;
    CPluginInstance* instance;
};

// The instance whose entry point is running on this thread: callbacks during creation
// come before the record is known (or with a null record).
thread_local CPluginInstance* instanceBeingLoaded = nullptr;

// resvd1 is filled only after the entry has returned, so calls made from inside the entry fall
// through to instanceBeingLoaded. Outside a load that pointer is null, and so is the result for a
// record without a tag.
CPluginInstance* instanceFor(AEffect* effect)
{
    if (effect && effect->resvd1) {
        auto* tagged = reinterpret_cast<CTaggedInstance*>(effect->resvd1);
        if (tagged->tag == kInstanceTag)
            return tagged->instance;
    }
    return instanceBeingLoaded;
}

// A plain function, because the plug-in interface takes a bare function pointer; instanceFor
// restores the object it belongs to.
VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt)
{
    if (CPluginInstance* instance = instanceFor(effect))
        return instance->answerHost(opcode, index, value, ptr, opt);
    // A callback from a record we do not know: answer like a plain 2.4 host.
    return opcode == audioMasterVersion ? 2400 : 0;
}

typedef AEffect*(VSTCALLBACK* EntryProc)(audioMasterCallback);

const char* eventName(VstInt32 opcode)
{
    switch (opcode) {
    case audioMasterAutomate:
        return "automate";
    case audioMasterBeginEdit:
        return "beginEdit";
    case audioMasterEndEdit:
        return "endEdit";
    case audioMasterUpdateDisplay:
        return "updateDisplay";
    default:
        return "?";
    }
}

std::string trimmedLower(const std::string& text)
{
    // For " Gain" followed by a tab, first is 1 and last is 4, so four characters remain and the
    // result is "gain". A text of blanks only gives an empty string.
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    std::string result = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    // The cast to unsigned char matters for names with non-ASCII bytes: tolower is undefined for
    // negative values other than EOF.
    for (char& c : result)
        c = (char)std::tolower((unsigned char)c);
    return result;
}

void copyText(void* destination, const char* text, size_t capacity)
{
    if (!destination)
        return;
    // capacity counts the terminator; snprintf cuts a longer text and still terminates it.
    std::snprintf(static_cast<char*>(destination), capacity, "%s", text);
}

}  // namespace

// Each failure returns null with a reason in error. aeffect is set only once the record has passed
// its checks, so the destructor of a failed instance finds it null and sends nothing to the
// plug-in.
std::unique_ptr<CPluginInstance> CPluginInstance::load(const std::string& path, const CHostSettings& settings,
                                                       std::string& error)
{
    std::unique_ptr<CPluginInstance> instance(new CPluginInstance());
    instance->hostSettings = settings;
    instance->libraryPath = path;
    // Both separators count: "plugins/a.dll" gives "plugins", and a bare file name gives the
    // current directory.
    size_t slash = path.find_last_of("/\\");
    instance->libraryDirectory = slash == std::string::npos ? "." : path.substr(0, slash);
    instance->library = CPluginLibrary::open(path, error);
    if (!instance->library)
        return nullptr;

    auto entry = reinterpret_cast<EntryProc>(instance->library->findSymbol("VSTPluginMain"));
    if (!entry)
        entry = reinterpret_cast<EntryProc>(instance->library->findSymbol("main"));
    if (!entry) {
        error = "not a VST 2 plug-in (exports neither VSTPluginMain nor main): " + path;
        return nullptr;
    }

    // Has to be set before the entry runs, because plug-ins commonly ask for the host version from
    // inside it. It is cleared on the exception path and on the normal one, so it does not outlive
    // the call.
    instanceBeingLoaded = instance.get();
    AEffect* effect = nullptr;
    try {
        effect = entry(hostCallback);
    } catch (...) {
        // Nothing may cross the entry, but a C++ plug-in can still let an exception out.
        instanceBeingLoaded = nullptr;
        error = "the plug-in's entry failed with an exception: " + path;
        return nullptr;
    }
    instanceBeingLoaded = nullptr;
    if (!effect) {
        error = "the plug-in's entry returned no effect: " + path;
        return nullptr;
    }
    if (effect->magic != kEffectMagic || !effect->dispatcher) {
        error = "not a VST 2 effect (wrong magic in the returned record): " + path;
        return nullptr;
    }
    instance->aeffect = effect;
    // From here on callbacks that carry this record find the instance by themselves.
    effect->resvd1 = reinterpret_cast<VstIntPtr>(new CTaggedInstance{kInstanceTag, instance.get()});
    return instance;
}

// The body runs before the members are destroyed, so the library is still held while effClose
// executes code in it.
CPluginInstance::~CPluginInstance() { close(); }

// Needs a live record: valid after load has succeeded and until close.
VstIntPtr CPluginInstance::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return aeffect->dispatcher(aeffect, opcode, index, value, ptr, opt);
}

std::string CPluginInstance::dispatchText(VstInt32 opcode, VstInt32 index, VstIntPtr value)
{
    // Far larger than any nominal limit: plug-ins are known to write past them.
    char text[512] = {};
    // The plug-in's return value is ignored. A request it does not handle leaves the zeroed buffer
    // alone and yields an empty string.
    dispatch(opcode, index, value, text);
    text[sizeof text - 1] = 0;
    return text;
}

void CPluginInstance::open()
{
    if (isOpen)
        return;
    dispatch(effOpen);
    isOpen = true;
}

void CPluginInstance::setup()
{
    // The rate travels in the float argument and the block size in the integer one. Neither is
    // remembered as sent, so calling setup again sends both again.
    dispatch(effSetSampleRate, 0, 0, nullptr, (float)hostSettings.sampleRate);
    dispatch(effSetBlockSize, 0, hostSettings.blockSize);
}

bool CPluginInstance::setProcessPrecision(bool doublePrecision)
{
    return dispatch(effSetProcessPrecision, 0, doublePrecision ? kVstProcessPrecision64 : kVstProcessPrecision32) != 0;
}

bool CPluginInstance::setSpeakerArrangement(int inputChannels, int outputChannels)
{
    auto fill = [](VstSpeakerArrangement& arrangement, int channels) {
        // Clears the unused speaker entries and the fields not set below, so the plug-in sees no
        // stack leftovers.
        std::memset(&arrangement, 0, sizeof arrangement);
        arrangement.numChannels = channels;
        arrangement.type = channels == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
        for (int c = 0; c < channels && c < 8; ++c) {
            VstSpeakerProperties& speaker = arrangement.speakers[c];
            speaker.type = channels == 1 ? kSpeakerM : (c == 0 ? kSpeakerL : kSpeakerR);
            copyText(speaker.name, channels == 1 ? "M" : (c == 0 ? "L" : "R"), sizeof speaker.name);
        }
    };
    VstSpeakerArrangement input, output;
    fill(input, inputChannels);
    fill(output, outputChannels);
    // The input arrangement goes in the integer argument and the output one in the pointer. Both
    // are locals, valid only during this call.
    return dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input), &output) != 0;
}

void CPluginInstance::resume()
{
    if (isResumed)
        return;
    // effMainsChanged carries 1 for on and 0 for off; suspend sends the 0.
    dispatch(effMainsChanged, 0, 1);
    isResumed = true;
}

void CPluginInstance::startProcess()
{
    if (isProcessing)
        return;
    dispatch(effStartProcess);
    isProcessing = true;
    // Each start begins again at sample 0, with the changed flag set so that the first process
    // call can see the jump.
    timeInfo = VstTimeInfo{};
    timeInfo.flags = kVstTransportChanged;
}

void CPluginInstance::processFloat(float** inputs, float** outputs, VstInt32 frames)
{
    // While this is set, audioMasterGetCurrentProcessLevel answers realtime. Time advances only
    // after the call, so during it the plug-in reads the position of the block's first frame.
    inProcessCall = true;
    aeffect->processReplacing(aeffect, inputs, outputs, frames);
    inProcessCall = false;
    advanceTime(frames);
}

void CPluginInstance::processDouble(double** inputs, double** outputs, VstInt32 frames)
{
    // Same steps as processFloat, so positions and process level do not depend on the precision.
    inProcessCall = true;
    aeffect->processDoubleReplacing(aeffect, inputs, outputs, frames);
    inProcessCall = false;
    advanceTime(frames);
}

void CPluginInstance::advanceTime(VstInt32 frames)
{
    // Three blocks of 512 leave the position at 1536. An empty call does not move it but still
    // clears the changed flag.
    timeInfo.samplePos += frames > 0 ? frames : 0;
    timeInfo.flags &= ~kVstTransportChanged;
}

void CPluginInstance::stopProcess()
{
    if (!isProcessing)
        return;
    dispatch(effStopProcess);
    isProcessing = false;
}

void CPluginInstance::suspend()
{
    if (!isResumed)
        return;
    dispatch(effMainsChanged, 0, 0);
    isResumed = false;
}

void CPluginInstance::close()
{
    if (!aeffect)
        return;
    // Processing ends before the suspend, the reverse of the starting order. Both do nothing if
    // their state was not entered.
    stopProcess();
    suspend();
    // Fetched before effClose, since the record cannot be read afterwards, but deleted after it,
    // so that callbacks made while closing still find the instance.
    auto* tagged = reinterpret_cast<CTaggedInstance*>(aeffect->resvd1);
    // effClose ends the effect whether or not it was opened; the record is gone after it.
    dispatch(effClose);
    delete tagged;
    // Makes a second close, such as the destructor's after an explicit one, return at once.
    aeffect = nullptr;
    isOpen = false;
}

// Passes the index on unchecked; applyParam compares it with numParams first.
void CPluginInstance::setParameter(VstInt32 index, float value) { aeffect->setParameter(aeffect, index, value); }

float CPluginInstance::getParameter(VstInt32 index) { return aeffect->getParameter(aeffect, index); }

std::string CPluginInstance::parameterName(VstInt32 index) { return dispatchText(effGetParamName, index); }

std::string CPluginInstance::parameterLabel(VstInt32 index) { return dispatchText(effGetParamLabel, index); }

std::string CPluginInstance::parameterDisplay(VstInt32 index) { return dispatchText(effGetParamDisplay, index); }

// Compares names without regard to case or to blanks at either end. When several parameters share
// a name, the lowest index wins.
VstInt32 CPluginInstance::findParameter(const std::string& name)
{
    std::string wanted = trimmedLower(name);
    for (VstInt32 i = 0; i < numParams(); ++i)
        if (trimmedLower(parameterName(i)) == wanted)
            return i;
    return -1;
}

// The answers to all callbacks that reach an instance. It can run while the entry is still
// executing, before aeffect is set, and requests it does not know get 0.
VstIntPtr CPluginInstance::answerHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode) {
    case audioMasterVersion:
        return hostSettings.versionAnswer;
    case audioMasterCurrentId:
        // Still null during the entry call, where the answer is 0.
        return aeffect ? aeffect->uniqueID : 0;
    case audioMasterIdle:
        return 0;
    case audioMasterPinConnected:
        // 0 means connected; index 1 may be reported unconnected on request.
        return index == 1 && !hostSettings.pin1Connected ? 1 : 0;
    case audioMasterGetTime: {
        if (!hostSettings.answerTime)
            return 0;
        timeInfo.sampleRate = hostSettings.sampleRate;
        timeInfo.tempo = kTempo;
        // Position in quarter notes: sample 88200 at 44100 Hz is 2 seconds, and 2 * 120 / 60 gives
        // 4.
        timeInfo.ppqPos = timeInfo.samplePos / hostSettings.sampleRate * kTempo / 60.0;
        // Start of the current 4/4 bar: 5.5 quarters / 4 is 1.375, cut to 1, so the bar began at
        // 4. The position is never negative, so the cut rounds down.
        timeInfo.barStartPos = 4.0 * (double)(long long)(timeInfo.ppqPos / 4.0);
        timeInfo.timeSigNumerator = 4;
        timeInfo.timeSigDenominator = 4;
        // A steady clock has no fixed relation to the time of day; only differences between two
        // readings mean something.
        timeInfo.nanoSeconds = (double)std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count();
        // Added to the existing flags so that the changed mark from startProcess survives until
        // advanceTime clears it.
        timeInfo.flags |= (isProcessing ? kVstTransportPlaying : 0) | kVstNanosValid | kVstPpqPosValid |
                          kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
        // Points into the instance, so the next request or process call changes the record the
        // plug-in is looking at.
        return reinterpret_cast<VstIntPtr>(&timeInfo);
    }
    case audioMasterGetSampleRate:
        // The answer is an integer, so a fractional rate loses its fraction: 44100.5 is reported
        // as 44100.
        return (VstIntPtr)hostSettings.sampleRate;
    case audioMasterGetBlockSize:
        return hostSettings.blockSize;
    case audioMasterGetInputLatency:
    case audioMasterGetOutputLatency:
        return 0;
    case audioMasterGetCurrentProcessLevel:
        return inProcessCall ? kVstProcessLevelRealtime : kVstProcessLevelUser;
    case audioMasterGetAutomationState:
        return 1;  // off
    case audioMasterGetVendorString:
        copyText(ptr, kHostVendor, kVstMaxVendorStrLen);
        return ptr ? 1 : 0;
    case audioMasterGetProductString:
        copyText(ptr, kHostProduct, kVstMaxProductStrLen);
        return ptr ? 1 : 0;
    case audioMasterGetVendorVersion:
        return kHostVendorVersion;
    case audioMasterCanDo: {
        if (!ptr)
            return 0;
        for (const char* text : kHostCanDo)
            if (std::strcmp(static_cast<const char*>(ptr), text) == 0)
                return 1;
        // Claimed only when a resize handler is set, in step with audioMasterSizeWindow, which
        // refuses without one.
        if (std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0)
            return hostSettings.sizeWindow ? 1 : 0;
        return 0;
    }
    case audioMasterSizeWindow:
        // Sizes beyond any screen are refused before the window is touched.
        if (!hostSettings.sizeWindow || index <= 0 || value <= 0 || index > 16384 || value > 16384)
            return 0;
        // index carries the width and value the height. The plug-in gets 1 only if the handler
        // accepted the size.
        return hostSettings.sizeWindow(static_cast<int>(index), static_cast<int>(value)) ? 1 : 0;
    case audioMasterGetLanguage:
        return 1;  // English
    case audioMasterGetDirectory:
        // The pointer belongs to the instance's string; the plug-in must not free it or use it
        // after the instance is gone.
        return reinterpret_cast<VstIntPtr>(libraryDirectory.c_str());
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterUpdateDisplay: {
        if (hostSettings.printCallbacks) {
            // Editors send these from their own threads: each line goes out whole.
            CLineLog& log = hostSettings.callbackLog ? *hostSettings.callbackLog : CLineLog::standardError();
            if (opcode == audioMasterAutomate)
                log.line("host: %s index %d value %.6g", eventName(opcode), index, opt);
            else if (opcode == audioMasterUpdateDisplay)
                log.line("host: %s", eventName(opcode));
            else
                log.line("host: %s index %d", eventName(opcode), index);
        }
        // The answer is the same whether or not the call was printed.
        return opcode == audioMasterUpdateDisplay ? 1 : 0;
    }
    default:
        (void)value;
        return 0;
    }
}
