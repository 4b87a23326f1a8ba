// Where the host's report lines go. Each line is formatted first and then written with
// one call and flushed under the log's lock, so lines from several threads never tear or
// interleave, and a log file holds every line in order (also where the C runtime has no
// line buffering, as on Windows).
#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>

class CLineLog {
public:
    // The log does not own the stream.
    explicit CLineLog(FILE* stream) : stream(stream) { }
    CLineLog(const CLineLog&) = delete;
    CLineLog& operator=(const CLineLog&) = delete;

    // One line; the newline is added.
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void lineFromList(const char* format, va_list arguments);

    // The logs of standard output and standard error.
    static CLineLog& standardOutput();
    static CLineLog& standardError();

private:
    FILE* stream;
    std::mutex mutex;
};
