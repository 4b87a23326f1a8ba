/*
 * Checks how a program stores names and values, and that the factory table stays within the same
 * limits. Each test works on CProgram objects it creates itself, so nothing passes between tests
 * and they can run in any order. Values go in through the setters or applyFactoryPreset and come
 * back through getValue and getName, so a rule broken on either side shows as a mismatch.
 */
#include "presets/CProgram.h"
#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

std::string nameOf(CProgram& program)
{
    char name[kProgramNameLength + 1];
    program.getName(name);
    return name;
}

}  // namespace

TEST(ProgramTest, NewProgramIsInitWithItsDefaults)
{
    CProgram program;
    EXPECT_EQ(nameOf(program), "init");
    const float expected[kProgramValueCount] = {1.0f, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0};
    for (int p = 0; p < kProgramValueCount; ++p)
        EXPECT_EQ(program.getValue(p), expected[p]) << p;
}

TEST(ProgramTest, SetValueClampsAndTurnsNanIntoZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float in;
        float stored;
    } cases[] = {{0.25f, 0.25f}, {1.5f, 1.0f}, {-0.2f, 0.0f}, {inf, 1.0f},
                 {-inf, 0.0f},   {nan, 0.0f},  {-nan, 0.0f},  {std::numeric_limits<float>::signaling_NaN(), 0.0f},
                 {-0.0f, 0.0f}};
    for (const Case& c : cases) {
        CProgram program;
        program.setValue(3, c.in);
        EXPECT_EQ(program.getValue(3), c.stored) << c.in;
        // EXPECT_EQ treats -0.0f and 0.0f as equal, so the sign bit needs its own check; without
        // it the -0.0f case would pass even if stored unchanged.
        EXPECT_FALSE(std::signbit(program.getValue(3)) && program.getValue(3) == 0.0f) << "no -0 from " << c.in;
    }
}

TEST(ProgramTest, IndicesOutsideTheTwelveAreIgnored)
{
    CProgram program;
    // 12 is the first index past the end. The -1 expected back lies outside the 0 to 1 range of
    // stored values, so it cannot be mistaken for one.
    for (int index : {-1, 12, 1000, std::numeric_limits<int>::min()}) {
        program.setValue(index, 0.5f);
        EXPECT_EQ(program.getValue(index), -1.0f) << index;
    }
    EXPECT_EQ(program.getValue(1), 0.0f);
}

TEST(ProgramTest, NamesKeepAtMostTwentyFourCharacters)
{
    CProgram program;
    program.setName("abcdefghijklmnopqrstuvwxyz1234");  // 30
    char buffer[40];
    std::memset(buffer, 'x', sizeof buffer);
    program.getName(buffer);
    EXPECT_EQ(std::string(buffer), "abcdefghijklmnopqrstuvwx");
    EXPECT_EQ(buffer[24], 0);
    EXPECT_EQ(buffer[25], 'x') << "getName writes at most 25 bytes";

    // An unterminated 24-byte field is read no further than its end.
    const char field[24] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L',
                            'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X'};
    program.setName(field);
    EXPECT_EQ(nameOf(program), std::string(field, 24));
    program.setName("");
    EXPECT_EQ(nameOf(program), "");
}

TEST(FactoryPresetsTest, TableHoldsValidProgramsAndTheRatioSteps)
{
    for (int row = 0; row < kNumPrograms; ++row) {
        const FactoryPreset& preset = kFactoryPresets[row];
        // Rows left out of the table's initializer would be zero-filled and so have a null name.
        // The fatal assertion ends the test before strlen reads through it.
        ASSERT_NE(preset.name, nullptr) << "the table has a row for every program, not " << row;
        EXPECT_LE(std::strlen(preset.name), size_t(kProgramNameLength)) << row;
        EXPECT_STRNE(preset.name, "init") << row;
        for (float v : preset.values) {
            EXPECT_GE(v, 0.0f) << row;
            EXPECT_LE(v, 1.0f) << row;
        }
        CProgram program;
        applyFactoryPreset(program, row);
        EXPECT_EQ(nameOf(program), preset.name);
        for (const ParameterInfo& parameter : kParameterTable) {
            // Exact equality is right here: values already within 0 to 1 pass the clamp unchanged.
            EXPECT_EQ(program.getValue(parameter.index), preset.values[parameter.index]) << row;
            if (parameter.target == EngineInput::none) {
                EXPECT_EQ(program.getValue(parameter.index), 0.0f) << row << " " << parameter.index;
            }
        }
    }
    // Each ratio position is the float nearest k/6: 6f is exact in double, so compare it
    // with the neighbouring floats.
    for (int k = 0; k <= 6; ++k) {
        // The nextafter targets 2 and -1 lie outside 0 to 1, so a neighbour exists on both sides
        // even for k = 0 and k = 6.
        const float f = ratioStep(k);
        const double error = std::fabs(6.0 * f - k);
        EXPECT_LE(error, std::fabs(6.0 * std::nextafter(f, 2.0f) - k)) << k;
        EXPECT_LE(error, std::fabs(6.0 * std::nextafter(f, -1.0f) - k)) << k;
    }
    EXPECT_STREQ(kFactoryPresets[0].name, "Current");
    EXPECT_STREQ(kFactoryPresets[32].name, "Bus Comp 3");
}
