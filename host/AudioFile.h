// Reading and writing WAV files. Natively the work is done by libsndfile; the Windows
// build uses the host's own small WAV codec (WavCodec.h). CMake picks one.
#pragma once

#include <string>
#include <vector>

// Non-interleaved samples: channels[c][frame].
struct CAudioData {
    double sampleRate = 44100.0;
    std::vector<std::vector<double>> channels;

    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

enum class CSampleFormat { pcm16, pcm24, float32, float64 };

// "pcm16", "pcm24", "f32", "f64"; false for anything else.
bool parseSampleFormat(const std::string& text, CSampleFormat& format);

// Both return false and say why in error; they never throw.
bool readAudioFile(const std::string& path, CAudioData& data, std::string& error);
bool writeAudioFile(const std::string& path, const CAudioData& data, CSampleFormat format, std::string& error);
