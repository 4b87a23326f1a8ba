/*
 * Formats each line in full before taking the lock, which then covers just the write and the
 * flush.
 */
#include "host/LineLog.h"

#include <string>

void CLineLog::line(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    lineFromList(format, arguments);
    va_end(arguments);
}

void CLineLog::lineFromList(const char* format, va_list arguments)
{
    va_list again;
    // The first vsnprintf only measures the length but uses up its argument list, so the second
    // needs this copy.
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // A failed or empty format leaves a bare newline.
    if (length > 0)
        std::vsnprintf(&text[0], text.size() + 1, format, again);
    va_end(again);
    text += '\n';
    std::lock_guard<std::mutex> lock(mutex);
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

CLineLog& CLineLog::standardOutput()
{
    static CLineLog log(stdout);
    return log;
}

CLineLog& CLineLog::standardError()
{
    static CLineLog log(stderr);
    return log;
}
