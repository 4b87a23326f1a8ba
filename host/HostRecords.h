// Records and constants of the 2.4 interface that only a host needs: the transport record
// handed out for audioMasterGetTime, process precision and level, speaker arrangement types,
// and what a host tells a plug-in before it hands over a program or bank chunk.
#pragma once

#include "vst/aeffect.h"

struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    VstInt32 flags;
};
static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo layout");

enum VstTimeInfoFlags : VstInt32 {
    kVstTransportChanged = 1,
    kVstTransportPlaying = 1 << 1,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstTimeSigValid = 1 << 13,
};

enum VstProcessPrecision : VstInt32 { kVstProcessPrecision32 = 0, kVstProcessPrecision64 = 1 };
enum VstProcessLevel : VstInt32 { kVstProcessLevelUser = 1, kVstProcessLevelRealtime = 2 };
enum VstSpeakerArrangementType : VstInt32 { kSpeakerArrMono = 0, kSpeakerArrStereo = 1 };
enum VstSpeakerType : VstInt32 { kSpeakerM = 0, kSpeakerL = 1, kSpeakerR = 2 };

// Sent with effBeginLoadProgram and effBeginLoadBank; the plug-in answers -1 to refuse.
struct VstPatchChunkInfo {
    VstInt32 version;  // 1
    VstInt32 pluginUniqueID;
    VstInt32 pluginVersion;
    VstInt32 numElements;  // parameters of a program, programs of a bank
    char future[48];
};
static_assert(sizeof(VstPatchChunkInfo) == 64, "VstPatchChunkInfo layout");
