// Audio files of the Windows host and the cross builds: WAV through the host's own codec.
#include "host/AudioFile.h"
#include "host/WavCodec.h"

bool readAudioFile(const std::string& path, CAudioData& data, std::string& error)
{
    return readWavFile(path, data, error);
}

bool writeAudioFile(const std::string& path, const CAudioData& data, CSampleFormat format, std::string& error)
{
    return writeWavFile(path, data, format, error);
}
