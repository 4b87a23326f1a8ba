#include "params/Parameters.h"

// The engine's own pow: every build converts to the same engine values.
#include "engine/Maths.h"

#include <cmath>
#include <cstring>

const char* const kProcessModeNames[3] = {"Off", "Clear", "Valve"};
const char* const kQualityNames[2] = {"Normal", "High"};
const char* const kCurveNames[7] = {"1.2:1", "1.5:1", "2:1", "3:1", "4:1", "6:1", "10:1"};

namespace {

// Truncation toward zero into a 32-bit integer, as every stepped parameter uses it.
int32_t truncated(double value) { return static_cast<int32_t>(value); }

// The text and its terminator, nothing after them: the host's buffer may end there.
void writeText(char* text, const char* source)
{
    const size_t length = strnlen(source, kMaxDisplayLength);
    std::memcpy(text, source, length);
    text[length] = 0;
}

double steps(int32_t index) { return static_cast<double>(kParameterTable[index].steps); }

}  // namespace

void displayBlank(const ParameterInfo&, float, char* text) { writeText(text, " "); }

void displayStepName(const ParameterInfo& row, float value, char* text)
{
    writeText(text, row.stepNames[stepIndex(row, value)]);
}

// Time and Compression show 0 to 10 (halves and quarters), Output the make-up gain in dB in
// halves from 0 to 30; Compression's number is its step, not the drive curve.
void displayStepNumber(const ParameterInfo& row, float value, char* text)
{
    const double stepsPerUnit = row.steps / row.displayMax;
    formatTwoDecimals(static_cast<float>(stepIndex(row, value) / stepsPerUnit), text);
}

int32_t stepIndex(const ParameterInfo& row, float value)
{
    return truncated(static_cast<double>(row.steps) * value + 0.5);
}

int32_t processModeFromValue(float value) { return stepIndex(kParameterTable[kProcess], value); }

int32_t curveIndexFromValue(float value) { return stepIndex(kParameterTable[kRatio], value); }

double processModeEngineValue(float value) { return processModeFromValue(value); }

double curveIndexEngineValue(float value) { return curveIndexFromValue(value); }
double highQualityEngineValue(float value) { return stepIndex(kParameterTable[kQuality], value); }

double releaseScaleFromValue(float value) { return maths::pow(100.0, static_cast<double>(value)) * 0.005; }

// Stepped through a curved index: 41 positions 1.50515 dB apart from 1/8 up to 128.
double driveTargetFromValue(float value)
{
    const int32_t k = truncated(maths::pow(static_cast<double>(value), 0.7071) * steps(kCompression) + 0.5);
    return maths::pow(1024.0, k / steps(kCompression)) * 0.125;
}

// Half-decibel steps from 0 dB to +30 dB.
double outputGainTargetFromValue(float value)
{
    const int32_t k = stepIndex(kParameterTable[kOutput], value);
    return maths::pow(31.622776601683793, k / steps(kOutput));
}

const ParameterInfo* parameterInfo(int32_t index)
{
    return index >= 0 && index < kNumParams ? &kParameterTable[index] : nullptr;
}

float clampParameterValue(float value)
{
    if (!(value > 0.0f))  // also NaN, and -0.0 becomes +0.0
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

void formatTwoDecimals(float value, char* text)
{
    double v = value;
    // Round half away from zero at the second decimal; the cut below truncates.
    const double d = 100.0 * v;
    const double fraction = d - std::trunc(d);
    if (fraction >= 0.49999)
        v = 0.01 * (d + 1.0);
    else if (fraction <= -0.49999)
        v = 0.01 * (d - 1.0);

    const bool negative = v < 0.0;
    if (negative)
        v = -v;
    // The integer digits and the point (and the sign) must fit: too large, or NaN, writes nothing.
    double limit = 1.0;
    for (int i = negative ? 2 : 1; i < kMaxDisplayLength; ++i)
        limit *= 10.0;
    if (!(v < limit))
        return;

    char out[kMaxDisplayLength + 1];
    int length = 0;
    int budget = kMaxDisplayLength;  // sign, integer digits and the point
    if (negative) {
        out[length++] = '-';
        --budget;
    }
    auto integer = static_cast<long long>(v);
    char digits[12];
    int digitCount = 0;
    do {
        digits[digitCount++] = static_cast<char>('0' + integer % 10);
        integer /= 10;
    } while (integer > 0);
    while (digitCount > 0 && budget > 1) {  // one place stays for the point
        out[length++] = digits[--digitCount];
        --budget;
    }
    out[length++] = '.';
    --budget;

    // Fraction digits from the fractional part scaled by ten to the remaining budget.
    double scale = 1.0;
    for (int i = 0; i < budget; ++i)
        scale *= 10.0;
    auto scaled = static_cast<long long>((v - std::trunc(v)) * scale);
    char fractionDigits[kMaxDisplayLength];
    for (int i = budget - 1; i >= 0; --i) {
        fractionDigits[i] = scaled > 0 ? static_cast<char>('0' + scaled % 10) : '0';
        scaled /= 10;
    }
    const int kept = budget < 2 ? budget : 2;
    for (int i = 0; i < kept; ++i)
        out[length++] = fractionDigits[i];
    out[length] = 0;
    std::memcpy(text, out, static_cast<size_t>(length) + 1);
}
