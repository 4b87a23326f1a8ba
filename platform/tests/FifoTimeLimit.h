// Runs a call that a FIFO could block for ever, with a time limit. When the call has not
// ended in time, the FIFO is opened and closed for writing until it does: a blocked open
// then returns and a blocked read sees the end of the file, so the test fails instead of
// hanging.
#pragma once

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

// True when call() ended within the limit.
template <typename Call> bool endsWithin(std::chrono::milliseconds limit, const std::string& fifo, Call call)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        call();
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool inTime = done;
    while (!done) {
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            close(writer);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    worker.join();
    return inTime;
}
