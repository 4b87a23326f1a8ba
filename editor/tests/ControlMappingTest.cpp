#include "editor/CParameterMailbox.h"
#include "editor/ControlMapping.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace controlMapping;

TEST(ControlMapping, KnobValuesSnapToTheFilmStripFrames)
{
    struct Case {
        int frames;
        float value;
        float expected;
    };
    const Case cases[] = {
        {21, 0.37f, 7.0f / 20.0f},   // Time: 7.4 + 0.5 -> frame 7
        {21, 0.375f, 8.0f / 20.0f},  // a half goes up
        {41, 0.5f, 0.5f},
        {61, 1.0f, 1.0f},
        {61, 0.0f, 0.0f},
        {7, 1.0f / 12.0f, 1.0f / 6.0f},
        {7, 0.08f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(quantiseToFrames(c.value, c.frames), c.expected) << c.frames << " frames, " << c.value;
}

TEST(ControlMapping, RatioKnobOnlyEverGivesSixths)
{
    for (int step = 0; step <= 1000; ++step) {
        const float v = quantiseToFrames(step / 1000.0f, 7);
        const float k = v * 6.0f;
        EXPECT_FLOAT_EQ(k, static_cast<float>(static_cast<int>(k + 0.5f))) << step;
        EXPECT_EQ(v, static_cast<float>(static_cast<int>(k + 0.5f)) / 6.0f);
    }
}

TEST(ControlMapping, ProcessSwitchRunsFromValveOnTheLeftToOffOnTheRight)
{
    EXPECT_EQ(processSwitchFromParameter(1.0f), 0.0f);  // Valve, leftmost
    EXPECT_EQ(processSwitchFromParameter(0.5f), 0.5f);  // Clear, middle
    EXPECT_EQ(processSwitchFromParameter(0.0f), 1.0f);  // Off, rightmost
    EXPECT_EQ(processParameterFromSwitch(0.0f), 1.0f);  // the switch's default means Valve
}

TEST(ControlMapping, MeterReadsGainReductionHeldToItsScale)
{
    EXPECT_EQ(meterReading(1.0), 0.0f);
    EXPECT_FLOAT_EQ(meterReading(0.5), 0.5f);
    EXPECT_FLOAT_EQ(meterReading(0.1), 0.9f);
    EXPECT_EQ(meterReading(1.3), 0.0f);
    EXPECT_EQ(meterReading(-0.2), 1.0f);
    EXPECT_EQ(meterReading(std::numeric_limits<double>::quiet_NaN()), 0.0f);
}

TEST(ParameterMailbox, HandsOverTheLastValueOfEachMarkedIndexOnce)
{
    CParameterMailbox mailbox;
    mailbox.post(5, 0.25f);
    mailbox.post(5, 0.75f);
    mailbox.post(0, 1.0f);
    std::vector<std::pair<int, float>> seen;
    EXPECT_TRUE(mailbox.take([&](int i, float v) { seen.push_back({i, v}); }));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(0, 1.0f));
    EXPECT_EQ(seen[1], std::make_pair(5, 0.75f));
    seen.clear();
    EXPECT_FALSE(mailbox.take([&](int i, float v) { seen.push_back({i, v}); }));
    EXPECT_TRUE(seen.empty());
    mailbox.post(12, 0.5f);  // no slot: only a redraw
    EXPECT_TRUE(mailbox.take([&](int i, float v) { seen.push_back({i, v}); }));
    EXPECT_TRUE(seen.empty());
}

TEST(ParameterMailbox, AWriterThreadNeverLosesItsLastValue)
{
    CParameterMailbox mailbox;
    std::atomic<bool> done{false};
    float shown[CParameterMailbox::kSlots] = {};
    std::thread writer([&] {
        for (int n = 1; n <= 100000; ++n)
            mailbox.post(n % CParameterMailbox::kSlots, n / 100000.0f);
        done.store(true);
    });
    while (!done.load())
        mailbox.take([&](int i, float v) { shown[i] = v; });
    writer.join();
    mailbox.take([&](int i, float v) { shown[i] = v; });
    for (int i = 0; i < CParameterMailbox::kSlots; ++i) {
        int last = 100000 - ((100000 - i) % CParameterMailbox::kSlots);
        EXPECT_EQ(shown[i], last / 100000.0f) << i;
    }
}
