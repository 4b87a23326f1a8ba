// A virtual X server of the test's own (Xvfb -displayfd), so that editors open real X11
// windows without seeing other tests' input. DISPLAY names it while it runs. -noreset: without
// it the server resets whenever its last client leaves (a host that closed), and the next
// host's connection is refused if it comes meanwhile.
#pragma once

#include <csignal>
#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

class XvfbServer {
public:
    XvfbServer()
    {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ends[0]);
            const std::string fd = std::to_string(ends[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                     "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ends[1]);
        char number[32] = {};
        ssize_t got = 0;
        while (pid > 0 && got < static_cast<ssize_t>(sizeof number) - 1) {
            const ssize_t n = ::read(ends[0], number + got, sizeof number - 1 - got);
            if (n <= 0 || number[got + n - 1] == '\n') {
                got += n > 0 ? n : 0;
                break;
            }
            got += n;
        }
        ::close(ends[0]);
        if (got > 0) {
            display = ":" + std::string(number, static_cast<size_t>(got) - (number[got - 1] == '\n' ? 1 : 0));
            ::setenv("DISPLAY", display.c_str(), 1);
        }
    }
    ~XvfbServer()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return !display.empty(); }
    const std::string& name() const { return display; }

private:
    pid_t pid = -1;
    std::string display;
};
