// The Windows host's own WAV codec, checked against libsndfile in both directions.
#include "host/WavCodec.h"
#include "host/AudioFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

CAudioData testSignal()
{
    CAudioData data;
    data.sampleRate = 48000;
    data.channels.assign(3, std::vector<double>(1000));
    for (size_t n = 0; n < 1000; ++n) {
        data.channels[0][n] = std::sin(0.01 * (double)n) * 0.9;
        data.channels[1][n] = n % 2 ? -1.0 : 0.999;
        data.channels[2][n] = n == 500 ? 1.5 : -0.25;  // beyond full scale: clips in PCM
    }
    return data;
}

struct CFormatCase {
    CSampleFormat format;
    double tolerance;  // against the original, for samples within full scale
};

const CFormatCase kFormats[] = {
    {CSampleFormat::pcm16, 1.0 / 32768},
    {CSampleFormat::pcm24, 1.0 / 8388608},
    {CSampleFormat::float32, 1e-7},
    {CSampleFormat::float64, 0.0},
};

std::string tempPath(const char* name)
{
    // The process id keeps parallel runs (other build trees, sanitizer builds) apart.
    return (std::filesystem::temp_directory_path() / ("mk-wavcodec-" + std::to_string(getpid()) + "-" + name)).string();
}

void expectClose(const CAudioData& expected, const CAudioData& actual, double tolerance, bool clipped)
{
    ASSERT_EQ(actual.channels.size(), expected.channels.size());
    ASSERT_EQ(actual.frames(), expected.frames());
    EXPECT_EQ(actual.sampleRate, expected.sampleRate);
    for (size_t c = 0; c < expected.channels.size(); ++c)
        for (size_t n = 0; n < expected.frames(); ++n) {
            double want = expected.channels[c][n];
            if (clipped)
                want = std::fmax(-1.0, std::fmin(want, 1.0));
            // One step more for the two codecs' different positive full scale.
            ASSERT_NEAR(actual.channels[c][n], want, 2 * tolerance + 1e-12) << "channel " << c << " frame " << n;
        }
}

}  // namespace

TEST(WavCodecTest, RoundTripsThroughLibsndfileInBothDirections)
{
    CAudioData original = testSignal();
    for (const CFormatCase& c : kFormats) {
        SCOPED_TRACE((int)c.format);
        bool pcm = c.format == CSampleFormat::pcm16 || c.format == CSampleFormat::pcm24;
        std::string ours = tempPath("ours.wav"), theirs = tempPath("theirs.wav"), error;
        CAudioData read;
        ASSERT_TRUE(writeWavFile(ours, original, c.format, error)) << error;
        ASSERT_TRUE(readAudioFile(ours, read, error)) << error;  // libsndfile reads ours
        expectClose(original, read, c.tolerance, pcm);
        ASSERT_TRUE(writeAudioFile(theirs, original, c.format, error)) << error;
        ASSERT_TRUE(readWavFile(theirs, read, error)) << error;  // ours reads libsndfile's
        expectClose(original, read, c.tolerance, pcm);
        std::remove(ours.c_str());
        std::remove(theirs.c_str());
    }
}

TEST(WavCodecTest, SkipsUnknownChunksAndRejectsBrokenFiles)
{
    std::string path = tempPath("chunks.wav"), error;
    CAudioData original = testSignal(), read;
    ASSERT_TRUE(writeWavFile(path, original, CSampleFormat::pcm16, error));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    // A LIST chunk of odd size (padded) between the header and the format.
    std::string withList = bytes.substr(0, 12) +
                           std::string("LIST\x03\x00\x00\x00"
                                       "abc\x00",
                                       12) +
                           bytes.substr(12);
    std::ofstream(path, std::ios::binary) << withList;
    ASSERT_TRUE(readWavFile(path, read, error)) << error;
    expectClose(original, read, 1.0 / 32768, true);

    const std::string kBroken[] = {
        "",
        "RIFF",
        bytes.substr(0, 12),  // header only
        bytes.substr(0, 20),  // format chunk cut short
        "RIFX" + bytes.substr(4),  // big-endian RIFF is not read
        bytes.substr(0, 20) + std::string(1, '\x07') + bytes.substr(21),  // unknown format tag
    };
    for (const std::string& broken : kBroken) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << broken;
        error.clear();
        EXPECT_FALSE(readWavFile(path, read, error)) << broken.size() << " bytes";
        EXPECT_NE(error.find("cannot read audio file"), std::string::npos) << error;
    }
    std::remove(path.c_str());
}
