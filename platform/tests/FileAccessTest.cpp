// Whole-file reads and atomic writes of the platform layer, on real files of either OS.
#include "platform/FileDialogs.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>
#else
#include "platform/posix/FileAccess.h"
#include "platform/tests/FifoTimeLimit.h"

#include <atomic>
#include <thread>

#include <cstddef>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Gives each test its own temporary directory, removed afterwards with what is in it. Tests build
// names with path() and check results through files() and contents().
class FileAccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string unique = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        directory = fs::temp_directory_path() / ("mk-file-access-" + unique + "-" + std::to_string(rand()));
        fs::create_directories(directory);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }
    std::string path(const std::string& name) const { return (directory / name).string(); }
    // Bare names, so comparing the whole set also shows a temporary file left behind.
    std::set<std::string> files() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory))
            names.insert(entry.path().filename().string());
        return names;
    }
    // A file that cannot be opened reads as empty, so the result proves something only against
    // data that is not.
    static Bytes contents(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    fs::path directory;
};

}  // namespace

TEST_F(FileAccessTest, AtomicWriteCreatesAndReplacesLeavingNoTemporaryFile)
{
    const Bytes first(2381, 0x11);
    // Shorter than the first content: 3 bytes after 2381 show that the file is replaced, with no
    // old tail.
    const Bytes second = {1, 2, 3};
    ASSERT_TRUE(platform::writeFileAtomically(path("bank.zrb").c_str(), first.data(), first.size()));
    EXPECT_EQ(contents(path("bank.zrb")), first);
    ASSERT_TRUE(platform::writeFileAtomically(path("bank.zrb").c_str(), second.data(), second.size()));
    EXPECT_EQ(contents(path("bank.zrb")), second);
    EXPECT_EQ(files(), std::set<std::string>{"bank.zrb"});
}

TEST_F(FileAccessTest, FailedWriteKeepsTheTargetAndLeavesNoTemporaryFile)
{
    // A target that is a directory with files in it cannot be replaced by a file.
    fs::create_directories(directory / "taken.zrb");
    std::ofstream(path("taken.zrb") + "/inside") << "keep";
    const Bytes data(77, 0x22);
    EXPECT_FALSE(platform::writeFileAtomically(path("taken.zrb").c_str(), data.data(), data.size()));
    EXPECT_TRUE(fs::is_directory(directory / "taken.zrb"));
    EXPECT_EQ(files(), std::set<std::string>{"taken.zrb"});
    // A read-only file is kept (even for root, who could write it anyway).
    std::ofstream(path("kept.zrb"), std::ios::binary) << "old";
    // Clears all three write bits: on POSIX that alone has the write refused, whoever runs the
    // test.
    fs::permissions(path("kept.zrb"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_FALSE(platform::writeFileAtomically(path("kept.zrb").c_str(), data.data(), data.size()));
    EXPECT_EQ(contents(path("kept.zrb")), (Bytes{'o', 'l', 'd'}));
    fs::permissions(path("kept.zrb"), fs::perms::owner_write, fs::perm_options::add);
    fs::remove(path("kept.zrb"));
    // A folder that does not exist.
    EXPECT_FALSE(platform::writeFileAtomically(path("missing/x.zrk").c_str(), data.data(), data.size()));
    // The failed write must not have created the missing folder either.
    EXPECT_EQ(files(), std::set<std::string>{"taken.zrb"});
}

TEST_F(FileAccessTest, ReadsTheLeadingBytesAndTheTrueLength)
{
    Bytes data(5000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    std::ofstream(path("long.bin"), std::ios::binary).write(reinterpret_cast<const char*>(data.data()), 5000);
    Bytes head;
    uint64_t size = 0;
    ASSERT_TRUE(platform::readFileHead(path("long.bin").c_str(), 4325, head, size));
    EXPECT_EQ(size, 5000u);
    EXPECT_EQ(head, Bytes(data.begin(), data.begin() + 4325));
    ASSERT_TRUE(platform::readFileHead(path("long.bin").c_str(), 10000, head, size));
    EXPECT_EQ(head, data);

    std::ofstream(path("empty.bin"), std::ios::binary).flush();
    ASSERT_TRUE(platform::readFileHead(path("empty.bin").c_str(), 100, head, size));
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(head.empty());
    EXPECT_FALSE(platform::readFileHead(path("none.bin").c_str(), 100, head, size));
    EXPECT_FALSE(platform::readFileHead(directory.string().c_str(), 100, head, size)) << "a folder is no file";
}

#ifndef _WIN32
// A FIFO where a preset or bank was expected is refused at once: without a writer, opening it
// for reading would wait for ever.
TEST_F(FileAccessTest, AFifoIsRefusedWithoutWaiting)
{
    ASSERT_EQ(mkfifo(path("pipe.zrb").c_str(), 0600), 0);
    bool read = true;
    Bytes head;
    uint64_t size = 0;
    EXPECT_TRUE(endsWithin(std::chrono::seconds(5), path("pipe.zrb"), [&] {
        read = platform::readFileHead(path("pipe.zrb").c_str(), 100, head, size);
    })) << "reading a FIFO blocked";
    EXPECT_FALSE(read);
    EXPECT_TRUE(head.empty());
}

// Saving runs in a host's process beside the host's own threads, which create files of their
// own: a save must never change the process umask, not even for an instant, or their files
// come out writable by everyone. The saves run in a child process in which a umask call is
// fatal (where the kernel takes the filter), with other threads creating files meanwhile.
TEST_F(FileAccessTest, SavingLeavesTheProcessUmaskAlone)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::umask(022);
        struct sock_filter umaskIsFatal[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_umask, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        struct sock_fprog program = {sizeof umaskIsFatal / sizeof umaskIsFatal[0], umaskIsFatal};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0)
            ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
        platform::posixFiles::WriteSteps steps = platform::posixFiles::kSystemWriteSteps;
        steps.flush = [](int) { return 0; };  // the disk is not what this is about
        std::atomic<bool> saving{true};
        std::atomic<int> widened{0};
        std::vector<std::thread> creators;
        for (int t = 0; t < 4; ++t) {
            creators.emplace_back([&, t] {
                const std::string file = path("host-file-" + std::to_string(t));
                while (saving) {
                    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                    if (fd < 0)
                        continue;
                    struct stat info;
                    if (::fstat(fd, &info) == 0 && (info.st_mode & 0777) != 0644)
                        ++widened;
                    ::close(fd);
                    ::unlink(file.c_str());
                }
            });
        }
        const Bytes data(64, 0x33);
        int failedSaves = 0;
        for (int i = 0; i < 2000; ++i) {
            const std::string target = path("preset-" + std::to_string(i % 8) + ".zrk");
            failedSaves += !platform::posixFiles::writeAtomically(target.c_str(), data.data(), data.size(), steps);
            if (i % 8 == 7)
                ::unlink(target.c_str());  // the next save creates it again
        }
        saving = false;
        for (std::thread& creator : creators)
            creator.join();
        struct stat info;
        const bool usualMode = ::stat(path("preset-0.zrk").c_str(), &info) == 0 && (info.st_mode & 0777) == 0644;
        _exit(failedSaves == 0 && widened == 0 && usualMode ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFSIGNALED(status)) << "the saves called umask (killed by signal " << WTERMSIG(status) << ")";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "a save failed, or a file made meanwhile or saved came out with another mode than 0644 under umask 022";
    // A replaced file keeps its own mode.
    const Bytes data(10, 0x44);
    ASSERT_TRUE(platform::writeFileAtomically(path("kept.zrk").c_str(), data.data(), data.size()));
    ASSERT_EQ(::chmod(path("kept.zrk").c_str(), 0640), 0);
    ASSERT_TRUE(platform::writeFileAtomically(path("kept.zrk").c_str(), data.data(), data.size()));
    struct stat info;
    ASSERT_EQ(::stat(path("kept.zrk").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}
#else
// A named pipe where a preset or bank was expected is refused before the first read, which
// would wait for the pipe's other end.
TEST_F(FileAccessTest, ANamedPipeIsRefusedWithoutWaiting)
{
    const std::string name = "\\\\.\\pipe\\mk-file-access-" + std::to_string(GetCurrentProcessId());
    HANDLE server =
        CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    std::atomic<bool> done{false};
    bool read = true;
    Bytes head;
    uint64_t size = 0;
    std::thread reader([&] {
        read = platform::readFileHead(name.c_str(), 100, head, size);
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool inTime = done;
    CloseHandle(server);  // ends a read that waits on the pipe
    reader.join();
    EXPECT_TRUE(inTime) << "reading a named pipe blocked";
    EXPECT_FALSE(read);
}
#endif

TEST(CurrentDirectoryTest, FitsOrIsEmpty)
{
    char text[platform::kMaxPathLength];
    platform::getCurrentDirectory(text, sizeof text);
    EXPECT_EQ(fs::path(text), fs::current_path());
    // Two bytes hold one character and the zero, too few for a directory other than the POSIX
    // root. The x's show that the function itself writes the empty text.
    char tiny[2] = {'x', 'x'};
    platform::getCurrentDirectory(tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "");
}
