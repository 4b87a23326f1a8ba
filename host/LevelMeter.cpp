/*
 * Measures input and output levels over consecutive windows and writes them as CSV. Each window's
 * squared samples are averaged over all channels into one power and converted to dB; the
 * difference of the two levels is the gain change.
 */
#include "host/LevelMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

double meanSquare(const CAudioData& data, size_t begin, size_t end)
{
    double sum = 0.0;
    size_t count = 0;
    for (const auto& channel : data.channels)
        for (size_t n = begin; n < end && n < channel.size(); ++n, ++count)
            sum += channel[n] * channel[n];
    return count ? sum / (double)count : 0.0;
}

double toDb(double power)
{
    // The negated test also catches NaN, which goes to the floor like silence; infinity shows as
    // 999.
    if (!(power > 0.0) || !std::isfinite(power))
        return std::isinf(power) ? 999.0 : kLevelFloorDb;
    // The input is a power, hence the factor 10: a mean square of 0.25 gives about -6.02 dB.
    return std::max(kLevelFloorDb, 10.0 * std::log10(power));
}

}  // namespace

std::vector<CLevelWindow> measureLevels(const CAudioData& input, const CAudioData& output, double windowSeconds)
{
    std::vector<CLevelWindow> windows;
    // At least one frame, or the loop below would not advance.
    size_t window = std::max<size_t>(1, (size_t)std::lround(windowSeconds * input.sampleRate));
    size_t frames = std::max(input.frames(), output.frames());
    for (size_t begin = 0; begin < frames; begin += window) {
        size_t end = std::min(frames, begin + window);
        double in = toDb(meanSquare(input, begin, end));
        double out = toDb(meanSquare(output, begin, end));
        windows.push_back({(double)begin / input.sampleRate, in, out, out - in});
    }
    return windows;
}

bool writeLevelCsv(const std::string& path, const std::vector<CLevelWindow>& windows, std::string& error)
{
    FILE* file = std::fopen(path.c_str(), "wb");  // the same bytes on every platform
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    std::fprintf(file, "time_s,input_dbfs,output_dbfs,gain_change_db\n");
    for (const CLevelWindow& w : windows)
        std::fprintf(file, "%.4f,%.3f,%.3f,%.3f\n", w.timeSeconds, w.inputDb, w.outputDb, w.gainChangeDb);
    bool written = !std::ferror(file);
    if (std::fclose(file) != 0 || !written) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
