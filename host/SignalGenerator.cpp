#include "host/SignalGenerator.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBeatSeconds = 0.5;  // 120 beats per minute
constexpr int kBeatsPerBar = 4;
constexpr double kPeakLevel = 0.8912509381337456;  // -1 dBFS

// Loudness of the drums, bass and pad for each bar; the song loops over the table.
struct CSection {
    double drums;
    double bass;
    double pad;
};
constexpr CSection kBars[] = {
    {0.0, 0.0, 1.0}, {0.3, 0.4, 1.0},  // intro: pad, then soft drums
    {0.6, 0.7, 0.6}, {0.6, 0.7, 0.6},  // verse
    {1.0, 1.0, 0.8}, {1.0, 1.0, 0.8},  // chorus
    {0.2, 0.0, 1.0},  // breakdown
    {0.8, 0.9, 0.5}, {1.0, 1.0, 0.9}, {1.0, 1.0, 1.0},
};
constexpr int kNumBars = sizeof kBars / sizeof kBars[0];

// Bass notes per beat and pad chords per bar, as MIDI note numbers.
constexpr int kBassLine[] = {33, 33, 36, 31, 29, 29, 31, 28};
constexpr int kChords[][3] = {{57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {52, 55, 59}};

double noteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

class CNoise {
public:
    // Uniform in -1..1.
    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (double)state / 2147483648.0 - 1.0;
    }

private:
    uint32_t state = 0x2545F491u;
};

}  // namespace

CAudioData generateMusicSignal(double seconds, double sampleRate)
{
    CAudioData data;
    data.sampleRate = sampleRate;
    size_t frames = seconds > 0 ? (size_t)(seconds * sampleRate) : 0;
    data.channels.assign(2, std::vector<double>(frames));
    CNoise noise;
    double hatPrevious = 0.0;
    double peak = 0.0;
    for (size_t n = 0; n < frames; ++n) {
        double t = (double)n / sampleRate;
        long beat = (long)(t / kBeatSeconds);
        double inBeat = t - (double)beat * kBeatSeconds;
        double inEighth = std::fmod(inBeat, kBeatSeconds / 2);
        const CSection& bar = kBars[(beat / kBeatsPerBar) % kNumBars];
        int beatInBar = (int)(beat % kBeatsPerBar);

        // Kick on every beat: a falling sine.
        double kickHz = 45.0 + 65.0 * std::exp(-inBeat / 0.03);
        double kick = 0.9 * std::sin(2 * kPi * kickHz * inBeat) * std::exp(-inBeat / 0.12);
        // Snare on beats 2 and 4: noise burst and a short tone.
        double white = noise.next();
        double snare = 0.0;
        if (beatInBar == 1 || beatInBar == 3)
            snare = (0.35 * white + 0.3 * std::sin(2 * kPi * 190.0 * inBeat)) * std::exp(-inBeat / 0.07);
        // Hats on the eighths: differentiated noise, short decay.
        double hat = 0.3 * (white - hatPrevious) * std::exp(-inEighth / 0.02);
        hatPrevious = white;
        // Bass: four harmonics, plucked envelope.
        double bassHz = noteHz(kBassLine[beat % 8]);
        double bass = 0.0;
        for (int h = 1; h <= 4; ++h)
            bass += std::sin(2 * kPi * bassHz * h * inBeat) / h;
        bass *= 0.3 * (1.0 - std::exp(-inBeat / 0.005)) * std::exp(-inBeat / 0.4);
        // Pad: a chord per bar, slightly detuned between the channels for width.
        const int* chord = kChords[(beat / kBeatsPerBar) % 4];
        double padLeft = 0.0, padRight = 0.0;
        for (int v = 0; v < 3; ++v) {
            double hz = noteHz(chord[v]);
            padLeft += std::sin(2 * kPi * hz * 0.998 * t);
            padRight += std::sin(2 * kPi * hz * 1.002 * t + 0.5 * v);
        }
        double swell = 0.5 + 0.5 * std::sin(2 * kPi * 0.25 * t);
        double pad = 0.06 * bar.pad * (0.6 + 0.4 * swell);

        double drums = bar.drums;
        double centre = drums * (kick + snare) + bar.bass * bass;
        double left = centre + drums * 0.4 * hat + pad * padLeft;
        double right = centre + drums * 0.8 * hat + pad * padRight;
        data.channels[0][n] = left;
        data.channels[1][n] = right;
        peak = std::fmax(peak, std::fmax(std::fabs(left), std::fabs(right)));
    }
    if (peak > 0.0)
        for (auto& channel : data.channels)
            for (double& sample : channel)
                sample *= kPeakLevel / peak;
    return data;
}
