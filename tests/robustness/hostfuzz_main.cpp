// mk_hostfuzz: runs the host-call fuzzer against a plug-in library and prints figures.
//   mk_hostfuzz [--plugin PATH] [--sequences N] [--first-seed S] [--jobs J]   many sequences, J worker processes
//   mk_hostfuzz [--plugin PATH] --seed N                                      replay one sequence with a trace
// Workers are forked so that a crash or a sanitizer report ends one worker, is counted with the
// seed that caused it, and the run goes on with the next seed.
#include "tests/robustness/ForkedWorkers.h"
#include "tests/robustness/HostCallFuzzer.h"
#include "tests/robustness/ScratchConfig.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef MK_PLUGIN_PATH
#define MK_PLUGIN_PATH "mossKeel.so"
#endif

namespace {

CScratchConfig scratchConfig;

// Also the length of the arrays in SharedState, so parse must refuse a larger job count.
constexpr int kMaxJobs = 64;
// Limits the list of seeds printed at the end; the crash and report counters go on past it.
constexpr int kMaxReportedSeeds = 20;

// Lives in memory shared by the parent and the forked workers, so the figures outlast a worker
// that dies. A worker writes its own slot, which is why no lock is needed.
struct SharedState {
    FuzzFigures figures[kMaxJobs];
    uint64_t currentSeed[kMaxJobs];
};

struct Options {
    std::string plugin = MK_PLUGIN_PATH;
    uint64_t sequences = 1000;
    uint64_t firstSeed = 1;
    int jobs = 1;
    bool replay = false;
    uint64_t replaySeed = 0;
};

// An option that lacks its value falls through to the usage message, since next is null for the
// last argument. Text that is not a number reads as 0.
bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--plugin" && next)
            options.plugin = argv[++i];
        else if (arg == "--sequences" && next)
            options.sequences = strtoull(argv[++i], nullptr, 10);
        else if (arg == "--first-seed" && next)
            options.firstSeed = strtoull(argv[++i], nullptr, 10);
        else if (arg == "--jobs" && next)
            options.jobs = atoi(argv[++i]);
        else if (arg == "--seed" && next) {
            // A separate flag marks replay mode, because 0 is a valid seed.
            options.replay = true;
            options.replaySeed = strtoull(argv[++i], nullptr, 10);
        } else {
            fprintf(stderr, "usage: %s [--plugin PATH] [--sequences N] [--first-seed S] [--jobs J] | --seed N\n",
                    argv[0]);
            return false;
        }
    }
    // The job count is the step of the seed loop and the bound of the slot index: 0 would never
    // advance, and more than kMaxJobs would write past the arrays.
    if (options.jobs < 1 || options.jobs > kMaxJobs) {
        fprintf(stderr, "--jobs must be 1 to %d\n", kMaxJobs);
        return false;
    }
    return true;
}

// Runs every seed of one stripe, stepping by the job count. With first seed 1, 10 sequences and 4
// jobs, end is 11: worker 1 runs 2, 6 and 10, worker 2 runs 3 and 7. After a broken sequence start
// is a later seed of the same stripe.
void runWorker(PluginEntryProc entry, const Options& options, SharedState* shared, int worker, uint64_t start)
{
    CHostCallFuzzer fuzzer(entry, false);
    const uint64_t end = options.firstSeed + options.sequences;
    for (uint64_t seed = start; seed < end; seed += (uint64_t)options.jobs) {
        // Stored before the sequence runs, so the parent can name the seed if the process dies
        // inside it.
        shared->currentSeed[worker] = seed;
        FuzzFigures figures;
        SequenceOutcome outcome = fuzzer.runSequence(seed, figures);
        // Figures are merged after the sequence returns. One that ends the process adds nothing
        // here, so the parent counts it instead.
        shared->figures[worker].add(figures);
        // An unsound outcome is printed and the loop goes on; only the death of the process ends a
        // worker early.
        if (!outcome.sound)
            fprintf(stderr, "FAULT seed %" PRIu64 ": %s\n", seed, outcome.firstFault.c_str());
    }
    // Marks the stripe as finished. If the process fails after this point, the parent reads end,
    // finds no seed beyond it and starts no new worker.
    shared->currentSeed[worker] = end;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
        return 2;
    // Loaded before any fork, so the workers inherit the mapped library and its entry pointer
    // stays valid in them.
    CPluginUnderTest library(options.plugin);
    if (!library.isLoaded()) {
        fprintf(stderr, "cannot load %s: %s\n", options.plugin.c_str(), library.getError().c_str());
        return 2;
    }

    // Replay runs in this process without a fork, so a crash reaches the shell or a debugger
    // directly.
    if (options.replay) {
        CHostCallFuzzer fuzzer(library.getEntry(), true);
        FuzzFigures figures;
        SequenceOutcome outcome = fuzzer.runSequence(options.replaySeed, figures);
        printf("seed %" PRIu64 ": %" PRIu64 " calls, %s\n", options.replaySeed, figures.calls,
               outcome.sound ? "sound" : outcome.firstFault.c_str());
        return outcome.sound ? 0 : 1;
    }

    // The mapping must exist before the fork and be MAP_SHARED; with a private one the parent
    // would see none of the workers' writes.
    auto* shared = static_cast<SharedState*>(
        mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (shared == MAP_FAILED) {
        perror("mmap");
        return 2;
    }
    new (shared) SharedState();

    uint64_t crashes = 0, sanitizerReports = 0;
    std::vector<uint64_t> brokenSeeds;
    // The first callback gives a worker its first seed, the second is the worker's run, and the
    // third turns an abnormal end into the seed to resume from, or nullopt when the stripe is used
    // up.
    runForkedWorkers(
        options.jobs, [&](int worker) { return options.firstSeed + (uint64_t)worker; },
        [&](int worker, uint64_t start) { runWorker(library.getEntry(), options, shared, worker, start); },
        [&](int worker, int status) -> std::optional<uint64_t> {
            const uint64_t seed = shared->currentSeed[worker];
            // Death by a signal counts as a crash. An exit with an error code counts as a
            // sanitizer report, since sanitizers by default print their report and exit.
            if (WIFSIGNALED(status))
                ++crashes;
            else
                ++sanitizerReports;
            if (brokenSeeds.size() < kMaxReportedSeeds)
                brokenSeeds.push_back(seed);
            fprintf(stderr, "WORKER ENDED seed %" PRIu64 " (%s %d); replay: %s --plugin %s --seed %" PRIu64 "\n", seed,
                    WIFSIGNALED(status) ? "signal" : "exit code",
                    WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status), argv[0], options.plugin.c_str(),
                    seed);
            // The sequence that ended the worker counts as run; go on with the next seed of its stripe.
            shared->figures[worker].sequences += 1;
            shared->figures[worker].failedSequences += 1;
            // With first seed 1, 10 sequences and 4 jobs, a worker that broke at 6 resumes at 10;
            // one that broke at 10 would need 14, which is past the end.
            if (seed + (uint64_t)options.jobs < options.firstSeed + options.sequences)
                return seed + (uint64_t)options.jobs;
            return std::nullopt;
        });

    FuzzFigures total;
    for (int w = 0; w < options.jobs; ++w)
        total.add(shared->figures[w]);
    printf("host-call fuzzer: %s, seeds %" PRIu64 "..%" PRIu64 ", %d worker(s)\n", options.plugin.c_str(),
           options.firstSeed, options.firstSeed + options.sequences - 1, options.jobs);
    printf("  sequences                               %" PRIu64 "\n", total.sequences);
    printf("  calls                                   %" PRIu64 "\n", total.calls);
    printf("  process calls                           %" PRIu64 " (%" PRIu64 " sample frames)\n", total.processCalls,
           total.samplesProcessed);
    printf("  crashes                                 %" PRIu64 "\n", crashes);
    printf("  sanitizer reports                       %" PRIu64 "\n", sanitizerReports);
    printf("  non-finite outputs                      %" PRIu64 "\n", total.nonFiniteOutputs);
    printf("  outputs above the sane bound            %" PRIu64 "\n", total.outOfBound);
    printf("  host buffer overruns                    %" PRIu64 "\n", total.bufferOverruns);
    printf("  answers outside the interface           %" PRIu64 "\n", total.badAnswers);
    printf("  failed sequences                        %" PRIu64 "\n", total.failedSequences);
    for (uint64_t seed : brokenSeeds)
        printf("  broken seed %" PRIu64 "\n", seed);
    // Exit code 0 means a sound run and 1 a broken one; 2 is kept for bad options, a library that
    // does not load or a failed mapping.
    const bool sound = crashes == 0 && sanitizerReports == 0 && total.faults() == 0 && total.failedSequences == 0;
    return sound ? 0 : 1;
}
