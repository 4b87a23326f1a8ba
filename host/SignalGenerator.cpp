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

// Scales every sample so that the largest magnitude is peak (a silent signal stays silent).
void normalisePeak(CAudioData& data, double peak)
{
    double largest = 0.0;
    for (const auto& channel : data.channels)
        for (double sample : channel)
            largest = std::fmax(largest, std::fabs(sample));
    if (largest > 0.0)
        for (auto& channel : data.channels)
            for (double& sample : channel)
                sample *= peak / largest;
}

}  // namespace

CAudioData generateMusicSignal(double seconds, double sampleRate)
{
    CAudioData data;
    data.sampleRate = sampleRate;
    size_t frames = seconds > 0 ? (size_t)(seconds * sampleRate) : 0;
    data.channels.assign(2, std::vector<double>(frames));
    CNoise noise;
    double hatPrevious = 0.0;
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
    }
    normalisePeak(data, kPeakLevel);
    return data;
}

namespace {

void fillOwn(CAudioData& data) { data = generateMusicSignal((double)data.frames() / data.sampleRate, data.sampleRate); }

// Plucked notes of six harmonics over a held bass, a shaker, and passages from loud to near
// silent: another kind of music than the default signal (no steady pad, long decays, gaps).
void fillMusic(CAudioData& data)
{
    constexpr int kMelody[] = {64, 67, 69, 71, 72, 71, 67, 64, 62, 64, 67, 60};
    constexpr double kNoteSeconds = 0.3;
    constexpr double kPassageLevels[] = {1.0, 0.5, 0.15, 0.8, 0.02, 1.0};
    CNoise noise;
    for (size_t n = 0; n < data.frames(); ++n) {
        double t = (double)n / data.sampleRate;
        long note = (long)(t / kNoteSeconds);
        double inNote = t - (double)note * kNoteSeconds;
        double hz = noteHz(kMelody[note % 12]);
        double pluck = 0.0;
        for (int h = 1; h <= 6; ++h)
            pluck += std::sin(2 * kPi * hz * h * inNote) * std::exp(-inNote * 3.0 * h) / h;
        double bass = 0.5 * std::sin(2 * kPi * noteHz(kMelody[(note / 4) % 12] - 24) * t);
        double shaker = 0.15 * noise.next() * std::exp(-std::fmod(t, kNoteSeconds / 2) / 0.015);
        double passage = kPassageLevels[(long)(t / 1.7) % 6];
        data.channels[0][n] = passage * (pluck + bass + shaker);
        data.channels[1][n] = passage * (0.6 * pluck + bass - shaker);
    }
}

void fillWhite(CAudioData& data)
{
    CNoise noise;
    for (size_t n = 0; n < data.frames(); ++n)
        for (auto& channel : data.channels)
            channel[n] = noise.next();
}

// White noise through a filter of seven first-order sections (-3 dB per octave within 0.1 dB).
void fillPink(CAudioData& data)
{
    CNoise noise;
    for (auto& channel : data.channels) {
        double b[7] = {};
        for (double& sample : channel) {
            double white = noise.next();
            b[0] = 0.99886 * b[0] + white * 0.0555179;
            b[1] = 0.99332 * b[1] + white * 0.0750759;
            b[2] = 0.96900 * b[2] + white * 0.1538520;
            b[3] = 0.86650 * b[3] + white * 0.3104856;
            b[4] = 0.55000 * b[4] + white * 0.5329522;
            b[5] = -0.7616 * b[5] - white * 0.0168980;
            sample = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362;
            b[6] = white * 0.115926;
        }
    }
}

// One exponential sweep from 20 Hz to 20 kHz over the whole signal, the right channel a
// quarter turn behind.
void fillSweep(CAudioData& data)
{
    const double seconds = (double)data.frames() / data.sampleRate;
    const double rate = std::log(20000.0 / 20.0) / seconds;
    for (size_t n = 0; n < data.frames(); ++n) {
        double t = (double)n / data.sampleRate;
        double phase = 2 * kPi * 20.0 * (std::exp(rate * t) - 1.0) / rate;
        data.channels[0][n] = std::sin(phase);
        data.channels[1][n] = std::sin(phase - kPi / 2);
    }
}

// Kicks, snares and rim clicks at irregular places, with silence between them.
void fillDrums(CAudioData& data)
{
    constexpr double kHitSeconds[] = {0.0, 0.31, 0.5, 0.62, 0.75, 1.0, 1.12, 1.5, 1.81, 1.87};
    constexpr int kHitKinds[] = {0, 2, 1, 2, 0, 0, 2, 1, 0, 2};  // kick, snare, click
    constexpr double kPatternSeconds = 2.0;
    CNoise noise;
    for (size_t n = 0; n < data.frames(); ++n) {
        double t = std::fmod((double)n / data.sampleRate, kPatternSeconds);
        double white = noise.next();
        double left = 0.0, right = 0.0;
        for (size_t h = 0; h < sizeof kHitSeconds / sizeof kHitSeconds[0]; ++h) {
            double since = t - kHitSeconds[h];
            if (since < 0.0 || since > 0.25)
                continue;
            if (kHitKinds[h] == 0) {
                double hz = 50.0 + 90.0 * std::exp(-since / 0.02);
                double kick = std::sin(2 * kPi * hz * since) * std::exp(-since / 0.08);
                left += kick;
                right += kick;
            } else if (kHitKinds[h] == 1) {
                double snare = (0.7 * white + 0.3 * std::sin(2 * kPi * 200.0 * since)) * std::exp(-since / 0.05);
                left += snare;
                right += 0.8 * snare;
            } else {
                double click = white * std::exp(-since / 0.003);
                left += 0.4 * click;
                right += 0.6 * click;
            }
        }
        data.channels[0][n] = left;
        data.channels[1][n] = right;
    }
}

// A 110 Hz sine (165 Hz on the right) twenty times too loud, clipped: nearly a square.
void fillSquare(CAudioData& data)
{
    for (size_t n = 0; n < data.frames(); ++n) {
        double t = (double)n / data.sampleRate;
        data.channels[0][n] = std::fmax(-1.0, std::fmin(1.0, 20.0 * std::sin(2 * kPi * 110.0 * t)));
        data.channels[1][n] = std::fmax(-1.0, std::fmin(1.0, 20.0 * std::sin(2 * kPi * 165.0 * t)));
    }
}

void fillSilence(CAudioData&) { }

}  // namespace

const CSignalKind kSignalKinds[] = {
    {"own", "the host's default music-like signal (drums, bass, pad, hats)", fillOwn},
    {"music", "plucked notes, bass and shaker in passages from loud to near silent", fillMusic},
    {"pink", "pink noise, independent channels", fillPink},
    {"white", "white noise, independent channels", fillWhite},
    {"sweep", "one exponential sine sweep from 20 Hz to 20 kHz", fillSweep},
    {"drums", "kicks, snares and clicks with silence between them", fillDrums},
    {"square", "a hard-clipped sine of 110 Hz (165 Hz on the right)", fillSquare},
    {"silence", "digital silence", fillSilence},
};
const size_t kNumSignalKinds = sizeof kSignalKinds / sizeof kSignalKinds[0];

bool generateSignal(const std::string& name, double seconds, double sampleRate, double peakDb, CAudioData& data)
{
    for (size_t k = 0; k < kNumSignalKinds; ++k) {
        if (name != kSignalKinds[k].name)
            continue;
        data.sampleRate = sampleRate;
        data.channels.assign(2, std::vector<double>(seconds > 0 ? (size_t)(seconds * sampleRate) : 0));
        kSignalKinds[k].fill(data);
        normalisePeak(data, std::pow(10.0, peakDb / 20.0));
        return true;
    }
    return false;
}
