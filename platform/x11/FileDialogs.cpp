// File dialogs and message boxes of the Linux plug-in. A file dialog is zenity's or
// kdialog's where one is installed (run without a shell, its answer read from a pipe),
// otherwise the file chooser the GUI toolkit draws; message boxes are the toolkit's own.
#include "platform/FileDialogs.h"
#include "platform/posix/FileAccess.h"
#include "platform/x11/XConnection.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// posix_spawn takes the environment as an argument instead of inheriting it implicitly. Passing
// this one on unchanged lets the chooser open on the same display and with the same user settings
// as the host process.
extern char** environ;

namespace platform {

namespace {

// The full path of an executable found on PATH, or empty.
std::string findProgram(const char* name)
{
    const char* path = std::getenv("PATH");
    // With PATH unset the two usual system folders are searched, so a chooser can still be found
    // in a host started with a bare environment.
    std::string all = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= all.size()) {
        const size_t end = all.find(':', start);
        std::string folder = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty element, as in "/usr/bin::/bin" or after a trailing colon, is skipped, so the
        // current directory is not searched.
        if (!folder.empty()) {
            const std::string candidate = folder + "/" + name;
            struct stat info;
            // The regular-file test is needed because a directory also passes access() with X_OK.
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return std::string();
}

// Runs the program and collects its standard output; keeps the plug-in's windows shown
// meanwhile. The exit status, or -1 when it could not run.
int runAndRead(const std::vector<std::string>& arguments, std::string& output)
{
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the chooser, which gets only the copy that adddup2
    // places on its standard output. This process closes its own write end after the spawn; while
    // any write end stays open here, the read loop below could not see end of file.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    // The pointers refer to the strings in `arguments`, which must stay unchanged until the spawn
    // has returned. The cast only satisfies the argv type.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    // argv[0] is the full path from findProgram, so no search is made. Each argument reaches the
    // program as it is, and spaces or quotes in a title or folder name need no escaping.
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return -1;
    }
    x11::Connection* connection = x11::Connection::current();
    // While this object lives, X11Window::handleEvent drops button and key presses, so the editor
    // cannot act behind the chooser even though its events are still dispatched.
    x11::ModalScope modal;
    char buffer[4096];
    for (;;) {
        if (connection)
            connection->dispatchPending();  // the editor keeps being drawn; its input waits
        pollfd descriptor{pipeEnds[0], POLLIN, 0};
        // The 30 ms limit returns control to the top of the loop about 33 times a second, which is
        // how the editor gets redrawn while the chooser is silent.
        const int ready = ::poll(&descriptor, 1, 30);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 bytes is end of file: the last write end has closed, normally because the
        // chooser exited.
        if (n <= 0)
            break;
        output.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    // The child must be waited for, or it would remain as a zombie in the host process. A signal
    // that interrupts the wait just restarts it.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    // A chooser ended by a signal has no exit status and gives -1, which showFileDialog treats
    // like a cancel.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Only a dot inside the last path component counts, and not as its first character: "/a/song.mid"
// has an extension, while "/a.b/song" and "/a/.song" have none.
bool hasExtension(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

// The folder always gets a closing slash, since without it "/home/music" would read as a file
// called music in /home. Only a save adds the proposed name; with neither a folder nor a name the
// result is empty.
std::string startPath(const FileDialogRequest& request)
{
    std::string start = request.initialDirectory ? request.initialDirectory : "";
    if (!start.empty() && start.back() != '/')
        start += '/';
    if (request.kind == FileDialogKind::save && request.fileName)
        start += request.fileName;
    return start;
}

// The request's filters with the selected one first (both choosers preselect the first).
std::vector<FileFilter> orderedFilters(const FileDialogRequest& request)
{
    std::vector<FileFilter> filters;
    for (int i = 0; i < request.filterCount; ++i)
        filters.push_back(request.filters[i]);
    // selectedFilter counts from 1, and 0 or 1 leaves the order alone. With filters A B C D and
    // selectedFilter 3, `selected` is 2 and the rotation covers the first three entries, giving C
    // A B D: the others keep their order.
    const int selected = request.selectedFilter - 1;
    if (selected > 0 && selected < static_cast<int>(filters.size()))
        std::rotate(filters.begin(), filters.begin() + selected, filters.begin() + selected + 1);
    return filters;
}

std::vector<std::string> zenityArguments(const std::string& program, const FileDialogRequest& request)
{
    std::vector<std::string> arguments{program, "--file-selection", "--modal"};
    if (request.kind == FileDialogKind::save) {
        arguments.push_back("--save");
        arguments.push_back("--confirm-overwrite");
    }
    arguments.push_back(std::string("--title=") + (request.title ? request.title : ""));
    const std::string start = startPath(request);
    if (!start.empty())
        arguments.push_back("--filename=" + start);
    for (const FileFilter& filter : orderedFilters(request)) {
        // "*.*" stands for every file on Windows, but as a Unix pattern it would hide names
        // without a dot, so it becomes "*".
        const std::string pattern = std::strcmp(filter.pattern, "*.*") == 0 ? "*" : filter.pattern;
        arguments.push_back(std::string("--file-filter=") + filter.description + " | " + pattern);
    }
    return arguments;
}

std::vector<std::string> kdialogArguments(const std::string& program, const FileDialogRequest& request)
{
    std::vector<std::string> arguments{program};
    arguments.push_back(request.kind == FileDialogKind::save ? "--getsavefilename" : "--getopenfilename");
    const std::string start = startPath(request);
    // The start path is a positional argument that comes before the filter, so it cannot simply be
    // left out; "." fills its place.
    arguments.push_back(start.empty() ? "." : start);
    std::string filters;
    for (const FileFilter& filter : orderedFilters(request)) {
        if (!filters.empty())
            filters += '\n';
        const std::string pattern = std::strcmp(filter.pattern, "*.*") == 0 ? "*" : filter.pattern;
        filters += std::string(filter.description) + " (" + pattern + ")";
    }
    arguments.push_back(filters);
    arguments.push_back(std::string("--title=") + (request.title ? request.title : ""));
    if (request.owner) {
        arguments.push_back("--attach");
        // The owner is an X window id carried in a pointer, and it is passed as a decimal number.
        arguments.push_back(std::to_string(reinterpret_cast<uintptr_t>(request.owner)));
    }
    return arguments;
}

}  // namespace

// The request's fileName buffer is both input and output: startPath reads the proposed name from
// it, and the chosen path replaces it only after every check has passed, so a false result leaves
// it as it was. zenity is preferred to kdialog, and the drawn chooser is used only when neither is
// found, not when one of them fails.
bool showFileDialog(FileDialogRequest& request)
{
    if (!request.fileName || request.fileNameSize == 0)
        return false;
    std::vector<std::string> arguments;
    if (std::string zenity = findProgram("zenity"); !zenity.empty())
        arguments = zenityArguments(zenity, request);
    else if (std::string kdialog = findProgram("kdialog"); !kdialog.empty())
        arguments = kdialogArguments(kdialog, request);
    if (arguments.empty())
        return drawnDialogs().fileDialog ? drawnDialogs().fileDialog(request) : false;

    std::string output;
    if (runAndRead(arguments, output) != 0)
        return false;  // cancelled, or the chooser failed
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    // Only a single absolute path is accepted. Anything else on standard output, such as a message
    // or several lines, counts as no choice.
    if (output.empty() || output[0] != '/' || output.find('\n') != std::string::npos)
        return false;
    if (request.kind == FileDialogKind::save && request.defaultExtension && request.defaultExtension[0] &&
        !hasExtension(output))
        output += std::string(".") + request.defaultExtension;
    // The added 1 is the terminating zero: a path of 255 characters just fits a buffer of 256. A
    // longer one is refused, because a cut path would name a different file.
    if (output.size() + 1 > request.fileNameSize)
        return false;
    std::memcpy(request.fileName, output.c_str(), output.size() + 1);
    return true;
}

// Without a registered drawn message box the text goes to standard error, so it is not lost. A
// null text is shown as an empty one in both cases.
void showErrorMessage(void* owner, const char* text)
{
    if (drawnDialogs().errorMessage)
        drawnDialogs().errorMessage(text ? text : "", owner);
    else
        std::fprintf(stderr, "Error...: %s\n", text ? text : "");
}

bool writeFileAtomically(const char* path, const uint8_t* data, size_t size)
{
    return posixFiles::writeAtomically(path, data, size, posixFiles::kSystemWriteSteps);
}

}  // namespace platform
