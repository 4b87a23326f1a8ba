// Deterministic stereo test signals: the music-like signal the host generates by default
// (drums, bass, a pad and hats in sections of changing loudness) and a table of others that
// exercise a processor differently (noises, a sweep, impulses, a square, silence).
#pragma once

#include "host/AudioFile.h"

#include <string>

// seconds of audio at sampleRate, peak normalised to -1 dBFS. The same arguments give
// the same samples on every run and machine (up to the C library's sine).
CAudioData generateMusicSignal(double seconds, double sampleRate);

// One row of the signal table.
struct CSignalKind {
    const char* name;
    const char* description;
    // Fills both channels (already sized); any peak level, normalised afterwards.
    void (*fill)(CAudioData& data);
};

extern const CSignalKind kSignalKinds[];
extern const size_t kNumSignalKinds;

// The signal of the table named name, seconds long at sampleRate, its peak at peakDb dBFS
// (silence stays silent); false for an unknown name.
bool generateSignal(const std::string& name, double seconds, double sampleRate, double peakDb, CAudioData& data);
