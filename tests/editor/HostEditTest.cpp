// mkhost edit on the native plug-in: the editor opened and closed in the host's X11
// window (on a virtual server of the test's own) while audio runs, and the host's command
// lines and reports.
#include "tests/editor/XvfbServer.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs mkhost as a separate process through the shell and judges it by its exit status and its
// text. One virtual X server is started for the whole suite and shared by the tests; its
// constructor sets DISPLAY in this process, and the host inherits it. SetUp insists on that server
// and makes a scratch directory for settings, command files and logs, which TearDown deletes
// again. A test builds its arguments, calls edit or editWith, and then looks for whole lines with
// hasLine or reads the log file the host wrote.
class HostEditTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new XvfbServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(server && server->running()) << "Xvfb did not start";
        // The process id keeps test programs that run at the same time apart. Tests within one
        // process get the same path, which works because TearDown empties it between them.
        directory = fs::path(::testing::TempDir()) / ("mk-host-edit-" + std::to_string(::getpid()));
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    // Runs `mkhost edit PLUGIN arguments` with the plug-in's settings in the scratch
    // directory; the exit status, and stdout and stderr together.
    int edit(const std::string& arguments, std::string& output) { return editWith(MK_PLUGIN_PATH, arguments, output); }
    // The plug-in path and the directories are put in single quotes here, so they must not contain
    // one. The arguments go into the shell line as they are, so callers quote the paths inside
    // them.
    int editWith(const std::string& plugin, const std::string& arguments, std::string& output)
    {
        const fs::path log = directory / "output.txt";
        // Standard output is sent to the log first and standard error after it to the same place,
        // so both end up in one file. Input from /dev/null gives a host that reads it an immediate
        // end instead of a wait on the terminal.
        const std::string command = "env XDG_CONFIG_HOME='" + (directory / "config").string() + "' '" + MK_HOST_PATH +
                                    "' edit '" + plugin + "' " + arguments + " >'" + log.string() + "' 2>&1 </dev/null";
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        output = text.str();
        // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as
        // 512. -1 stands for a shell that did not exit normally and cannot be mistaken for
        // success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool hasLine(const std::string& output, const std::string& line)
    {
        // The added newlines make the match cover whole lines: "opened 5" is not found in "opened
        // 50", and the first line of the output can match too.
        return ("\n" + output).find("\n" + line + "\n") != std::string::npos;
    }

    fs::path directory;
    static XvfbServer* server;
};

XvfbServer* HostEditTest::server = nullptr;

TEST_F(HostEditTest, OpensAndClosesTheEditorAsOftenAsAsked)
{
    std::string output;
    ASSERT_EQ(edit("--cycles 5 --idles 3", output), 0) << output;
    EXPECT_TRUE(hasLine(output, "size 400 309")) << output;
    EXPECT_TRUE(hasLine(output, "opened 5")) << output;
    EXPECT_TRUE(hasLine(output, "closed 5")) << output;
    EXPECT_TRUE(hasLine(output, "finished")) << output;
}

TEST_F(HostEditTest, ReportsParameterChangesAndObeysCommandLines)
{
    const fs::path commands = directory / "commands.txt";
    // The unnamed stream is destroyed at the end of this statement, which writes and closes the
    // file before the host reads it.
    std::ofstream(commands) << "set 5 0.3\nparams\nprogram\nclose\nopen\nquit\n";
    std::string output;
    ASSERT_EQ(edit("--print-params --commands '" + commands.string() + "'", output), 0) << output;
    EXPECT_TRUE(hasLine(output, "param 5 0.3 3.00")) << output;
    EXPECT_TRUE(hasLine(output, "program Current")) << output;
    EXPECT_TRUE(hasLine(output, "closed 1")) << output;
    EXPECT_TRUE(hasLine(output, "opened 2")) << output;
    EXPECT_TRUE(hasLine(output, "finished")) << output;
}

TEST_F(HostEditTest, SurvivesAutomationFromTheAudioThreadWhileItOpensAndCloses)
{
    std::string output;
    ASSERT_EQ(edit("--cycles 50 --idles 2 --automate-from-audio", output), 0) << output;
    EXPECT_TRUE(hasLine(output, "closed 50")) << output;
}

// The probe answers every setting of its parameter 0 with the four callbacks of a knob
// drag, so the log's lines are known in advance, one by one.
TEST_F(HostEditTest, LogFileKeepsEveryLineWholeAndInOrder)
{
    const fs::path commands = directory / "commands.txt", log = directory / "session.log";
    // 200 by 120 is the rectangle the probe answers to effEditGetRect.
    std::vector<std::string> expected = {"size 200 120", "opened 1"};
    {
        std::ofstream lines(commands);
        for (int step = 0; step < 40; ++step) {
            char value[16];
            // Steps of 0.025 need at most three significant digits (0.025, 0.25, 0.975), so %.3g
            // writes them exactly and the host's text can be compared with the same string.
            std::snprintf(value, sizeof value, "%.3g", step / 40.0);
            lines << "set 0 " << value << "\n";
            // The callbacks arrive while the host is still inside the set, so "done" comes last.
            // 40 steps of five lines, plus two before and two after, make 204 expected lines.
            expected.insert(expected.end(),
                            {"host: beginEdit index 0", std::string("host: automate index 0 value ") + value,
                             "host: endEdit index 0", "host: updateDisplay", std::string("done set 0 ") + value});
        }
        lines << "quit\n";
    }
    expected.insert(expected.end(), {"closed 1", "finished"});
    std::string output;
    ASSERT_EQ(editWith(MK_HOST_PROBE_PATH,
                       "--print-callbacks --log '" + log.string() + "' --commands '" + commands.string() + "'", output),
              0)
        << output;
    EXPECT_EQ(output, "") << "every line goes to the log";
    std::ifstream in(log);
    std::vector<std::string> logged;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("window ", 0) != 0)  // where the window is depends on the screen
            logged.push_back(line);
    EXPECT_EQ(logged, expected);
}

TEST_F(HostEditTest, RefusesBadOptions)
{
    std::string output;
    EXPECT_NE(edit("--cycles 0", output), 0);
    EXPECT_NE(output.find("--cycles"), std::string::npos) << output;
    EXPECT_NE(edit("--signal noise", output), 0);
}

}  // namespace
