// mk_filefuzz: mutated preset and bank files through the real loaders, with figures.
//   mk_filefuzz [--files N] [--seed S] [--jobs J]   N files from seeds S.., J worker processes
//   mk_filefuzz --write-seeds DIR                   the valid files the mutations start from (a corpus)
//   mk_filefuzz --dump N FILE                       writes the mutated file of seed N, to inspect or replay
// Each file goes to the bank loader or the preset loader. Workers are forked, so a crash or a
// sanitizer report is counted with the seed of the file that caused it.
#include "tests/robustness/ForkedWorkers.h"
#include "tests/robustness/FuzzRandom.h"
#include "tests/robustness/PresetFileFuzzer.h"
#include "tests/robustness/ScratchConfig.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

CScratchConfig scratchConfig;

constexpr int kMaxJobs = 64;

struct SharedState {
    FileFuzzFigures figures[kMaxJobs];
    uint64_t currentSeed[kMaxJobs];
};

// The file of one seed and the loader it goes to; the same for every run.
std::vector<uint8_t> fileOfSeed(const CPresetFileFuzzer& fuzzer, uint64_t seed, FileLoader& loader, int& select)
{
    CFuzzRandom random(seed);
    loader = random.chance(0.5) ? FileLoader::bank : FileLoader::preset;
    select = random.chance(0.1) ? (int)random.range(0, 32) : -1;
    return fuzzer.mutatedFile(random);
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}

void runWorker(uint64_t first, uint64_t end, int jobs, int worker, SharedState* shared)
{
    CPresetFileFuzzer fuzzer;
    for (uint64_t seed = first + (uint64_t)worker; seed < end; seed += (uint64_t)jobs) {
        shared->currentSeed[worker] = seed;
        FileLoader loader;
        int select;
        std::vector<uint8_t> bytes = fileOfSeed(fuzzer, seed, loader, select);
        if (select >= 0)
            fuzzer.selectProgram(select);
        std::string fault;
        if (!fuzzer.loadAndCheck(bytes, loader, shared->figures[worker], fault))
            fprintf(stderr, "FAULT seed %" PRIu64 " (%s loader, %zu bytes): %s\n", seed,
                    loader == FileLoader::bank ? "bank" : "preset", bytes.size(), fault.c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    uint64_t files = 100000, first = 1;
    int jobs = 1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--files" && i + 1 < argc)
            files = strtoull(argv[++i], nullptr, 10);
        else if (arg == "--seed" && i + 1 < argc)
            first = strtoull(argv[++i], nullptr, 10);
        else if (arg == "--jobs" && i + 1 < argc)
            jobs = atoi(argv[++i]);
        else if (arg == "--write-seeds" && i + 1 < argc) {
            CPresetFileFuzzer fuzzer;
            int n = 0;
            for (const auto& bytes : fuzzer.validFiles())
                if (!writeBytes(std::string(argv[i + 1]) + "/valid-" + std::to_string(n++), bytes))
                    return 2;
            return 0;
        } else if (arg == "--dump" && i + 2 < argc) {
            CPresetFileFuzzer fuzzer;
            FileLoader loader;
            int select;
            std::vector<uint8_t> bytes = fileOfSeed(fuzzer, strtoull(argv[i + 1], nullptr, 10), loader, select);
            printf("%s loader, %zu bytes\n", loader == FileLoader::bank ? "bank" : "preset", bytes.size());
            return writeBytes(argv[i + 2], bytes) ? 0 : 2;
        } else {
            fprintf(stderr, "usage: %s [--files N] [--seed S] [--jobs J] | --write-seeds DIR | --dump N FILE\n",
                    argv[0]);
            return 2;
        }
    }
    if (jobs < 1 || jobs > kMaxJobs)
        return 2;

    auto* shared = static_cast<SharedState*>(
        mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (shared == MAP_FAILED)
        return 2;
    new (shared) SharedState();

    const uint64_t end = first + files;
    uint64_t crashes = 0, sanitizerReports = 0;
    runForkedWorkers(
        jobs, [&](int) { return first; },
        [&](int worker, uint64_t start) { runWorker(start, end, jobs, worker, shared); },
        [&](int worker, int status) -> std::optional<uint64_t> {
            const uint64_t seed = shared->currentSeed[worker];
            ++(WIFSIGNALED(status) ? crashes : sanitizerReports);
            fprintf(stderr, "WORKER ENDED at seed %" PRIu64 "; inspect with: %s --dump %" PRIu64 " FILE\n", seed,
                    argv[0], seed);
            shared->figures[worker].files += 1;
            // Go on with the rest of the stripe (seeds of this worker after the broken one).
            const uint64_t next = seed + (uint64_t)jobs;
            if (next < end)
                return next - (uint64_t)worker;
            return std::nullopt;
        });

    FileFuzzFigures total;
    for (int w = 0; w < jobs; ++w)
        total.add(shared->figures[w]);
    printf("preset/bank file fuzzer: seeds %" PRIu64 "..%" PRIu64 ", %d worker(s)\n", first, end - 1, jobs);
    printf("  files                                   %" PRIu64 " (%" PRIu64 " to the bank loader, %" PRIu64
           " to the preset loader)\n",
           total.files, total.bankLoads, total.presetLoads);
    printf("  accepted                                %" PRIu64 "\n", total.accepted);
    printf("  rejected                                %" PRIu64 "\n", total.rejected);
    printf("  crashes                                 %" PRIu64 "\n", crashes);
    printf("  sanitizer reports                       %" PRIu64 "\n", sanitizerReports);
    printf("  bank changed by a rejected file         %" PRIu64 "\n", total.changedOnRejection);
    printf("  accepted file with a value or name out of range %" PRIu64 "\n", total.badAcceptance);
    printf("  non-finite audio after a load           %" PRIu64 "\n", total.nonFiniteAudio);
    return crashes == 0 && sanitizerReports == 0 && total.faults() == 0 ? 0 : 1;
}
