// A deterministic, music-like stereo test signal: drums, bass, a pad and hats in
// sections of changing loudness, so that a compressor has something to work on.
#pragma once

#include "host/AudioFile.h"

// seconds of audio at sampleRate, peak normalised to -1 dBFS. The same arguments give
// the same samples on every run and machine (up to the C library's sine).
CAudioData generateMusicSignal(double seconds, double sampleRate);
