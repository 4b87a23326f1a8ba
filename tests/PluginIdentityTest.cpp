// The plug-in library as a host meets it: loaded from its file, created through its
// exported entry with our own host callback, queried through the dispatcher.
#include "host/PluginLibrary.h"
#include "vst/aeffect.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/tests/FifoTimeLimit.h"

#include <csignal>
#include <cstdlib>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the test host answers and what the plug-in asked.
struct CTestHost {
    VstIntPtr versionAnswer = 2400;
    std::vector<VstInt32> opcodes;
    int callsWithEffect = 0;
};
CTestHost testHost;

VstIntPtr VSTCALLBACK testCallback(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    testHost.opcodes.push_back(opcode);
    testHost.callsWithEffect += effect ? 1 : 0;
    return opcode == audioMasterVersion ? testHost.versionAnswer : 0;
}

typedef AEffect*(VSTCALLBACK* EntryProc)(audioMasterCallback);

class PluginLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testHost = CTestHost{};
        std::string error;
        library = CPluginLibrary::open(MK_PLUGIN_PATH, error);
        ASSERT_TRUE(library) << error;
        entry = reinterpret_cast<EntryProc>(library->findSymbol("VSTPluginMain"));
        ASSERT_TRUE(entry);
    }
    std::unique_ptr<CPluginLibrary> library;
    EntryProc entry = nullptr;
};

// A created effect, closed at the end of the test.
class EffectTest : public PluginLibraryTest {
protected:
    void SetUp() override
    {
        PluginLibraryTest::SetUp();
        effect = entry(testCallback);
        ASSERT_TRUE(effect);
        dispatch(effOpen);
    }
    void TearDown() override
    {
        if (effect)
            dispatch(effClose);
    }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    std::string text(VstInt32 opcode)
    {
        char buffer[256];
        std::memset(buffer, 0, sizeof buffer);
        dispatch(opcode, 0, 0, buffer);
        return std::string(buffer, strnlen(buffer, sizeof buffer));
    }
    AEffect* effect = nullptr;
};

constexpr VstInt32 kExpectedFlags = effFlagsHasEditor | effFlagsCanReplacing | effFlagsCanDoubleReplacing;  // 0x1011

}  // namespace

TEST_F(PluginLibraryTest, HostVersionZeroGivesNullAndCreatesNothing)
{
    testHost.versionAnswer = 0;
    auto mainEntry = reinterpret_cast<EntryProc>(library->findSymbol("main"));
    ASSERT_TRUE(mainEntry);
    EXPECT_EQ(entry(testCallback), nullptr);
    EXPECT_EQ(mainEntry(testCallback), nullptr);
    // Nothing was created: the plug-in only asked for the version, with no effect record.
    for (VstInt32 opcode : testHost.opcodes)
        EXPECT_EQ(opcode, audioMasterVersion);
    EXPECT_EQ(testHost.callsWithEffect, 0);
}

TEST_F(PluginLibraryTest, BothEntryNamesCreateAnEffect)
{
    for (const char* name : {"VSTPluginMain", "main"}) {
        auto create = reinterpret_cast<EntryProc>(library->findSymbol(name));
        ASSERT_TRUE(create) << name;
        AEffect* effect = create(testCallback);
        ASSERT_TRUE(effect) << name;
        EXPECT_EQ(effect->magic, kEffectMagic);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
}

TEST_F(EffectTest, IdentityAfterCreation)
{
    struct {
        const char* item;
        VstIntPtr actual;
        VstIntPtr expected;
    } const kIdentity[] = {
        {"magic", effect->magic, fourCharCode("VstP")},
        {"numInputs", effect->numInputs, 2},
        {"numOutputs", effect->numOutputs, 2},
        {"numParams", effect->numParams, 12},
        {"numPrograms", effect->numPrograms, 1},
        {"initialDelay", effect->initialDelay, 0},
        {"uniqueID", effect->uniqueID, fourCharCode("QZMK")},
        {"version", effect->version, 1},
        {"vendor version", dispatch(effGetVendorVersion), 1110},
        {"VST version", dispatch(effGetVstVersion), 2400},
        {"category", dispatch(effGetPlugCategory), kPlugCategMastering},
        {"tail size", dispatch(effGetTailSize), 0},
        // The editor exists from creation on; nothing else may be set.
        {"flags", effect->flags, kExpectedFlags},
    };
    for (const auto& entry : kIdentity)
        EXPECT_EQ(entry.actual, entry.expected) << entry.item;
    EXPECT_EQ(effect->uniqueID, 0x515A4D4B);
    EXPECT_TRUE(effect->processReplacing && effect->processDoubleReplacing && effect->setParameter &&
                effect->getParameter);
}

TEST_F(EffectTest, Names)
{
    EXPECT_EQ(text(effGetEffectName), "ZRK mossKeel");
    EXPECT_EQ(text(effGetProductString), "ZRK mossKeel - opto compressor");
    std::string vendor = text(effGetVendorString);
    EXPECT_FALSE(vendor.empty());
    EXPECT_LE(vendor.size(), 63u);
    EXPECT_EQ(dispatch(effGetEffectName, 0, 0, std::vector<char>(64).data()), 1);
}

TEST_F(EffectTest, PinProperties)
{
    struct {
        VstInt32 opcode;
        VstInt32 index;
        bool answered;
        const char* label;
    } const kPins[] = {
        {effGetInputProperties, 0, true, "ZRK mossKeel 1 In"},
        {effGetInputProperties, 1, true, "ZRK mossKeel 2 In"},
        {effGetInputProperties, 3, true, "ZRK mossKeel 4 In"},
        {effGetInputProperties, 4, false, nullptr},
        {effGetInputProperties, -1, false, nullptr},
        {effGetOutputProperties, 0, true, "ZRK mossKeel 1 Out"},
        {effGetOutputProperties, 1, true, "ZRK mossKeel 2 Out"},
        {effGetOutputProperties, 2, false, nullptr},
        {effGetOutputProperties, -1, false, nullptr},
    };
    for (const auto& pin : kPins) {
        SCOPED_TRACE((pin.opcode == effGetInputProperties ? "input " : "output ") + std::to_string(pin.index));
        VstPinProperties properties, untouched;
        std::memset(&properties, 0x5A, sizeof properties);
        std::memcpy(&untouched, &properties, sizeof properties);
        EXPECT_EQ(dispatch(pin.opcode, pin.index, 0, &properties), pin.answered ? 1 : 0);
        if (!pin.answered) {
            EXPECT_EQ(std::memcmp(&properties, &untouched, sizeof properties), 0);
            continue;
        }
        EXPECT_STREQ(properties.label, pin.label);
        EXPECT_EQ(properties.flags, kVstPinIsActive | kVstPinIsStereo);
        // Only the label and the flags are the plug-in's to write.
        EXPECT_EQ(properties.arrangementType, untouched.arrangementType);
        EXPECT_EQ(std::memcmp(properties.shortLabel, untouched.shortLabel, sizeof properties.shortLabel), 0);
    }
}

TEST_F(EffectTest, CanDoMatchesWholeTexts)
{
    struct {
        const char* text;
        VstIntPtr answer;
    } const kCanDo[] = {
        {"offline", 1},
        {"plugAsChannelInsert", 1},
        {"mixDryWet", 1},
        {"1in1out", 1},
        {"1in2out", 1},
        {"2in2out", 1},
        {"receiveVstMidiEvent", 0},
        {"offline ", 0},
        {"2in1out", 0},
        {"offlin", 0},
        {"2in2out2", 0},
        {"", 0},
        {"bypass", 0},
        {"receiveVstEvents", 0},
    };
    for (const auto& entry : kCanDo)
        EXPECT_EQ(dispatch(effCanDo, 0, 0, const_cast<char*>(entry.text)), entry.answer) << '"' << entry.text << '"';
}

TEST_F(EffectTest, SpeakerArrangementPairs)
{
    struct {
        VstInt32 inputs, outputs;
        VstIntPtr accepted;
    } const kPairs[] = {
        {1, 1, 1}, {1, 2, 1}, {2, 2, 1}, {2, 1, 0}, {0, 0, 0}, {0, 2, 0},
        {2, 0, 0}, {3, 2, 0}, {2, 3, 0}, {8, 8, 0}, {1, 8, 0}, {-1, 2, 0},
    };
    for (const auto& pair : kPairs) {
        VstSpeakerArrangement input{}, output{};
        input.numChannels = pair.inputs;
        output.numChannels = pair.outputs;
        input.type = output.type = -2;  // what a host passes for "user defined"
        EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input), &output), pair.accepted)
            << pair.inputs << " in, " << pair.outputs << " out";
        // The host keeps seeing two inputs and two outputs whatever was asked.
        EXPECT_EQ(effect->numInputs, 2);
        EXPECT_EQ(effect->numOutputs, 2);
    }
}

TEST_F(EffectTest, UnknownOpcodesAnswerZero)
{
    char buffer[512] = {};
    for (VstInt32 opcode : {-100, -1, effGetNumMidiOutputChannels + 1, 100, 1000, 0x7fffffff, (VstInt32)0x80000000})
        for (void* ptr : {static_cast<void*>(nullptr), static_cast<void*>(buffer)})
            EXPECT_EQ(dispatch(opcode, 1, 1, ptr, 1.0f), 0) << "opcode " << opcode;
}

TEST_F(EffectTest, SurvivesNullPointersForBufferOpcodes)
{
    // Every opcode that takes a buffer or record through ptr (or value), given none.
    const VstInt32 kBufferOpcodes[] = {
        effSetProgramName,
        effGetProgramName,
        effGetParamLabel,
        effGetParamDisplay,
        effGetParamName,
        effEditGetRect,
        effGetChunk,
        effSetChunk,
        effProcessEvents,
        effString2Parameter,
        effGetProgramNameIndexed,
        effGetInputProperties,
        effGetOutputProperties,
        effSetSpeakerArrangement,
        effGetEffectName,
        effGetErrorText,
        effGetVendorString,
        effGetProductString,
        effVendorSpecific,
        effCanDo,
        effGetParameterProperties,
        effGetMidiProgramName,
        effGetCurrentMidiProgram,
        effGetMidiProgramCategory,
        effHasMidiProgramsChanged,
        effGetMidiKeyName,
        effGetSpeakerArrangement,
        effShellGetNextPlugin,
        effBeginLoadBank,
        effBeginLoadProgram,
        effOfflineNotify,
        effOfflinePrepare,
        effOfflineRun,
        effProcessVarIo,
        effGetDestinationBuffer,
        effIdentify,
    };
    for (VstInt32 opcode : kBufferOpcodes) {
        VstIntPtr answer = dispatch(opcode, 0, 0, nullptr);
        if (opcode != effIdentify) {  // the obsolete identify answers its fixed code
            EXPECT_EQ(answer, 0) << "opcode " << opcode;
        }
    }
    // A speaker arrangement with only one of its two records is refused, not followed.
    VstSpeakerArrangement stereo{};
    stereo.numChannels = 2;
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&stereo), nullptr), 0);
    EXPECT_EQ(dispatch(effSetSpeakerArrangement, 0, 0, &stereo), 0);
}

// Hosts pass buffers of the sizes the interface documents, the terminator included. Every text
// must end inside them: a byte written past one lands in the host's memory. (The name
// "Compression" is the one exception: 12 bytes, and hosts give names that much room.)
TEST_F(EffectTest, StringGettersWriteNothingPastTheDocumentedBufferSize)
{
    constexpr unsigned char kGuard = 0xA5;
    constexpr size_t kGuardBytes = 64;
    // Calls the opcode on a guarded buffer of `size` bytes; returns the text written.
    auto guarded = [&](VstInt32 opcode, VstInt32 index, size_t size, const std::string& what) {
        std::vector<unsigned char> buffer(size + kGuardBytes, kGuard);
        dispatch(opcode, index, 0, buffer.data());
        for (size_t i = size; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], kGuard) << what << ": byte " << i << " of a " << size << "-byte buffer written";
        const void* end = std::memchr(buffer.data(), 0, size);
        EXPECT_TRUE(end) << what << ": no terminator within " << size << " bytes";
        return std::string(reinterpret_cast<const char*>(buffer.data()), strnlen((const char*)buffer.data(), size));
    };
    const VstInt32 kCompressionIndex = 5;
    // Every parameter's texts over its whole range and beyond, each step of the stepped ones.
    const float values[] = {0.0f, 0.1f, 0.25f, 0.37f, 0.5f, 0.75f, 0.99f, 1.0f, -1.0f, 2.0f, 1e30f};
    for (float value : values) {
        for (VstInt32 index = 0; index < effect->numParams + 2; ++index) {
            effect->setParameter(effect, index, value);
            const std::string what = "parameter " + std::to_string(index) + " at " + std::to_string(value);
            guarded(effGetParamDisplay, index, kVstMaxParamStrLen, "display of " + what);
            guarded(effGetParamLabel, index, kVstMaxParamStrLen, "label of " + what);
            if (index != kCompressionIndex)
                guarded(effGetParamName, index, kVstMaxParamStrLen, "name of " + what);
        }
    }
    EXPECT_EQ(guarded(effGetParamName, kCompressionIndex, 12, "the name of Compression"), "Compression");
    // Program names of every length the effect keeps, and longer.
    for (size_t length : {0, 1, 22, 23, 24, 25, 40}) {
        std::string name(length, 'N');
        dispatch(effSetProgramName, 0, 0, name.data());
        const std::string what = "a " + std::to_string(length) + "-character program name";
        const std::string shown = guarded(effGetProgramName, 0, kVstMaxProgNameLen, what);
        EXPECT_EQ(shown, name.substr(0, kVstMaxProgNameLen - 1)) << what;
        EXPECT_EQ(guarded(effGetProgramNameIndexed, 0, kVstMaxProgNameLen, what + " (indexed)"), shown);
    }
    EXPECT_EQ(guarded(effGetEffectName, 0, kVstMaxEffectNameLen, "effect name"), "ZRK mossKeel");
    EXPECT_EQ(guarded(effGetProductString, 0, kVstMaxProductStrLen, "product"), "ZRK mossKeel - opto compressor");
    guarded(effGetVendorString, 0, kVstMaxVendorStrLen, "vendor");
}

namespace {

// Bytes the process holds on its heaps: under Windows every busy block of every process heap
// (the C runtime's malloc among them), natively what the allocator has handed out.
long long heapBytesInUse()
{
#ifdef _WIN32
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
    heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    long long total = 0;
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap))
            continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                total += entry.cbData;
        HeapUnlock(heap);
    }
    return total;
#else
    return static_cast<long long>(mallinfo2().uordblks);
#endif
}

}  // namespace

// Hosts load and unload a plug-in on every scan: a cycle of loading, creating, closing and
// unloading must give back everything it took.
TEST(PluginUnload, LoadCreateCloseUnloadKeepsNoHeap)
{
    auto cycle = [] {
        std::string error;
        auto library = CPluginLibrary::open(MK_PLUGIN_PATH, error);
        ASSERT_TRUE(library) << error;
        auto entry = reinterpret_cast<EntryProc>(library->findSymbol("VSTPluginMain"));
        ASSERT_TRUE(entry);
        // A host that keeps no record, so that all the heap the cycles keep is the plug-in's.
        auto host = [](AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) -> VstIntPtr {
            return opcode == audioMasterVersion ? 2400 : 0;
        };
        AEffect* effect = entry(host);
        ASSERT_TRUE(effect);
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    };
    // The first cycles fill the loader's and the settings store's caches for good.
    for (int i = 0; i < 5; ++i)
        cycle();
    constexpr int kCycles = 200;
    const long long before = heapBytesInUse();
    for (int i = 0; i < kCycles; ++i)
        cycle();
    const long long kept = heapBytesInUse() - before;
    std::printf("heap kept over %d load/create/close/unload cycles: %lld bytes (%.1f per cycle)\n", kCycles, kept,
                static_cast<double>(kept) / kCycles);
    EXPECT_LT(kept, 1024LL * kCycles);
}

#ifndef _WIN32
// The meter settings are read while the effect is created: a FIFO in place of their file must
// not hold the host's VSTPluginMain (it would wait for a writer for ever). A child process
// creates the effect with its own configuration folder.
TEST(PluginSettingsFiles, AFifoInPlaceOfTheSettingsFileDoesNotHoldTheEntry)
{
    char pattern[] = "/tmp/mk-fifo-config-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string config = pattern;
    const std::string folder = config + "/Quillfen/ZRKMK1";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    const std::string fifo = folder + "/Preferences.conf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        std::string error;
        auto library = CPluginLibrary::open(MK_PLUGIN_PATH, error);
        auto entry = library ? reinterpret_cast<EntryProc>(library->findSymbol("VSTPluginMain")) : nullptr;
        AEffect* effect = entry ? entry(testCallback) : nullptr;
        if (effect)
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        _exit(effect ? 0 : 1);
    }
    int status = -1;
    EXPECT_TRUE(endsWithin(std::chrono::seconds(10), fifo, [&] { waitpid(child, &status, 0); }))
        << "VSTPluginMain waited on the FIFO";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no effect was created";
    std::system(("rm -rf '" + config + "'").c_str());
}
#endif

#ifdef _WIN32
// Windows Explorer shows the DLL's version resource; it must name the product and its version
// as the effect tells the host.
TEST_F(EffectTest, VersionResourceAgreesWithTheEffectsAnswers)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(MK_PLUGIN_PATH, &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(MK_PLUGIN_PATH, 0, size, info.data()));
    auto value = [&](const char* name) {
        char* text = nullptr;
        UINT length = 0;
        std::string path = std::string("\\StringFileInfo\\040904b0\\") + name;
        if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) || !text)
            return std::string("(missing)");
        return std::string(text, strnlen(text, length));
    };
    EXPECT_EQ(value("ProductName"), text(effGetEffectName));
    EXPECT_EQ(value("FileDescription").rfind(text(effGetProductString), 0), 0u) << value("FileDescription");
    EXPECT_EQ(value("OriginalFilename"), "mossKeel.dll");
    EXPECT_NE(value("CompanyName"), "(missing)");
    EXPECT_EQ(value("ProductVersion"), value("FileVersion"));

    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(std::sscanf(value("ProductVersion").c_str(), "%u.%u.%u", &major, &minor, &patch), 3)
        << value("ProductVersion");
    EXPECT_EQ((VstIntPtr)(major * 1000 + minor * 100 + patch * 10), dispatch(effGetVendorVersion));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length) && fixed);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, (major << 16) | minor);
    EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwFileType, (DWORD)VFT_DLL);
}
#endif
