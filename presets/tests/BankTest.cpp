/*
 * Checks how an effect keeps its bank of 33 programs, its live parameter values and the host in
 * step. The fixture supplies a fresh effect holding the factory table; a test then drives it
 * through recalls, parameter changes or host calls and looks at the stored programs, the effect's
 * parameters and the recorded host messages. Program 0 acts as a working copy: a recall or an edit
 * lands there as well as in the selected program. The host messages sit in one shared list, so it
 * has to be cleared wherever counting should start anew.
 */
#include "presets/FactoryPresets.h"
#include "presets/tests/TestEffect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

class BankTest : public ::testing::Test {
protected:
    // The effect member is built before SetUp runs, so this also drops whatever its construction
    // sent to the host.
    void SetUp() override { hostCalls().clear(); }

    // Rebuilds factory program j in a fresh CProgram and compares values exactly, so even a tiny
    // rounding change counts. An empty list checks the whole bank, names included.
    void expectProgramsUnchangedExcept(std::initializer_list<int> changed)
    {
        for (int j = 0; j < kNumPrograms; ++j) {
            if (std::find(changed.begin(), changed.end(), j) != changed.end())
                continue;
            CProgram fresh;
            applyFactoryPreset(fresh, j);
            for (int p = 0; p < kProgramValueCount; ++p)
                EXPECT_EQ(effect.programs[j].getValue(p), fresh.getValue(p)) << j << " " << p;
            EXPECT_EQ(effect.programName(j), kFactoryPresets[j].name);
        }
    }

    TestEffect effect;
};

}  // namespace

TEST_F(BankTest, StartsWithTheFactoryTableAndProgramZeroApplied)
{
    EXPECT_EQ(effect.getSelectedProgram(), 0);
    EXPECT_FALSE(effect.recallInProgress);
    expectProgramsUnchangedExcept({});
    const float expected[kProgramValueCount] = {1.0f, 0, 0.5f, 0, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0};
    for (int p = 0; p < kProgramValueCount; ++p)
        EXPECT_EQ(effect.parameters[p], expected[p]) << p;
    char name[64] = "untouched";
    effect.getProgramName(name);
    EXPECT_STREQ(name, "Current");
    EXPECT_TRUE(effect.getProgramNameIndexed(0, 0, name));
    EXPECT_STREQ(name, "Current");
    // A rejected index must leave the buffer alone, so it first gets a text that a stray write
    // would destroy.
    std::strcpy(name, "untouched");
    EXPECT_FALSE(effect.getProgramNameIndexed(0, 1, name));
    EXPECT_FALSE(effect.getProgramNameIndexed(0, -1, name));
    EXPECT_STREQ(name, "untouched");
}

TEST_F(BankTest, ParameterChangesGoToTheSelectedProgramAndProgramZeroOnly)
{
    effect.recallProgram(5);
    effect.setParameter(2, 0.25f);
    EXPECT_EQ(effect.programs[5].getValue(2), 0.25f);
    EXPECT_EQ(effect.programs[0].getValue(2), 0.25f);
    expectProgramsUnchangedExcept({0, 5});

    // From the host, NaN reaches neither the bank nor the effect's values.
    effect.setParameter(6, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(effect.programs[5].getValue(6), 0.0f);
    EXPECT_EQ(effect.programs[0].getValue(6), 0.0f);
    EXPECT_EQ(effect.parameters[6], 0.0f);

    // Indices outside the twelve change no program.
    effect.CPresetSystemEffect::setParameter(12, 0.7f);
    // The qualified calls run the base class version directly, past any override in TestEffect.
    effect.CPresetSystemEffect::setParameter(-1, 0.7f);
    EXPECT_EQ(effect.programs[5].getValue(0), 1.0f);
}

TEST_F(BankTest, RecallSendsBeginTwoAutomatesAndEndPerParameterThenUpdateDisplay)
{
    effect.programs[5].setValue(7, 0.75f);  // a reserved slot travels like any other
    // Copied first, so the expectations below do not depend on what the recall writes into program
    // 5.
    CProgram before = effect.programs[5];
    effect.recallProgram(5);

    std::vector<HostCall> expected;
    for (int p = 0; p < kProgramValueCount; ++p) {
        const float v = before.getValue(p);
        // Four messages for each of the twelve parameters and one display update make 49. Begin
        // and end carry 0 as their value.
        expected.push_back({audioMasterBeginEdit, p, 0.0f});
        expected.push_back({audioMasterAutomate, p, v});
        expected.push_back({audioMasterAutomate, p, v});
        expected.push_back({audioMasterEndEdit, p, 0.0f});
    }
    expected.push_back({audioMasterUpdateDisplay, 0, 0.0f});
    EXPECT_EQ(hostCalls(), expected);

    EXPECT_EQ(effect.getSelectedProgram(), 5);
    EXPECT_FALSE(effect.recallInProgress);
    EXPECT_EQ(effect.programName(0), "CompressMed2");
    EXPECT_EQ(effect.programName(5), "CompressMed2");
    for (int p = 0; p < kProgramValueCount; ++p) {
        EXPECT_EQ(effect.programs[5].getValue(p), before.getValue(p)) << p;
        EXPECT_EQ(effect.programs[0].getValue(p), before.getValue(p)) << p;
        EXPECT_EQ(effect.parameters[p], before.getValue(p)) << p;
    }
    // A program index outside the bank recalls nothing.
    hostCalls().clear();
    effect.recallProgram(33);
    effect.recallProgram(-1);
    EXPECT_TRUE(hostCalls().empty());
    EXPECT_EQ(effect.getSelectedProgram(), 5);
}

TEST_F(BankTest, SecondAutomateCarriesThePassedValueFirstTheEffectsOwn)
{
    effect.automateParameter(4, 1.5f);
    // 1.5 is above the range: the effect's own value is clamped to 1.0 and goes out first, then
    // the passed 1.5 follows unclamped.
    const std::vector<HostCall> expected = {{audioMasterBeginEdit, 4, 0.0f},
                                            {audioMasterAutomate, 4, 1.0f},
                                            {audioMasterAutomate, 4, 1.5f},
                                            {audioMasterEndEdit, 4, 0.0f}};
    EXPECT_EQ(hostCalls(), expected);
}

TEST_F(BankTest, HostProgramOperationsReapplyProgramZeroAndRenameWithoutHostMessages)
{
    effect.recallProgram(12);
    effect.parameters[4] = 0.9f;  // as if the engine had been changed behind the bank's back
    hostCalls().clear();
    // The recall of 12 put its values into program 0 too, so this brings parameter 4 from 0.9 back
    // to 0.0. The selection used for edits stays at 12, although getProgram answers 0.
    effect.setProgram(0);
    EXPECT_EQ(effect.parameters[4], 0.0f) << "program 0 (now Hats Smasher) re-applied";
    EXPECT_EQ(effect.getSelectedProgram(), 12);
    EXPECT_EQ(effect.getProgram(), 0);

    RecordingView view;
    effect.setPresetSystemView(&view);
    char longName[] = "A host name of more than twenty-four";
    effect.setProgramName(longName);
    EXPECT_EQ(effect.programName(12), "A host name of more than");
    EXPECT_EQ(effect.programName(0), "A host name of more than");
    EXPECT_EQ(view.events, std::vector<std::string>{"update A host name of more than"});
    EXPECT_TRUE(hostCalls().empty());

    effect.editorProgramNameChanged("Typed");
    EXPECT_EQ(effect.programName(12), "Typed");
    EXPECT_EQ(effect.programName(0), "Typed");
    EXPECT_EQ(hostCalls(), (std::vector<HostCall>{{audioMasterUpdateDisplay, 0, 0.0f}}));
    EXPECT_EQ(view.events.size(), 1u) << "the editor showed the typed name itself";
    // The view is a local and dies before the effect, so it is detached while it still exists.
    effect.setPresetSystemView(nullptr);
}
