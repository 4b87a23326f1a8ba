// One VST 2.4 effect loaded by the host: its library, its record, the host callback's
// answers for it and the call sequence a host sends around processing.
#pragma once

#include "host/HostRecords.h"
#include "host/LineLog.h"
#include "host/PluginLibrary.h"
#include "vst/aeffect.h"

#include <functional>
#include <memory>
#include <string>

// What the host tells a plug-in about itself and how unusual it behaves.
struct CHostSettings {
    double sampleRate = 44100.0;
    VstInt32 blockSize = 512;  // announced through effSetBlockSize
    VstInt32 versionAnswer = 2400;  // audioMasterVersion
    bool pin1Connected = true;  // audioMasterPinConnected for index 1
    bool answerTime = true;  // audioMasterGetTime gives a record (else 0)
    bool printCallbacks = false;  // automate / begin / end edit / update display lines
    CLineLog* callbackLog = nullptr;  // where those lines go (null: standard error)
    // A plug-in's request to resize its editor's window (audioMasterSizeWindow): true when
    // done. Unset, the host answers canDo "sizeWindow" with no.
    std::function<bool(int width, int height)> sizeWindow;
};

class CPluginInstance {
public:
    ~CPluginInstance();
    CPluginInstance(const CPluginInstance&) = delete;
    CPluginInstance& operator=(const CPluginInstance&) = delete;

    // Loads the library, calls its entry (VSTPluginMain, else main) and checks the record.
    // On failure returns null and says why in error.
    static std::unique_ptr<CPluginInstance> load(const std::string& path, const CHostSettings& settings,
                                                 std::string& error);

    AEffect* effect() const { return aeffect; }
    const std::string& path() const { return libraryPath; }
    CHostSettings& settings() { return hostSettings; }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
    std::string dispatchText(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0);

    // --- the usual sequence: open, setup, resume, start, process..., stop, suspend, close
    void open();
    void setup();  // sample rate and block size from the settings
    bool setProcessPrecision(bool doublePrecision);
    bool setSpeakerArrangement(int inputChannels, int outputChannels);
    void resume();
    void startProcess();
    void processFloat(float** inputs, float** outputs, VstInt32 frames);
    void processDouble(double** inputs, double** outputs, VstInt32 frames);
    void stopProcess();
    void suspend();
    // Ends whatever of the sequence is still open and closes the effect (the destructor
    // does it too).
    void close();

    // --- parameters
    VstInt32 numParams() const { return aeffect->numParams; }
    void setParameter(VstInt32 index, float value);
    float getParameter(VstInt32 index);
    std::string parameterName(VstInt32 index);
    std::string parameterLabel(VstInt32 index);
    std::string parameterDisplay(VstInt32 index);
    // Index of the parameter with this name (case-insensitive, surrounding blanks ignored),
    // or -1.
    VstInt32 findParameter(const std::string& name);

    // The flag and the function both: a record may claim what it does not have.
    bool canDoubleReplacing() const
    {
        return (aeffect->flags & effFlagsCanDoubleReplacing) != 0 && aeffect->processDoubleReplacing;
    }
    bool canReplacing() const { return (aeffect->flags & effFlagsCanReplacing) != 0 && aeffect->processReplacing; }

    // The host callback's answer for this instance.
    VstIntPtr answerHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

private:
    CPluginInstance() = default;
    void advanceTime(VstInt32 frames);

    std::unique_ptr<CPluginLibrary> library;
    AEffect* aeffect = nullptr;
    std::string libraryPath;
    std::string libraryDirectory;
    CHostSettings hostSettings;
    VstTimeInfo timeInfo{};
    bool isOpen = false;
    bool isResumed = false;
    bool isProcessing = false;
    bool inProcessCall = false;
};
