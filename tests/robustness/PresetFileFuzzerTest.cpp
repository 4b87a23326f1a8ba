// A bounded run of mutated preset and bank files through the real loaders
// (MK_FILEFUZZ_FILES sets the count; the long run uses mk_filefuzz).
#include "tests/robustness/PresetFileFuzzer.h"
#include "tests/robustness/FuzzRandom.h"
#include "tests/robustness/ScratchConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Built before main runs, hence before a test creates the first effect.
CScratchConfig scratchConfig;

uint64_t fileCount()
{
    // Unset or empty means 20000.
    const char* text = getenv("MK_FILEFUZZ_FILES");
    return text && *text ? strtoull(text, nullptr, 10) : 20000;
}

TEST(PresetFileFuzzer, ValidFilesAreAcceptedAndLeaveEverythingInRange)
{
    CPresetFileFuzzer fuzzer;
    FileFuzzFigures figures;
    for (const auto& bytes : fuzzer.validFiles()) {
        std::string fault;
        // A bank is told from a preset by its size alone.
        const bool bank = bytes.size() == 2381 || bytes.size() == 4325;
        EXPECT_TRUE(fuzzer.loadAndCheck(bytes, bank ? FileLoader::bank : FileLoader::preset, figures, fault)) << fault;
    }
    EXPECT_EQ(figures.rejected, 0u);
}

TEST(PresetFileFuzzer, MutatedFilesAreRejectedCleanlyOrLoadedWithinRange)
{
    CPresetFileFuzzer fuzzer;
    FileFuzzFigures figures;
    std::string faults;
    const uint64_t count = fileCount();
    for (uint64_t seed = 1; seed <= count; ++seed) {
        // A generator per file ties each reported fault to one seed. The bank still carries over
        // from earlier files, so replaying a seed alone may start from other contents.
        CFuzzRandom random(seed);
        const FileLoader loader = random.chance(0.5) ? FileLoader::bank : FileLoader::preset;
        if (random.chance(0.1))
            fuzzer.selectProgram((int)random.range(0, 32));
        std::string fault;
        // The load stands first in the condition so that it runs even when the fault text is full;
        // the limit only stops the text from growing.
        if (!fuzzer.loadAndCheck(fuzzer.mutatedFile(random), loader, figures, fault) && faults.size() < 4000)
            faults += "seed " + std::to_string(seed) + ": " + fault + "\n";
    }
    printf("%llu files: %llu accepted, %llu rejected\n", (unsigned long long)figures.files,
           (unsigned long long)figures.accepted, (unsigned long long)figures.rejected);
    EXPECT_EQ(figures.faults(), 0u) << faults;
    // Both outcomes must have been reached, or the mutations say nothing.
    EXPECT_GT(figures.accepted, count / 20);
    // With the default 20000 files, more than 1000 must end each way. The limits scale with the
    // count.
    EXPECT_GT(figures.rejected, count / 20);
}

}  // namespace
