/*
 * Checks the conversions between parameter values and what the controls show, and the mailbox that
 * hands changed parameter indices from one thread to another. The conversions are plain functions
 * tested with worked values: knobs snap to film strip frames, the process switch runs opposite to
 * its parameter, and the meter shows one minus the gain. The mailbox carries indices and no
 * values, so a reader fetches the current value itself. That works only if the writer stores a
 * value before posting its index, which the threaded test exercises.
 */
#include "editor/ControlMapping.h"
#include "editor/CParameterMailbox.h"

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
    // A value is scaled by frames - 1, rounded half up and divided back. With 21 frames 0.375 * 20
    // = 7.5, plus 0.5 is 8, giving 8/20; with 7 frames 0.08 * 6 = 0.48, plus 0.5 is 0.98, giving
    // 0.
    const Case cases[] = {
        {21, 0.37f, 7.0f / 20.0f},  // Time: 7.4 + 0.5 -> frame 7
        {21, 0.375f, 8.0f / 20.0f},  // a half goes up
        {41, 0.5f, 0.5f},           {61, 1.0f, 1.0f}, {61, 0.0f, 0.0f}, {7, 1.0f / 12.0f, 1.0f / 6.0f},
        {7, 0.08f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(quantiseToFrames(c.value, c.frames), c.expected) << c.frames << " frames, " << c.value;
}

// Seven frames leave six steps: 0.25 * 6 = 1.5 rounds up to 2 and gives 2/6. The last check is
// exact, so the result must equal a whole number divided by 6 in float.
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

// A post marks a slot and queues nothing, so two posts of 5 are handed over once and 0 comes
// before 5 although it was posted later. A take clears the marks, and its result tells whether
// anything had been posted.
TEST(ParameterMailbox, HandsOverEachMarkedIndexOnceInIndexOrder)
{
    CParameterMailbox mailbox;
    mailbox.post(5);
    mailbox.post(5);
    mailbox.post(0);
    std::vector<int> seen;
    EXPECT_TRUE(mailbox.take([&](int i) { seen.push_back(i); }));
    EXPECT_EQ(seen, (std::vector<int>{0, 5}));
    seen.clear();
    EXPECT_FALSE(mailbox.take([&](int i) { seen.push_back(i); }));
    mailbox.post(12);  // no slot: only a redraw
    mailbox.post(-1);
    EXPECT_TRUE(mailbox.take([&](int i) { seen.push_back(i); }));
    EXPECT_TRUE(seen.empty());
}

TEST(ParameterMailbox, AWriterThreadsLastChangeIsAlwaysTaken)
{
    CParameterMailbox mailbox;
    std::atomic<int> written[CParameterMailbox::kSlots] = {};
    std::atomic<bool> done{false};
    // Plain ints are enough: show runs only on this thread, inside take.
    int shown[CParameterMailbox::kSlots] = {};
    auto show = [&](int i) { shown[i] = written[i].load(); };
    std::thread writer([&] {
        for (int n = 1; n <= 100000; ++n) {
            // The value goes in before its index is posted. The other way round, a take between
            // the two could clear the mark and read the old value, and the last change would be
            // lost.
            written[n % CParameterMailbox::kSlots].store(n);
            mailbox.post(n % CParameterMailbox::kSlots);
        }
        done.store(true);
    });
    while (!done.load())
        mailbox.take(show);
    writer.join();
    // Picks up what was posted after the loop's last take; the join guarantees that no further
    // post can follow.
    mailbox.take(show);
    for (int i = 0; i < CParameterMailbox::kSlots; ++i)
        EXPECT_EQ(shown[i], written[i].load()) << i;
}
