/*
 * Checks the parameter table and the functions its rows point to, from host value to display text
 * and engine value. The first tests walk the rows and compare each one's fields with one another;
 * the later ones run tables of literal cases, many of them just beside a rounding edge. Display
 * and stepped conversions meet in stepIndex, so a change to its rounding shows up in several tests
 * at once. The last two cover the clamp for host values and the number formatter behind the
 * numeric displays.
 */
#include "params/Parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

TEST(ParameterTable, RowsAreDenseAndFitTheHostBuffers)
{
    for (int32_t i = 0; i < kNumParams; ++i) {
        const ParameterInfo& row = kParameterTable[i];
        // The index constants and parameterInfo subscript the table directly, so a row out of
        // place would answer for another parameter.
        EXPECT_EQ(row.index, i);
        EXPECT_LE(std::strlen(row.label), 8u);
        EXPECT_LE(std::strlen(row.name), 31u);
        EXPECT_GE(row.defaultValue, 0.0f);
        EXPECT_LE(row.defaultValue, 1.0f);
        // A reserved row has no conversion, so code that walks the table must test toEngine before
        // calling it.
        EXPECT_EQ(row.toEngine == nullptr, row.target == EngineInput::none) << i;
    }
    for (int32_t index : {kProcess, kRatio, kTime, kCompression, kOutput})
        EXPECT_NE(kParameterTable[index].target, EngineInput::none);
    EXPECT_EQ(parameterInfo(12), nullptr);
    EXPECT_EQ(parameterInfo(-1), nullptr);
}

// What a control, a preset or a generated plug-in description takes from a row must agree
// with itself: defaults on a step, one name per position, a display range for the numbers.
TEST(ParameterTable, StepsDefaultsAndDisplayRangesAgree)
{
    for (const ParameterInfo& row : kParameterTable) {
        if (row.target == EngineInput::none) {
            EXPECT_EQ(row.steps, 0) << row.index;
            EXPECT_EQ(row.defaultValue, 0.0f) << row.index;
            continue;
        }
        // Stops the test here, because stepValue below divides by steps.
        ASSERT_GT(row.steps, 0) << row.index;
        // Exact equality holds only for a default that is a step's own float: for Ratio, 0.5 gives
        // int(6 * 0.5 + 0.5) = 3, and 3 / 6 is 0.5 again.
        EXPECT_EQ(stepValue(row, stepIndex(row, row.defaultValue)), row.defaultValue) << row.index;
        EXPECT_EQ(stepIndex(row, 0.0f), 0) << row.index;
        EXPECT_EQ(stepIndex(row, 1.0f), row.steps) << row.index;
        EXPECT_EQ(row.stepNames == nullptr, row.displayMax > 0.0) << row.index;
        EXPECT_NE(row.displayUnit, nullptr) << row.index;
        for (int32_t k = 0; k <= row.steps; ++k) {
            char text[64];
            displayParameter(row, stepValue(row, k), text);
            // The numbers can be compared exactly because their steps are multiples of 0.25, which
            // two decimals and a double both hold: Compression's step 1 is 10 * 1 / 40 = 0.25.
            if (row.stepNames)
                EXPECT_STREQ(text, row.stepNames[k]) << row.index << " step " << k;
            else
                EXPECT_EQ(std::stod(text), row.displayMax * k / row.steps) << row.index << " step " << k;
        }
    }
}

TEST(ParameterTable, DisplayTexts)
{
    struct Case {
        int32_t index;
        float value;
        const char* text;
    };
    // Values between steps show the nearest one: Compression at 0.31 gives int(40 * 0.31 + 0.5) =
    // 12, and 12 / 4 steps per unit reads 3.00.
    const Case cases[] = {
        {kProcess, 0.0f, "Off"},
        {kProcess, 0.2499f, "Off"},
        {kProcess, 0.25f, "Clear"},
        {kProcess, 0.7499f, "Clear"},
        {kProcess, 0.75f, "Valve"},
        {kProcess, 1.0f, "Valve"},
        {kRatio, 0.0f, "1.2:1"},
        {kRatio, 0.0833f, "1.2:1"},
        {kRatio, 0.0834f, "1.5:1"},
        {kRatio, 0.25f, "2:1"},
        {kRatio, static_cast<float>(5.0 / 12.0), "2:1"},  // the float nearest 5/12 lies below it
        {kRatio, 0.5f, "3:1"},
        {kRatio, 0.6f, "4:1"},
        {kRatio, 0.8f, "6:1"},
        {kRatio, 1.0f, "10:1"},
        {kTime, 0.0f, "0.00"},
        {kTime, 0.5f, "5.00"},
        {kTime, 0.53f, "5.50"},
        {kTime, 1.0f, "10.00"},
        {kTime, 0.175f, "1.50"},  // 20v + 0.5 in double; in float it would step up
        {kCompression, 0.0f, "0.00"},
        {kCompression, 0.1f, "1.00"},
        {kCompression, 0.5f, "5.00"},
        {kCompression, 0.31f, "3.00"},
        {kCompression, 1.0f, "10.00"},
        {kOutput, 0.0f, "0.00"},
        {kOutput, 0.5f, "15.00"},
        {kOutput, 1.0f, "30.00"},
        {kOutput, 0.175f, "5.00"},
        {kQuality, 0.0f, "Normal"},
        {kQuality, 0.49f, "Normal"},
        {kQuality, 0.5f, "High"},
        {kQuality, 1.0f, "High"},
        {3, 0.7f, " "},
        {7, 0.3f, " "},
        {11, 1.0f, " "},
    };
    for (const Case& c : cases) {
        char text[64];
        // With no zero byte left in the buffer, a formatter that forgot its terminator would fail
        // the comparison.
        std::memset(text, 'x', sizeof text);
        displayParameter(kParameterTable[c.index], c.value, text);
        EXPECT_STREQ(text, c.text) << "index " << c.index << " value " << c.value;
    }
}

TEST(ParameterTable, EngineValues)
{
    struct Case {
        double (*convert)(float);
        float value;
        double expected, tolerance;
    };
    // Drive at 0.1: 0.1^0.7071 * 40 + 0.5 is about 8.35, so k = 8 and 1024^(8/40) * 0.125 = 4 *
    // 0.125 = 0.5.
    const Case cases[] = {
        {releaseScaleFromValue, 0.0f, 0.005, 1e-15},
        {releaseScaleFromValue, 0.5f, 0.05, 1e-15},
        {releaseScaleFromValue, 0.53f, 0.005 * std::pow(100.0, static_cast<double>(0.53f)), 1e-15},
        {releaseScaleFromValue, 1.0f, 0.5, 1e-15},
        {driveTargetFromValue, 0.0f, 0.125, 0.0},
        {driveTargetFromValue, 0.1f, 0.5, 0.0},
        {driveTargetFromValue, 0.5f, 9.5137, 1e-4},
        {driveTargetFromValue, 1.0f, 128.0, 0.0},
        {outputGainTargetFromValue, 0.0f, 1.0, 0.0},
        {outputGainTargetFromValue, 0.175f, std::pow(10.0, 10.0 / 40.0), 1e-14},
        {outputGainTargetFromValue, 1.0f, 31.622776601683793, 1e-14},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.convert(c.value), c.expected, c.tolerance) << c.value;
    // Release is not stepped: 0.53 displays as 5.50, yet the engine gets 0.0574 and not the 0.0629
    // of the step at 0.55.
    EXPECT_NEAR(releaseScaleFromValue(0.53f), 0.0574, 1e-4);

    struct Stepped {
        int32_t (*convert)(float);
        float value;
        int32_t expected;
    };
    const Stepped stepped[] = {
        {processModeFromValue, 0.2499f, 0},
        {processModeFromValue, 0.25f, 1},
        {processModeFromValue, 0.75f, 2},
        {curveIndexFromValue, static_cast<float>(1.0 / 12.0) + 1e-7f, 1},
        {curveIndexFromValue, static_cast<float>(5.0 / 12.0), 2},
        {curveIndexFromValue, 1.0f, 6},
    };
    for (const Stepped& c : stepped)
        EXPECT_EQ(c.convert(c.value), c.expected) << c.value;
}

TEST(ParameterTable, ClampingTreatsNaNAsZero)
{
    struct Case {
        float in, out;
    };
    for (const Case& c : {Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.3f, 0.3f}, Case{INFINITY, 1.0f},
                          Case{-INFINITY, 0.0f}, Case{NAN, 0.0f}, Case{-0.0f, 0.0f}, Case{0.0f, 0.0f}}) {
        // This comparison takes -0 and +0 as equal, hence the separate sign check.
        EXPECT_EQ(clampParameterValue(c.in), c.out) << c.in;
        // A stored -0 would go back to the host, into files and slots with its sign.
        EXPECT_FALSE(std::signbit(clampParameterValue(c.in))) << c.in;
    }
}

TEST(FormatTwoDecimals, Texts)
{
    struct Case {
        float value;
        const char* text;
    };
    // Sign, integer digits and point use up the seven characters first: 12345.678 has room for one
    // decimal, 999999 for none. 1.005f lies just below 1.005, and the 0.49999 threshold still
    // rounds it up.
    const Case cases[] = {
        {0.0f, "0.00"},     {2.5f, "2.50"},          {7.75f, "7.75"},        {10.0f, "10.00"},
        {30.0f, "30.00"},   {0.29f, "0.29"},         {1.005f, "1.01"},       {-2.5f, "-2.50"},
        {-0.004f, "-0.00"}, {12345.678f, "12345.6"}, {999999.0f, "999999."}, {-99999.0f, "-99999."},
    };
    for (const Case& c : cases) {
        char text[16] = "untouched";
        formatTwoDecimals(c.value, text);
        EXPECT_STREQ(text, c.text) << c.value;
        EXPECT_LE(std::strlen(text), 7u) << "the host's text holds 8 bytes with the terminator";
    }
    // 1e6 and -1e5 are the first whole numbers refused on either side, since the minus sign costs
    // one digit; NaN fails the same limit test.
    for (float tooLarge : {1e9f, -1e8f, 1e6f, -1e5f, NAN}) {
        char text[16] = "untouched";
        formatTwoDecimals(tooLarge, text);
        EXPECT_STREQ(text, "untouched") << tooLarge;
    }
}
