// The host's own WAV codec: PCM 16/24 bit and IEEE float 32/64 bit, any channel count.
// Plain C++ so that it builds everywhere; the Windows host reads and writes through it.
#pragma once

#include "host/AudioFile.h"

bool readWavFile(const std::string& path, CAudioData& data, std::string& error);
bool writeWavFile(const std::string& path, const CAudioData& data, CSampleFormat format, std::string& error);
