// The benchmark's table of generated signals: every row at the peak level asked for, the same
// samples on every call, and signals that differ from each other.
#include "host/SignalGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Largest absolute sample over all channels, so a negative peak counts like a positive one; 0 when
// there are no samples.
double peakOf(const CAudioData& data)
{
    double peak = 0.0;
    for (const auto& channel : data.channels)
        for (double sample : channel)
            peak = std::fmax(peak, std::fabs(sample));
    return peak;
}

}  // namespace

// Generates each row twice at each of three levels, so state carried over from one call to the
// next would show up as a difference.
TEST(SignalGenerator, EverySignalHasThePeakAskedForAndIsTheSameEveryTime)
{
    for (size_t k = 0; k < kNumSignalKinds; ++k) {
        const std::string name = kSignalKinds[k].name;
        for (double level : {-24.0, -12.0, 0.0}) {
            CAudioData a, b;
            ASSERT_TRUE(generateSignal(name, 0.5, 44100.0, level, a)) << name;
            ASSERT_TRUE(generateSignal(name, 0.5, 44100.0, level, b)) << name;
            ASSERT_EQ(a.channels.size(), 2u) << name;
            // 0.5 s at 44100 Hz makes 22050 frames.
            EXPECT_EQ(a.frames(), 22050u) << name;
            EXPECT_EQ(a.channels, b.channels) << name;
            // Decibels to amplitude: -12 dBFS gives 10^(-0.6), about 0.251, and 0 dBFS gives 1.
            // Silence has no peak to scale, so it is expected at 0.
            const double expected = name == "silence" ? 0.0 : std::pow(10.0, level / 20.0);
            EXPECT_NEAR(peakOf(a), expected, 1e-12) << name << " " << level;
            if (name != "silence") {
                EXPECT_NE(a.channels[0], a.channels[1]) << name << ": both channels alike";
            }
        }
    }
}

TEST(SignalGenerator, SignalsOfTheTableDifferAndUnknownNamesAreRefused)
{
    // j starts after k, so each pair of rows is compared once and no row with itself.
    for (size_t k = 0; k < kNumSignalKinds; ++k)
        for (size_t j = k + 1; j < kNumSignalKinds; ++j) {
            CAudioData a, b;
            generateSignal(kSignalKinds[k].name, 0.2, 44100.0, -12.0, a);
            generateSignal(kSignalKinds[j].name, 0.2, 44100.0, -12.0, b);
            EXPECT_NE(a.channels, b.channels) << kSignalKinds[k].name << " " << kSignalKinds[j].name;
        }
    CAudioData data;
    EXPECT_FALSE(generateSignal("pinkish", 0.2, 44100.0, 0.0, data));
}
