// mkhost edit: opens a plug-in's editor in a window of the host, as a real host does:
// the window thread pumps messages and calls effEditIdle about 30 times a second while a
// second thread renders a looped signal through the plug-in in real time.
#include "host/Commands.h"
#include "host/EditWindow.h"
#include "host/LineLog.h"
#include "host/RenderSession.h"
#include "host/SignalGenerator.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
// 33 ms gives about 30 turns a second. It paces the window thread only when --idles is 0; with a
// count, turns follow one another without a wait.
constexpr auto kIdlePeriod = std::chrono::milliseconds(33);
constexpr double kLevelWindowSeconds = 0.1;
constexpr double kPi = 3.14159265358979323846;

// Filled once by parseEditOptions. CAudioLoop and CEditSession keep references to it, so it must
// outlive both and stay unchanged while the audio thread runs.
struct CEditOptions {
    CHostOptions host;
    int cycles = 1;
    int idlesPerCycle = 0;  // 0: an opening lasts until --seconds, "quit" or the window closes
    // Limits the whole run across its cycles, not a single opening.
    double seconds = 0.0;  // 0: no limit
    std::string screenshot;  // taken after the first opening has drawn
    bool printParams = false;
    bool printLevels = false;
    bool countObjects = false;
    bool automateFromAudio = false;
    std::string signal = "sine";
    std::string logFile;  // every line (the host's callbacks included) goes there
    std::string commandFile;  // lines appended to it are read as on stdin
    // Peak level of the signal, not RMS: a sine at -6 has an amplitude of about 0.501 and is
    // measured at about -9.01 dB.
    double signalDb = -6.0;
    // How the host takes a request to resize the window: "allow" resizes it, "refuse"
    // answers it with 0, "none" says in canDo "sizeWindow" that it cannot.
    std::string sizeWindow = "allow";
    bool timeOpen = false;  // print how long each opening takes until its first drawing is shown
};

// Every line of the session goes to one log: standard output, or the --log file.
CLineLog* sessionLog = &CLineLog::standardOutput();

// The attribute lets the compiler check the arguments against the format string, as it does for
// printf.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    sessionLog->lineFromList(format, arguments);
    va_end(arguments);
}

// Lines typed on stdin ("screenshot FILE", "levels", "params", "close", "open", "quit"),
// read on a thread of their own so that the window thread never blocks on them.
class CCommandReader {
public:
    // From stdin, or from `path` (read as it grows) when one is given.
    explicit CCommandReader(const std::string& path) : path(path)
    {
        // With a command file no thread is started; poll() then feeds the queue from the window
        // thread.
        if (!path.empty())
            return;
        std::thread([this] {
            char line[1024];
            while (std::fgets(line, sizeof line, stdin))
                add(line);
        }).detach();
    }
    // Runs on the stdin thread or, through poll(), on the window thread, so the queue is touched
    // under the mutex.
    void add(std::string text)
    {
        // Removes LF and CRLF endings alike, because obey() compares whole strings: "levels\r\n"
        // must arrive as "levels".
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(text);
    }
    // Reads the command file's complete new lines (window thread).
    void poll()
    {
        if (path.empty())
            return;
        // Opened afresh on each poll, so the file may appear after the run has begun. Binary mode
        // keeps the byte count in `consumed` equal to the file offset.
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return;
        std::fseek(file, static_cast<long>(consumed), SEEK_SET);
        char line[1024];
        while (std::fgets(line, sizeof line, file)) {
            size_t length = std::strlen(line);
            if (length == 0 || line[length - 1] != '\n')
                break;  // not written completely yet
            // Moves past complete lines only. If the file holds "levels\nqu", consumed becomes 7
            // and "qu" is left; once it has grown to "quit\n", the next poll reads that line from
            // its start.
            consumed += length;
            add(line);
        }
        std::fclose(file);
    }
    // Returns false at once on an empty queue instead of waiting, so the window thread keeps
    // pumping messages. Lines come out in the order they were added.
    bool next(std::string& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (lines.empty())
            return false;
        line = lines.front();
        lines.pop_front();
        return true;
    }

private:
    std::string path;
    size_t consumed = 0;
    std::mutex mutex;
    std::deque<std::string> lines;
};

// The audio side: a looped signal through the plug-in, block by block at the pace of
// the sample clock, with the input and output levels of the last window published.
class CAudioLoop {
public:
    // Builds the loop before the worker exists. run() reads channels 0 and 1, so whatever the
    // signal, the loop needs two channels and at least one frame.
    CAudioLoop(CPluginInstance& plugin, const CEditOptions& options) : plugin(plugin), options(options)
    {
        const double rate = options.host.settings.sampleRate;
        // Decibels to a linear factor: -6 gives 10^(-0.3), about 0.501.
        const double amplitude = std::pow(10.0, options.signalDb / 20.0);
        if (options.signal == "silence") {
            loop.sampleRate = rate;
            // The length is free here, since zeros repeat without a seam at any size.
            loop.channels.assign(2, std::vector<double>(1024, 0.0));
        } else if (options.signal == "music") {
            loop = generateMusicSignal(8.0, rate);
            // Dividing by the generator's own peak first makes --level the final peak: for -6 the
            // factor is 0.501 / 0.891, about 0.562.
            for (auto& channel : loop.channels)
                for (double& sample : channel)
                    sample *= amplitude / 0.891;  // the generator peaks at -1 dBFS
        } else {
            loop.sampleRate = rate;
            // At 48000 Hz the loop has 48000 frames holding 441 full cycles, so the wrap from last
            // frame to first makes no click.
            const size_t frames = static_cast<size_t>(rate);  // one second of 441 Hz: whole cycles
            loop.channels.assign(2, std::vector<double>(frames));
            for (size_t i = 0; i < frames; ++i)
                loop.channels[0][i] = loop.channels[1][i] = amplitude * std::sin(2.0 * kPi * 441.0 * i / rate);
        }
    }

    void start()
    {
        // Must be set before the thread is created: run() tests it straight away and would
        // otherwise leave without rendering.
        running = true;
        worker = std::thread([this] { run(); });
    }
    // Returns once the worker has finished its current block and sleep, so no processFloat call is
    // under way afterwards. runEdit depends on that before it stops the plug-in. Destroying a
    // joinable std::thread ends the program, so a path that called start() must also come through
    // here.
    void stop()
    {
        running = false;
        if (worker.joinable())
            worker.join();
    }
    // Relaxed order is enough because each level is a number on its own that guards no other data.
    // Two reads in a row may come from different windows.
    double inputDb() const { return inDb.load(std::memory_order_relaxed); }
    double outputDb() const { return outDb.load(std::memory_order_relaxed); }

private:
    // RMS level from a sum of squares; 10 rather than 20 times the logarithm, because the mean is
    // still squared. Zero samples or pure silence give -150 instead of a division by zero or minus
    // infinity.
    static double toDb(double sumSquares, size_t count)
    {
        return count && sumSquares > 0 ? 10.0 * std::log10(sumSquares / count) : -150.0;
    }

    // Body of the audio thread. Each turn fills a block from the loop, renders it, adds to the
    // level sums and sleeps until the next block is due. The buffers are allocated before the
    // first turn, so the turns themselves don't resize them.
    void run()
    {
        const VstInt32 block = options.host.settings.blockSize;
        const double rate = options.host.settings.sampleRate;
        std::vector<float> in[2], out[2];
        for (int c = 0; c < 2; ++c) {
            in[c].resize(block);
            out[c].resize(block);
        }
        float* inputs[2] = {in[0].data(), in[1].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        size_t position = 0, windowFrames = 0, automateStep = 0;
        double inSum = 0, outSum = 0;
        // A window closes at the first block end at or past this count. At 48000 Hz it is 4800
        // frames, so with blocks of 512 a window really covers 10 blocks, or 5120 frames.
        const size_t framesPerWindow = static_cast<size_t>(rate * kLevelWindowSeconds);
        auto due = Clock::now();
        // The real time one block stands for: 512 frames at 48000 Hz last about 10.67 ms.
        const auto blockTime = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(block / rate));
        while (running) {
            for (VstInt32 i = 0; i < block; ++i) {
                for (int c = 0; c < 2; ++c)
                    in[c][i] = static_cast<float>(loop.channels[c][position]);
                // Wrapping per frame lets a block straddle the loop's end, or be longer than the
                // loop, as 2048 frames are with the 1024 of silence.
                position = (position + 1) % loop.frames();
            }
            if (options.automateFromAudio) {
                // What a host's automation lane does: a stream of changes on the audio thread.
                ++automateStep;
                // Goes straight through the effect's own function pointer, before the block is
                // rendered. Parameter 5 climbs 0.025, 0.05 and so on to 0.975, then drops to 0;
                // parameter 0 repeats 0.5, 1, 0.
                plugin.effect()->setParameter(plugin.effect(), 5, static_cast<float>((automateStep % 40) / 40.0));
                plugin.effect()->setParameter(plugin.effect(), 0, static_cast<float>((automateStep % 3) / 2.0));
            }
            plugin.processFloat(inputs, outputs, block);
            for (VstInt32 i = 0; i < block; ++i)
                for (int c = 0; c < 2; ++c) {
                    inSum += double(in[c][i]) * in[c][i];
                    outSum += double(out[c][i]) * out[c][i];
                }
            windowFrames += block;
            if (windowFrames >= framesPerWindow) {
                // The sums run over both channels, hence twice the frame count.
                inDb.store(toDb(inSum, windowFrames * 2), std::memory_order_relaxed);
                outDb.store(toDb(outSum, windowFrames * 2), std::memory_order_relaxed);
                inSum = outSum = 0;
                windowFrames = 0;
            }
            // Counts on from the previous due time, not from now, so small delays don't add up.
            // After a late block sleep_until returns at once until the loop has caught up.
            due += blockTime;
            std::this_thread::sleep_until(due);
        }
    }

    CPluginInstance& plugin;
    const CEditOptions& options;
    // Written in the constructor and only read by the worker after that, so it needs no lock.
    CAudioData loop;
    std::thread worker;
    std::atomic<bool> running{false};
    // The only results passed from the audio thread to the window thread. Both read -150 until the
    // first window is complete.
    std::atomic<double> inDb{-150.0}, outDb{-150.0};
};

// Returns false with `error` set at the first bad argument. The returns use the comma operator:
// the message is assigned, then false is returned.
bool parseEditOptions(const std::vector<std::string>& args, CEditOptions& options, std::string& pluginPath,
                      std::string& error)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The shared host options get the first look at an argument: negative is an error,
        // positive means it was taken, and zero leaves it to the chain below.
        int parsed = parseHostOption(args, i, options.host, error);
        if (parsed < 0)
            return false;
        if (parsed > 0)
            continue;
        // An option at the end of the line without its value matches no branch that wants one, and
        // so reaches the "unknown option or missing value" error.
        bool hasValue = i + 1 < args.size();
        long long integer = 0;
        double number = 0;
        if (arg == "--cycles" && hasValue) {
            // `++i` steps onto the value, so args[i] in the message is the value, while `arg`
            // still refers to the option. The range is checked in long long before the cast to
            // int.
            if (!parseInteger(args[++i], integer) || integer < 1 || integer > 1000000)
                return error = "bad value for --cycles: '" + args[i] + "'", false;
            options.cycles = static_cast<int>(integer);
        } else if (arg == "--idles" && hasValue) {
            if (!parseInteger(args[++i], integer) || integer < 0 || integer > 1000000)
                return error = "bad value for --idles: '" + args[i] + "'", false;
            options.idlesPerCycle = static_cast<int>(integer);
        } else if (arg == "--seconds" && hasValue) {
            if (!parseNumber(args[++i], number) || number < 0)
                return error = "bad value for --seconds: '" + args[i] + "'", false;
            options.seconds = number;
        } else if (arg == "--log" && hasValue) {
            options.logFile = args[++i];
        } else if (arg == "--commands" && hasValue) {
            options.commandFile = args[++i];
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = args[++i];
        } else if (arg == "--signal" && hasValue) {
            options.signal = args[++i];
            if (options.signal != "sine" && options.signal != "music" && options.signal != "silence")
                return error = "bad value for --signal: '" + options.signal + "' (sine, music, silence)", false;
        } else if (arg == "--level" && hasValue) {
            if (!parseNumber(args[++i], number) || number > 0 || number < -120)
                return error = "bad value for --level: '" + args[i] + "' (-120 to 0 dBFS)", false;
            options.signalDb = number;
        } else if (arg == "--size-window" && hasValue) {
            options.sizeWindow = args[++i];
            if (options.sizeWindow != "allow" && options.sizeWindow != "refuse" && options.sizeWindow != "none")
                return error = "bad value for --size-window: '" + options.sizeWindow + "' (allow, refuse, none)", false;
        } else if (arg == "--time-open") {
            options.timeOpen = true;
        } else if (arg == "--print-params") {
            options.printParams = true;
        } else if (arg == "--print-levels") {
            options.printLevels = true;
        } else if (arg == "--count-gui-objects") {
            options.countObjects = true;
        } else if (arg == "--automate-from-audio") {
            options.automateFromAudio = true;
        } else if (arg.rfind("--", 0) == 0) {
            return error = "unknown option or missing value: '" + arg + "' (see mkhost edit --help)", false;
        } else if (pluginPath.empty()) {
            pluginPath = arg;
        } else {
            return error = "want one PLUGIN (see mkhost edit --help)", false;
        }
    }
    if (pluginPath.empty())
        return error = "want PLUGIN (see mkhost edit --help)", false;
    // Runs after the whole line is parsed, when the host options have their final values.
    finishHostOptions(options.host);
    return true;
}

// The window-thread side of one run.
class CEditSession {
public:
    // The parameter values at this moment are the baseline, so --print-params reports later
    // changes and not the starting values. Without a command file, building `commands` also starts
    // the stdin thread.
    CEditSession(CPluginInstance& plugin, CEditWindow& window, CAudioLoop& audio, const CEditOptions& options)
        : plugin(plugin), window(window), audio(audio), options(options), commands(options.commandFile)
    {
        for (VstInt32 i = 0; i < plugin.numParams(); ++i)
            shownParams.push_back(plugin.getParameter(i));
    }

    // Hands the window to the plug-in as the editor's parent. On a zero answer isOpen stays false,
    // so closeEditor() sends no effEditClose, and the opening isn't counted.
    bool openEditor()
    {
        const auto start = Clock::now();
        if (plugin.dispatch(effEditOpen, 0, 0, window.handle()) == 0) {
            say("edit-open-failed");
            return false;
        }
        isOpen = true;
        ++openings;
        // The clock started before effEditOpen, so the time covers that call as well. The second
        // pump handles messages that the first idle has caused.
        if (options.timeOpen) {
            // The window's messages (its first paint) and the first idle, which draws it.
            window.pumpMessages();
            plugin.dispatch(effEditIdle);
            window.pumpMessages();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            say("open-time %d %.1f ms", openings, ms);
        }
        say("opened %d", openings);
        return true;
    }

    // Does nothing when the editor is closed already. runEdit calls it at the end of each cycle,
    // perhaps after a "close" command has done the work.
    void closeEditor()
    {
        if (!isOpen)
            return;
        if (options.countObjects) {
            // What the open editor holds, to compare across openings.
            const CEditWindow::CResourceCount count = window.countResources();
            say("gui-objects-open %d %ld %ld %ld %lld", openings, count.gdiObjects, count.userObjects,
                count.childWindows, count.privateKiB);
        }
        plugin.dispatch(effEditClose);
        isOpen = false;
        say("closed %d", openings);
        if (options.countObjects) {
            // Messages left over from the close are handled first, so that windows and objects
            // released by them aren't counted as still held.
            window.pumpMessages();
            const CEditWindow::CResourceCount count = window.countResources();
            say("gui-objects %d %ld %ld %ld %lld", openings, count.gdiObjects, count.userObjects, count.childWindows,
                count.privateKiB);
        }
    }

    // One turn of the window thread; false when the run should end.
    bool turn()
    {
        // Ends the run before effEditIdle is sent to an editor whose window has gone. isOpen is
        // still set, so runEdit's closeEditor() sends effEditClose.
        if (!window.pumpMessages()) {
            say("window-closed");
            return false;
        }
        if (isOpen)
            plugin.dispatch(effEditIdle);
        reportParams();
        // The first turn reports at once, since nextLevelReport starts at the construction time.
        // The next time is set from now, so a slow turn doesn't cause a burst of reports.
        if (options.printLevels && Clock::now() >= nextLevelReport) {
            printLevels();
            nextLevelReport = Clock::now() + std::chrono::milliseconds(500);
        }
        std::string line;
        commands.poll();
        // Drains the queue in one turn, including lines poll() has just added. A "quit" leaves the
        // lines behind it unread.
        while (commands.next(line))
            if (!obey(line))
                return false;
        return true;
    }

    // A failed picture is logged and the run goes on.
    void takeScreenshot(const std::string& path)
    {
        std::string error;
        if (window.saveScreenshot(path, error))
            say("screenshot %s", path.c_str());
        else
            say("screenshot-failed %s", error.c_str());
    }

    bool isEditorOpen() const { return isOpen; }

private:
    void reportParams()
    {
        if (!options.printParams)
            return;
        for (VstInt32 i = 0; i < plugin.numParams(); ++i) {
            float value = plugin.getParameter(i);
            // Compares with the value last printed, so a change shows up whether it came from the
            // editor, a "set" command or the audio thread. A value that moves and returns between
            // two turns goes unnoticed.
            if (value != shownParams[i]) {
                shownParams[i] = value;
                say("param %d %.6g %s", i, value, plugin.parameterDisplay(i).c_str());
            }
        }
    }

    // The change is a difference of decibels, thus the plug-in's gain: in -9.01 and out -12.01
    // give -3.00.
    void printLevels()
    {
        say("levels in %.2f out %.2f change %.2f", audio.inputDb(), audio.outputDb(),
            audio.outputDb() - audio.inputDb());
    }

    // False means the run should end; turn() passes it on to runEdit, which still closes the
    // editor and stops the audio.
    bool obey(const std::string& line)
    {
        if (line == "quit")
            return false;
        if (line.rfind("screenshot ", 0) == 0)
            takeScreenshot(line.substr(11));
        else if (line == "levels")
            printLevels();
        else if (line == "params") {
            for (VstInt32 i = 0; i < plugin.numParams(); ++i)
                say("param %d %.6g %s", i, plugin.getParameter(i), plugin.parameterDisplay(i).c_str());
        } else if (line == "close")
            closeEditor();
        else if (line == "open" && !isOpen)
            openEditor();
        else if (line == "origin")
            printOrigin();
        else if (line == "program")
            say("program %s", plugin.dispatchText(effGetProgramName).c_str());
        else if (line.rfind("set ", 0) == 0) {
            int index = -1;
            float value = 0.0f;
            // Both numbers must parse, otherwise no parameter is touched.
            if (std::sscanf(line.c_str() + 4, "%d %f", &index, &value) == 2)
                plugin.setParameter(index, value);  // as host automation from the window thread
        } else
            say("unknown-command %s", line.c_str());
        // Comes after the command's own output, so a program driving the session can take it as
        // the end of the answer.
        say("done %s", line.c_str());
        return true;
    }

public:
    void printOrigin()
    {
        int x = 0, y = 0;
        window.clientOrigin(x, y);
        say("window %d %d", x, y);
    }

private:
    CPluginInstance& plugin;
    CEditWindow& window;
    CAudioLoop& audio;
    const CEditOptions& options;
    CCommandReader commands;
    std::vector<float> shownParams;
    Clock::time_point nextLevelReport = Clock::now();
    bool isOpen = false;
    int openings = 0;
};

int runEdit(const std::vector<std::string>& args)
{
    CEditOptions options;
    std::string pluginPath, error;
    if (!parseEditOptions(args, options, pluginPath, error))
        return commandFailed("edit", error);
    // The --log file is opened once; the session's lines and the callback lines share it.
    std::unique_ptr<FILE, int (*)(FILE*)> logFile(nullptr, std::fclose);
    // Locals are destroyed in reverse order, so the plug-in and window declared below go first,
    // then this log, then the FILE it writes to. Keep the declarations in this order.
    std::unique_ptr<CLineLog> fileLog;
    if (!options.logFile.empty()) {
        logFile.reset(std::fopen(options.logFile.c_str(), "wb"));
        if (!logFile)
            return commandFailed("edit", "cannot write " + options.logFile);
        fileLog = std::make_unique<CLineLog>(logFile.get());
        sessionLog = fileLog.get();
        options.host.settings.callbackLog = fileLog.get();
    }
    // With --log the message goes into the file as well as to commandFailed, whose result becomes
    // the exit code.
    const auto failed = [&](const std::string& message) {
        if (fileLog)
            say("mkhost edit: %s", message.c_str());
        return commandFailed("edit", message);
    };

    auto plugin = CPluginInstance::load(pluginPath, options.host.settings, error);
    if (!plugin)
        return failed(error);
    if (!(plugin->effect()->flags & effFlagsHasEditor))
        return failed("the plug-in has no editor");
    if (!preparePlugin(*plugin, options.host, error))
        return failed(error);

    // The plug-in stores a pointer to its own rectangle here, so the size is copied out at once.
    // Left 0, top 0, right 400, bottom 300 give 400 x 300; an empty or inverted rectangle is
    // refused.
    ERect* rect = nullptr;
    if (!plugin->dispatch(effEditGetRect, 0, 0, &rect) || !rect || rect->right <= rect->left ||
        rect->bottom <= rect->top)
        return failed("the plug-in gives no editor size");
    const int width = rect->right - rect->left, height = rect->bottom - rect->top;
    std::string title = plugin->dispatchText(effGetEffectName);
    auto window = CEditWindow::create(title.empty() ? "mkhost edit" : title, width, height, error);
    if (!window)
        return failed(error);
    say("size %d %d", width, height);
    // With "none" no callback is installed.
    if (options.sizeWindow != "none") {
        const bool allow = options.sizeWindow == "allow";
        CEditWindow* resized = window.get();
        // Holds a bare pointer, so it must not be called once the window is gone. In "refuse" mode
        // the && stops before resizeClient; a resize that fails is logged as refused too.
        plugin->settings().sizeWindow = [allow, resized](int w, int h) {
            const bool done = allow && resized->resizeClient(w, h);
            say("%s %d %d", done ? "resized" : "resize-refused", w, h);
            return done;
        };
    }

    CAudioLoop audio(*plugin, options);
    // Processing is switched on before the audio thread makes its first processFloat call. The
    // shutdown below undoes these steps in reverse.
    plugin->resume();
    plugin->startProcess();
    audio.start();

    CEditSession session(*plugin, *window, audio, options);
    session.printOrigin();
    // Set before the first opening, so opening time counts towards --seconds. With --seconds 0
    // this is simply now, and the test in the loop ignores it.
    const auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds));
    bool keepGoing = true, screenshotPending = !options.screenshot.empty(), openFailed = false;
    for (int cycle = 0; cycle < options.cycles && keepGoing; ++cycle) {
        // Leaves the loop rather than the function, because the audio thread is running and must
        // be joined. The error is returned after the shutdown.
        if (!session.openEditor()) {
            openFailed = true;
            break;
        }
        for (int idles = 0; keepGoing; ++idles) {
            // With --idles 3 the turns 0, 1 and 2 run, then the cycle ends and the next one
            // reopens the editor.
            if (options.idlesPerCycle > 0 && idles >= options.idlesPerCycle)
                break;
            if (options.seconds > 0 && Clock::now() >= end) {
                keepGoing = false;
                break;
            }
            // Taken before the turn, so the turn's own work counts within the 33 ms and doesn't
            // lengthen the period.
            const auto next = Clock::now() + kIdlePeriod;
            keepGoing = session.turn();
            // idles counts from 0, so the picture is taken after the fourth turn, when the editor
            // has had several idle calls to draw.
            if (screenshotPending && idles >= 3) {
                session.takeScreenshot(options.screenshot);
                screenshotPending = false;
            }
            if (options.idlesPerCycle == 0)
                std::this_thread::sleep_until(next);
            // With a fixed idle count a "close" command ends the cycle early. Without one the loop
            // keeps turning with the editor closed, so that "open" can bring it back.
            if (!session.isEditorOpen() && options.idlesPerCycle > 0)
                break;
        }
        session.closeEditor();
    }

    // The audio thread has to be joined before processing is stopped, or the plug-in could be
    // suspended or closed in the middle of a block.
    audio.stop();
    plugin->stopProcess();
    plugin->suspend();
    plugin->close();
    say("finished");
    return openFailed ? failed("the plug-in did not open its editor (effEditOpen)") : 0;
}

}  // namespace

// The usage text is written by hand: its options must match parseEditOptions, its stdin commands
// obey(), and its defaults CEditOptions.
const CCommand kEditCommand = {
    "edit",
    "open a plug-in's editor in a window while audio runs",
    "usage: mkhost edit PLUGIN [options] [host options]\n"
    "\n"
    "Opens a window of the editor's size (effEditGetRect), opens the editor in it\n"
    "(effEditOpen), pumps messages and calls effEditIdle about 30 times a second, while a\n"
    "second thread renders a looped signal through the plug-in in real time. Prints\n"
    "'size W H' and 'window X Y' (the client area's screen origin) first, one line per\n"
    "event after that. Lines on stdin: 'screenshot FILE', 'levels', 'params', 'origin',\n"
    "'close', 'open', 'program', 'set INDEX VALUE', 'quit'; each is answered with 'done LINE'.\n"
    "\n"
    "options:\n"
    "  --seconds S            end after S seconds (default: when the window is closed or\n"
    "                         'quit' is read)\n"
    "  --cycles N             open and close the editor N times (default 1)\n"
    "  --idles K              each opening lasts K idle calls, as fast as they go (default:\n"
    "                         until the end of the run)\n"
    "  --screenshot FILE      write the window's picture as PNG after the first opening drew\n"
    "  --print-params         print 'param INDEX VALUE DISPLAY' for every change seen\n"
    "  --time-open            print 'open-time N MS ms': effEditOpen, the window's first\n"
    "                         messages and the first effEditIdle (which draws it), per opening\n"
    "  --size-window MODE     the editor's requests to resize the window (audioMasterSizeWindow):\n"
    "                         allow (default; 'resized W H'), refuse ('resize-refused W H'), or\n"
    "                         none (canDo \"sizeWindow\" answers no)\n"
    "  --print-levels         print the host-measured input and output levels twice a second\n"
    "  --count-gui-objects    print 'gui-objects N GDI USER CHILDREN KIB' after every close: GDI\n"
    "                         and USER objects, windows left in ours, private memory (-1:\n"
    "                         unknown)\n"
    "  --automate-from-audio  change parameters 0 and 5 on the audio thread in every block\n"
    "  --signal S             the looped signal: sine (441 Hz, the default), music, silence\n"
    "  --level DB             its peak level in dBFS (default -6)\n"
    "  --log FILE             write every line there (the host's callback lines too), each\n"
    "                         line whole and at once, in the order they happen\n"
    "  --commands FILE        read command lines appended to FILE instead of stdin\n"
    "\n"
    "Use the host option --print-callbacks to see the automation messages on stderr.\n",
    true,
    runEdit,
};
