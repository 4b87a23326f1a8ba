// File dialogs and message boxes of the Linux plug-in. A file dialog is zenity's or
// kdialog's where one is installed (run without a shell, its answer read from a pipe),
// otherwise the file chooser the GUI toolkit draws; message boxes are the toolkit's own.
#include "platform/FileDialogs.h"
#include "platform/posix/FileAccess.h"
#include "platform/x11/XConnection.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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

// The top-level window that holds the owner (the host's window, which the chooser is put
// above), or the owner itself when the server cannot tell; 0 without an owner.
unsigned long hostTopLevel(void* owner)
{
    const ::Window window = static_cast<::Window>(reinterpret_cast<uintptr_t>(owner));
    x11::Connection* connection = x11::Connection::current();
    if (!window || !connection)
        return window;
    Display* display = connection->display();
    ::Window current = window;
    for (int depth = 0; depth < 64; ++depth) {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &count))
            return window;
        if (children)
            XFree(children);
        if (parent == 0 || parent == root)
            return current;
        current = parent;
    }
    return window;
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
        const std::string pattern = std::strcmp(filter.pattern, "*.*") == 0 ? "*" : filter.pattern;
        arguments.push_back(std::string("--file-filter=") + filter.description + " | " + pattern);
    }
    if (const unsigned long parent = hostTopLevel(request.owner))
        arguments.push_back("--attach=" + std::to_string(parent));
    return arguments;
}

std::vector<std::string> kdialogArguments(const std::string& program, const FileDialogRequest& request)
{
    std::vector<std::string> arguments{program};
    arguments.push_back(request.kind == FileDialogKind::save ? "--getsavefilename" : "--getopenfilename");
    const std::string start = startPath(request);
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
    if (const unsigned long parent = hostTopLevel(request.owner)) {
        arguments.push_back("--attach");
        arguments.push_back(std::to_string(parent));
    }
    return arguments;
}

// zenity or kdialog running beside the host: its standard output (the chosen path) is read
// as it comes, on each poll. The editor takes no input meanwhile, as under a modal dialog.
class ChooserProgram : public FileDialogSession {
public:
    ChooserProgram(const FileDialogRequest& request, pid_t child, int output)
        : kind(request.kind), fileName(request.fileName), fileNameSize(request.fileNameSize),
          defaultExtension(request.defaultExtension ? request.defaultExtension : ""),
          hostWindow(hostTopLevel(request.owner)), child(child), output(output)
    {
    }
    ~ChooserProgram() override
    {
        if (output >= 0)
            ::close(output);
        if (child > 0) {
            // Still asking: the dialog closes with its owner.
            ::kill(child, SIGTERM);
            reap(true);
        }
    }

    FileDialogAnswer poll() override
    {
        if (child <= 0)
            return FileDialogAnswer::cancelled;
        if (hostWindow && !attached)
            attached = attachToHost();
        char buffer[4096];
        for (;;) {
            pollfd descriptor{output, POLLIN, 0};
            const int ready = ::poll(&descriptor, 1, 0);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return FileDialogAnswer::waiting;
            const ssize_t n = ::read(output, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                return FileDialogAnswer::waiting;
            if (n <= 0)
                break;  // the program closed its output: it is done
            answer.append(buffer, static_cast<size_t>(n));
        }
        ::close(output);
        output = -1;
        const int status = reap(false);
        return status == 0 && takeAnswer() ? FileDialogAnswer::chosen : FileDialogAnswer::cancelled;
    }

private:
    // zenity takes --attach but (3.44) marks no parent on its chooser: the program's shown
    // top-level windows (found by their _NET_WM_PID) are made transient for the host's
    // window here, so that they stay above it. False while the program shows no window yet.
    bool attachToHost()
    {
        x11::Connection* connection = x11::Connection::current();
        if (!connection)
            return true;
        Display* display = connection->display();
        const Atom pidAtom = connection->atom("_NET_WM_PID");
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
            return false;
        bool found = false;
        for (unsigned int i = 0; i < count; ++i) {
            // Only a shown window: the toolkit's hidden leader window carries the pid too.
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &after, &data) == Success &&
                data) {
                if (format == 32 && items == 1 &&
                    static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == child) {
                    XSetTransientForHint(display, children[i], hostWindow);
                    XFlush(display);
                    found = true;
                }
                XFree(data);
            }
        }
        if (children)
            XFree(children);
        return found;
    }

    // The program's exit status (0 where the host reaps children itself), -1 when it failed.
    int reap(bool stopping)
    {
        int status = 0;
        for (int turn = 0;; ++turn) {
            const pid_t done = ::waitpid(child, &status, stopping ? WNOHANG : 0);
            if (done == child || (done < 0 && errno != EINTR))
                break;
            if (done == 0) {
                if (turn == 100)
                    ::kill(child, SIGKILL);  // it ignored the request to end
                ::usleep(10000);
            }
        }
        child = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The single absolute path the program printed, into the caller's buffer.
    bool takeAnswer()
    {
        while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
            answer.pop_back();
        if (answer.empty() || answer[0] != '/' || answer.find('\n') != std::string::npos)
            return false;
        if (kind == FileDialogKind::save && defaultExtension[0] && !hasExtension(answer))
            answer += std::string(".") + defaultExtension;
        if (!fileName || answer.size() + 1 > fileNameSize)
            return false;
        std::memcpy(fileName, answer.c_str(), answer.size() + 1);
        return true;
    }

    FileDialogKind kind;
    char* fileName;
    size_t fileNameSize;
    const char* defaultExtension;
    unsigned long hostWindow;  // 0 without an owner
    bool attached = false;
    pid_t child;
    int output;
    std::string answer;
    x11::ModalScope modal;
};

// The chooser the toolkit draws, running beside the host; the editor takes no input
// meanwhile, as under a modal dialog.
class ModalSession : public FileDialogSession {
public:
    explicit ModalSession(std::unique_ptr<FileDialogSession> drawn) : drawn(std::move(drawn)) { }
    FileDialogAnswer poll() override { return drawn->poll(); }

private:
    std::unique_ptr<FileDialogSession> drawn;
    x11::ModalScope modal;
};

// Starts the program with its standard output on a pipe; null when it could not run.
std::unique_ptr<ChooserProgram> startChooser(const std::vector<std::string>& arguments,
                                             const FileDialogRequest& request)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return nullptr;
    }
    return std::make_unique<ChooserProgram>(request, child, pipeEnds[0]);
}

}  // namespace

FileDialogAnswer askFileDialog(FileDialogRequest& request, std::unique_ptr<FileDialogSession>& session)
{
    session.reset();
    if (!request.fileName || request.fileNameSize == 0)
        return FileDialogAnswer::cancelled;
    std::vector<std::string> arguments;
    if (std::string zenity = findProgram("zenity"); !zenity.empty())
        arguments = zenityArguments(zenity, request);
    else if (std::string kdialog = findProgram("kdialog"); !kdialog.empty())
        arguments = kdialogArguments(kdialog, request);
    if (arguments.empty()) {
        if (!drawnDialogs().startFileDialog)
            return FileDialogAnswer::cancelled;
        std::unique_ptr<FileDialogSession> drawn = drawnDialogs().startFileDialog(request);
        if (!drawn)
            return FileDialogAnswer::cancelled;
        session = std::make_unique<ModalSession>(std::move(drawn));
        return FileDialogAnswer::waiting;
    }
    std::unique_ptr<ChooserProgram> chooser = startChooser(arguments, request);
    if (!chooser)
        return FileDialogAnswer::cancelled;
    session = std::move(chooser);
    return FileDialogAnswer::waiting;
}

bool showFileDialog(FileDialogRequest& request)
{
    // Modal: the editor keeps being drawn while the program runs; its input waits.
    std::unique_ptr<FileDialogSession> session;
    FileDialogAnswer answer = askFileDialog(request, session);
    x11::Connection* connection = x11::Connection::current();
    while (answer == FileDialogAnswer::waiting) {
        if (connection)
            connection->dispatchPending();
        ::poll(nullptr, 0, 30);
        answer = session->poll();
    }
    return answer == FileDialogAnswer::chosen;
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
