/*
 * Converts between WAV files and channels of doubles. The reader walks the chunks until it meets
 * the audio data, which must come after the format chunk, and decodes each sample by format tag
 * and bit depth. The writer encodes the whole file in memory and then writes it in one go.
 * Multi-byte values are built by shifting, so the file layout does not depend on the machine's
 * byte order.
 */
#include "host/WavCodec.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kMaxChannels = 64;

struct CFileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using CFile = std::unique_ptr<FILE, CFileCloser>;

// Starts at the last byte, the most significant one: 34 12 becomes 0x12, then 0x1234. count may be
// at most 4, the width of the result.
uint32_t readLe(const unsigned char* bytes, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// Emits only the low count bytes, which makes negative samples work: -2 converted to uint64_t and
// cut to 2 bytes is FE FF, its 16-bit two's complement form.
void putLe(std::vector<unsigned char>& out, uint64_t value, int count)
{
    for (int i = 0; i < count; ++i)
        out.push_back((unsigned char)(value >> (8 * i)));
}

// Relies on the caller having checked the format: anything that is not float or 16-bit is decoded
// as 24-bit.
double decodeSample(const unsigned char* p, uint16_t format, uint16_t bits)
{
    if (format == kFormatFloat) {
        if (bits == 32) {
            uint32_t raw = readLe(p, 4);
            float value;
            std::memcpy(&value, &raw, 4);
            return value;
        }
        uint64_t raw = (uint64_t)readLe(p, 4) | ((uint64_t)readLe(p + 4, 4) << 32);
        double value;
        std::memcpy(&value, &raw, 8);
        return value;
    }
    if (bits == 16)
        return (double)(int16_t)readLe(p, 2) / 32768.0;
    // For the bytes FF FF FF, the shift left gives 0xFFFFFF00, which is -256 as a signed value,
    // and the shift back gives -1.
    int32_t value = (int32_t)(readLe(p, 3) << 8) >> 8;  // sign-extend 24 bits
    return (double)value / 8388608.0;
}

// Limits are compared as doubles before the cast, because converting an out-of-range double to an
// integer is undefined. At 16 bits, 1.0 scales to 32768 and is held at 32767, while -1.0 fits
// exactly as -32768.
int64_t quantise(double sample, double scale, int64_t low, int64_t high)
{
    // Only NaN differs from itself; it becomes silence.
    if (!(sample == sample))
        return 0;
    double scaled = std::nearbyint(sample * scale);
    if (scaled < (double)low)
        return low;
    if (scaled > (double)high)
        return high;
    return (int64_t)scaled;
}

}  // namespace

bool readWavFile(const std::string& path, CAudioData& data, std::string& error)
{
    CFile file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot read audio file " + path + " (cannot open it)";
        return false;
    }
    unsigned char header[12];
    // The RIFF size in bytes 4 to 7 is not looked at; the chunks alone decide where the audio is.
    if (std::fread(header, 1, 12, file.get()) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0) {
        error = "cannot read audio file " + path + " (not a WAV file)";
        return false;
    }
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    for (;;) {
        unsigned char chunk[8];
        if (std::fread(chunk, 1, 8, file.get()) != 8) {
            error = "cannot read audio file " + path + " (no audio data)";
            return false;
        }
        // The size leaves out the pad byte after an odd-sized chunk, so an unrelated chunk of size
        // 7 is skipped by 8 bytes.
        uint32_t size = readLe(chunk + 4, 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[40] = {};
            // The basic fields take 16 bytes and the extensible form 40. Up to 40 are read and any
            // excess is skipped below.
            if (size < 16 || std::fread(fmt, 1, size < 40 ? size : 40, file.get()) != (size < 40 ? size : 40)) {
                error = "cannot read audio file " + path + " (broken format chunk)";
                return false;
            }
            if (size > 40 && std::fseek(file.get(), (long)(size - 40), SEEK_CUR) != 0) {
                error = "cannot read audio file " + path + " (broken format chunk)";
                return false;
            }
            format = (uint16_t)readLe(fmt, 2);
            channels = (uint16_t)readLe(fmt + 2, 2);
            rate = readLe(fmt + 4, 4);
            bits = (uint16_t)readLe(fmt + 14, 2);
            // The extensible tag only says that the real one is further on; after this, format can
            // be compared with the PCM and float tags as usual.
            if (format == kFormatExtensible && size >= 40)
                format = (uint16_t)readLe(fmt + 24, 2);  // first two bytes of the sub-format GUID
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "cannot read audio file " + path + " (data before format)";
                return false;
            }
            bool supported = (format == kFormatPcm && (bits == 16 || bits == 24)) ||
                             (format == kFormatFloat && (bits == 32 || bits == 64));
            if (!supported || channels == 0 || channels > kMaxChannels || rate == 0) {
                error = "cannot read audio file " + path + " (unsupported format: PCM 16/24 or float 32/64 bit only)";
                return false;
            }
            // Stereo at 24 bits gives 2 * 3 = 6 bytes per frame.
            uint32_t frameBytes = channels * (bits / 8u);
            std::vector<unsigned char> bytes;
            unsigned char buffer[65536];
            // A streamed file may leave the size at 0 or all ones: read to the end then.
            size_t wanted = size == 0 || size == 0xFFFFFFFFu ? (size_t)-1 : size, got;
            // Grows with the bytes that really arrive, so a huge declared size does not cause a
            // huge allocation up front.
            while (bytes.size() < wanted && (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
                bytes.insert(bytes.end(), buffer, buffer + got);
            // Reads come in whole buffers and may run into later chunks: with 100000 bytes wanted,
            // two full reads give 131072 and the excess is cut.
            if (bytes.size() > wanted)
                bytes.resize(wanted);
            // An incomplete last frame is dropped: 1000 bytes at 6 per frame give 166 frames.
            size_t frames = bytes.size() / frameBytes;
            data.sampleRate = rate;
            data.channels.assign(channels, std::vector<double>(frames));
            for (size_t f = 0; f < frames; ++f)
                for (uint16_t c = 0; c < channels; ++c)
                    data.channels[c][f] = decodeSample(&bytes[f * frameBytes + c * (bits / 8u)], format, bits);
            return true;
        } else if (std::fseek(file.get(), (long)(size + (size & 1)), SEEK_CUR) != 0) {
            error = "cannot read audio file " + path + " (broken chunk)";
            return false;
        }
    }
}

bool writeWavFile(const std::string& path, const CAudioData& data, CSampleFormat format, std::string& error)
{
    uint16_t channels = (uint16_t)data.channels.size();
    if (channels == 0 || channels > kMaxChannels) {
        error = "nothing to write to " + path;
        return false;
    }
    uint16_t bits = format == CSampleFormat::pcm16     ? 16
                    : format == CSampleFormat::pcm24   ? 24
                    : format == CSampleFormat::float32 ? 32
                                                       : 64;
    uint16_t tag = format == CSampleFormat::pcm16 || format == CSampleFormat::pcm24 ? kFormatPcm : kFormatFloat;
    size_t frames = data.frames();
    uint64_t dataBytes = (uint64_t)frames * channels * (bits / 8u);
    // Keeps the 32-bit size fields from overflowing, including the RIFF size, which is 36 larger
    // than the data.
    if (dataBytes > 0xFFFFFF00ull) {
        error = "too long for a WAV file: " + path;
        return false;
    }
    std::vector<unsigned char> out;
    // The 44 bytes are the RIFF header (12), the format chunk (24) and the data chunk's header
    // (8).
    out.reserve(44 + dataBytes);
    auto tagBytes = [&](const char* text) { out.insert(out.end(), text, text + 4); };
    tagBytes("RIFF");
    putLe(out, 36 + dataBytes, 4);
    tagBytes("WAVE");
    tagBytes("fmt ");
    putLe(out, 16, 4);
    putLe(out, tag, 2);
    putLe(out, channels, 2);
    putLe(out, (uint32_t)data.sampleRate, 4);
    // Bytes per second: 44100 Hz stereo at 16 bits gives 176400.
    putLe(out, (uint64_t)data.sampleRate * channels * (bits / 8u), 4);
    putLe(out, channels * (bits / 8u), 2);
    putLe(out, bits, 2);
    tagBytes("data");
    putLe(out, dataBytes, 4);
    for (size_t f = 0; f < frames; ++f)
        for (uint16_t c = 0; c < channels; ++c) {
            double sample = data.channels[c][f];
            switch (format) {
            case CSampleFormat::pcm16:
                putLe(out, (uint64_t)quantise(sample, 32768.0, -32768, 32767), 2);
                break;
            case CSampleFormat::pcm24:
                putLe(out, (uint64_t)quantise(sample, 8388608.0, -8388608, 8388607), 3);
                break;
            case CSampleFormat::float32: {
                float value = (float)sample;
                uint32_t raw;
                std::memcpy(&raw, &value, 4);
                putLe(out, raw, 4);
                break;
            }
            case CSampleFormat::float64: {
                uint64_t raw;
                std::memcpy(&raw, &sample, 8);
                putLe(out, raw, 8);
                break;
            }
            }
        }
    // Opening truncates an existing file, so it waits until the checks have passed and the
    // encoding is complete.
    CFile file(std::fopen(path.c_str(), "wb"));
    if (!file || std::fwrite(out.data(), 1, out.size(), file.get()) != out.size()) {
        error = "cannot write " + path;
        return false;
    }
    // Buffered bytes may only reach the disk here, so the result counts as part of the write.
    if (std::fclose(file.release()) != 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
