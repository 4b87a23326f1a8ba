// Native WAV files through libsndfile (any format it reads; writes WAV).
#include "host/AudioFile.h"

#include <sndfile.h>

#include <memory>

namespace {

// Closes the handle on every early return; unique_ptr skips the deleter for null, so a failed open
// needs no special case.
struct CSndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using CSndfile = std::unique_ptr<SNDFILE, CSndfileCloser>;

int subtypeOf(CSampleFormat format)
{
    switch (format) {
    case CSampleFormat::pcm16:
        return SF_FORMAT_PCM_16;
    case CSampleFormat::pcm24:
        return SF_FORMAT_PCM_24;
    case CSampleFormat::float32:
        return SF_FORMAT_FLOAT;
    case CSampleFormat::float64:
        return SF_FORMAT_DOUBLE;
    }
    // Reached only when format holds a value outside the four enumerators.
    return SF_FORMAT_FLOAT;
}

}  // namespace

bool readAudioFile(const std::string& path, CAudioData& data, std::string& error)
{
    // libsndfile expects the format field to be zero when opening for reading, and fills the
    // structure from the file.
    SF_INFO info{};
    CSndfile file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        // With no handle to ask, passing null fetches the error of the failed open.
        error = "cannot read audio file " + path + " (" + sf_strerror(nullptr) + ")";
        return false;
    }
    if (info.channels <= 0 || info.samplerate <= 0) {
        error = "unusable audio file " + path;
        return false;
    }
    // Full scale is +-1.0 for integer formats; float files keep their values as written.
    sf_command(file.get(), SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);
    std::vector<double> interleaved((size_t)info.frames * (size_t)info.channels);
    sf_count_t frames = sf_readf_double(file.get(), interleaved.data(), info.frames);
    if (frames < 0) {
        error = "cannot read audio file " + path;
        return false;
    }
    data.sampleRate = info.samplerate;
    // Sized by the frames actually read rather than the count in the header, so a truncated file
    // gives shorter channels instead of trailing silence.
    data.channels.assign((size_t)info.channels, std::vector<double>((size_t)frames));
    // Samples are stored frame by frame: in a stereo file, frame 3 of channel 1 is at 3 * 2 + 1 =
    // 7.
    for (sf_count_t f = 0; f < frames; ++f)
        for (int c = 0; c < info.channels; ++c)
            data.channels[(size_t)c][(size_t)f] = interleaved[(size_t)f * (size_t)info.channels + (size_t)c];
    return true;
}

bool writeAudioFile(const std::string& path, const CAudioData& data, CSampleFormat format, std::string& error)
{
    if (data.channels.empty()) {
        error = "nothing to write to " + path;
        return false;
    }
    SF_INFO info{};
    // A fractional sample rate loses its fraction here, as the field is an integer.
    info.samplerate = (int)data.sampleRate;
    info.channels = (int)data.channels.size();
    info.format = SF_FORMAT_WAV | subtypeOf(format);
    CSndfile file(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!file) {
        error = "cannot write " + path + " (" + sf_strerror(nullptr) + ")";
        return false;
    }
    // Integer formats clip rather than wrap; no PEAK chunk, whose time stamp would make
    // the same audio give different files.
    sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    sf_command(file.get(), SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    size_t frames = data.frames();
    std::vector<double> interleaved(frames * data.channels.size());
    for (size_t f = 0; f < frames; ++f)
        for (size_t c = 0; c < data.channels.size(); ++c)
            interleaved[f * data.channels.size() + c] = data.channels[c][f];
    // The call counts frames, not single samples; fewer than requested means the write failed
    // part-way.
    if (sf_writef_double(file.get(), interleaved.data(), (sf_count_t)frames) != (sf_count_t)frames) {
        error = "cannot write " + path;
        return false;
    }
    // Closed by hand because finishing the file can still fail and the deleter would drop that
    // result. release() gives up ownership first, so the handle is not closed twice.
    if (sf_close(file.release()) != 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
