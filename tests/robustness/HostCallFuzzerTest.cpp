// Random host-call sequences against the built plug-in library, loaded like a host loads it.
// The run is split into slices so that CTest runs them in parallel; MK_HOSTFUZZ_SEQUENCES sets
// the total (the long run uses mk_hostfuzz instead).
#include "tests/robustness/HostCallFuzzer.h"
#include "tests/robustness/ScratchConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

CScratchConfig scratchConfig;

constexpr int kSlices = 8;
constexpr uint64_t kDefaultSequences = 2000;

uint64_t totalSequences()
{
    const char* text = getenv("MK_HOSTFUZZ_SEQUENCES");
    return text && *text ? strtoull(text, nullptr, 10) : kDefaultSequences;
}

class HostCallFuzzerSlice : public ::testing::TestWithParam<int> { };

TEST_P(HostCallFuzzerSlice, RandomSequencesLeaveThePlugInSound)
{
    CPluginUnderTest library(MK_PLUGIN_PATH);
    ASSERT_TRUE(library.isLoaded()) << library.getError();
    CHostCallFuzzer fuzzer(library.getEntry(), false);
    FuzzFigures figures;
    std::string faults;
    const uint64_t count = totalSequences();
    for (uint64_t seed = 1 + (uint64_t)GetParam(); seed <= count; seed += kSlices) {
        SequenceOutcome outcome = fuzzer.runSequence(seed, figures);
        if (!outcome.sound && faults.size() < 4000)
            faults += "seed " + std::to_string(seed) + ": " + outcome.firstFault + "\n";
    }
    printf("slice %d: %llu sequences, %llu calls, %llu process calls, %llu faults\n", GetParam(),
           (unsigned long long)figures.sequences, (unsigned long long)figures.calls,
           (unsigned long long)figures.processCalls, (unsigned long long)figures.faults());
    EXPECT_EQ(figures.failedSequences, 0u) << "replay one with: mk_hostfuzz --seed N\n" << faults;
}

INSTANTIATE_TEST_SUITE_P(Slices, HostCallFuzzerSlice, ::testing::Range(0, kSlices));

TEST(HostCallFuzzer, OneSeedReplaysTheSameSequence)
{
    CPluginUnderTest library(MK_PLUGIN_PATH);
    ASSERT_TRUE(library.isLoaded()) << library.getError();
    CHostCallFuzzer fuzzer(library.getEntry(), false);
    FuzzFigures first, second;
    fuzzer.runSequence(12345, first);
    fuzzer.runSequence(12345, second);
    EXPECT_EQ(first.calls, second.calls);
    EXPECT_EQ(first.processCalls, second.processCalls);
    EXPECT_EQ(first.samplesProcessed, second.samplesProcessed);
}

// Hosts unload a plug-in library after scanning it and load it again later: nothing it left
// behind (static objects, exit handlers) may outlive the unload.
TEST(HostCallFuzzer, LibraryLoadsAndUnloadsRepeatedly)
{
    for (uint64_t cycle = 0; cycle < 20; ++cycle) {
        CPluginUnderTest library(MK_PLUGIN_PATH);
        ASSERT_TRUE(library.isLoaded()) << library.getError();
        CHostCallFuzzer fuzzer(library.getEntry(), false);
        FuzzFigures figures;
        EXPECT_TRUE(fuzzer.runSequence(1000 + cycle, figures).sound) << "seed " << 1000 + cycle;
    }
}

// The fuzzer itself: a plug-in with known faults must be caught on each of them.
TEST(HostCallFuzzer, ReportsEveryKindOfFaultOfAFlawedPlugIn)
{
    CPluginUnderTest library(MK_FLAWED_PLUGIN_PATH);
    ASSERT_TRUE(library.isLoaded()) << library.getError();
    CHostCallFuzzer fuzzer(library.getEntry(), false);
    FuzzFigures figures;
    for (uint64_t seed = 1; seed <= 300; ++seed)
        fuzzer.runSequence(seed, figures);
    EXPECT_GT(figures.bufferOverruns, 0u);
    EXPECT_GT(figures.badAnswers, 0u);
    EXPECT_GT(figures.nonFiniteOutputs, 0u);
    EXPECT_GT(figures.outOfBound, 0u);
    EXPECT_GT(figures.failedSequences, 0u);
}

}  // namespace
