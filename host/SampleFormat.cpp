/*
 * Turns the sample format names accepted as text into CSampleFormat values by exact,
 * case-sensitive comparison with a small table.
 */
#include "host/AudioFile.h"

namespace {

struct CFormatName {
    const char* name;
    CSampleFormat format;
};

constexpr CFormatName kFormatNames[] = {
    {"pcm16", CSampleFormat::pcm16},
    {"pcm24", CSampleFormat::pcm24},
    {"f32", CSampleFormat::float32},
    {"f64", CSampleFormat::float64},
};

}  // namespace

bool parseSampleFormat(const std::string& text, CSampleFormat& format)
{
    for (const CFormatName& entry : kFormatNames)
        if (text == entry.name) {
            format = entry.format;
            return true;
        }
    // No match leaves format as the caller set it.
    return false;
}
