// Runs the workers of a fuzzer as forked processes, so that a crash or a sanitizer report
// ends one worker only and is counted with the seed that caused it.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

// Forks `jobs` workers, worker w running work(w, firstStart(w)), and waits for all of them.
// A worker that ends otherwise than by exit status 0 goes to broken(w, status), which gives
// the start of a worker that takes over the rest of its stripe, or nothing.
template <typename FirstStart, typename Work, typename Broken>
void runForkedWorkers(int jobs, FirstStart firstStart, Work work, Broken broken)
{
    std::vector<pid_t> workers((size_t)jobs, -1);
    auto spawn = [&](int worker, uint64_t start) {
        pid_t pid = fork();
        if (pid == 0) {
            work(worker, start);
            fflush(nullptr);
            exit(0);  // exit, not _exit: LeakSanitizer checks at exit
        }
        workers[(size_t)worker] = pid;
    };
    fflush(nullptr);
    for (int w = 0; w < jobs; ++w)
        spawn(w, firstStart(w));
    int running = jobs;
    while (running > 0) {
        int status = 0;
        pid_t pid = wait(&status);
        if (pid < 0)
            break;
        int worker = -1;
        for (int w = 0; w < jobs; ++w)
            if (workers[(size_t)w] == pid)
                worker = w;
        if (worker < 0)
            continue;
        --running;
        workers[(size_t)worker] = -1;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            continue;
        const std::optional<uint64_t> next = broken(worker, status);
        if (next) {
            spawn(worker, *next);
            ++running;
        }
    }
}
