// Sample rates no host should report (0, negative, not a number, infinite): the detector
// already keeps its 44100 Hz tuning outside 20000..200000 Hz, so the audio must be exactly
// what 44100 Hz gives, and the meter must publish finite gains on every sample.
#include "shell/AutoComp.h"
#include "tests/robustness/ScratchConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

CScratchConfig scratchConfig;

VstIntPtr VSTCALLBACK plainHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

struct Rendered {
    std::vector<double> audio;
    bool meterFinite = true;
};

// A loud passage in blocks of 64 at the given host rate; the meter is read after every block.
Rendered render(float hostRate)
{
    auto* effect = static_cast<AutoComp*>(createEffectInstance(plainHost));
    AEffect* record = effect->getAeffect();
    record->dispatcher(record, effSetSampleRate, 0, 0, nullptr, hostRate);
    record->dispatcher(record, effMainsChanged, 0, 1, nullptr, 0.0f);
    Rendered result;
    std::vector<double> left(64), right(64);
    double* channels[2] = {left.data(), right.data()};
    for (int block = 0; block < 200; ++block) {
        for (int i = 0; i < 64; ++i)
            left[(size_t)i] = right[(size_t)i] = 0.9 * std::sin(0.05 * (block * 64 + i));
        record->processDoubleReplacing(record, channels, channels, 64);
        result.audio.insert(result.audio.end(), left.begin(), left.end());
        result.meterFinite = result.meterFinite && std::isfinite(effect->getMeterGain());
    }
    record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
    return result;
}

TEST(HostRates, RatesNoHostShouldReportProcessAsFortyFourPointOneKilohertz)
{
    const Rendered reference = render(44100.0f);
    for (float rate :
         {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        const Rendered odd = render(rate);
        EXPECT_TRUE(odd.meterFinite) << "rate " << rate;
        ASSERT_EQ(odd.audio.size(), reference.audio.size());
        size_t differing = 0;
        for (size_t i = 0; i < odd.audio.size(); ++i)
            differing += odd.audio[i] != reference.audio[i];
        EXPECT_EQ(differing, 0u) << "rate " << rate;
    }
}

}  // namespace
