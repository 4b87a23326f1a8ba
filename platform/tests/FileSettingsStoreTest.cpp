/*
 * Exercises the file-backed settings store on real files in a throwaway directory, with real
 * processes, pipes and locks in place of mocks. One helper writes a single marker number into
 * every value of one key, and its counterpart reads them back and reports whether they all agree,
 * so a half-written or mixed slot shows up as one odd result. The tests use this pair around some
 * disturbance: a competing writer, a damaged file, a directory or FIFO in the file's place, a held
 * lock, or leftover temporary files. The configuration directory lookup is checked separately
 * through the environment.
 */
#include "platform/posix/FileSettingsStore.h"

#include "platform/tests/FifoTimeLimit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace settings;

namespace {

constexpr const char* kSlotPath = "SOFTWARE\\Quillfen\\ZRKMK1\\MemoA";
constexpr int kValueCount = 13;

// Adding 100 and dropping the leading 1 pads the index to two digits: 7 becomes "107", then "07",
// giving "param07".
std::string valueName(int index) { return "param" + std::to_string(100 + index).substr(1); }

// Each test gets its own empty base directory, so no key, lock file or leftover passes from one
// test to the next.
class FileSettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/mk-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + base + "'").c_str()); }

    // Writes every value of the slot as the 4 bytes of one number, in one key.
    Status storeSet(FileSettingsStore& store, uint32_t marker)
    {
        KeyHandle key;
        Status status = store.createKey(Scope::kMachine, kSlotPath, &key);
        // An early failure, such as a lock held elsewhere, is passed on before the handle is used.
        if (status != kOk)
            return status;
        for (int i = 0; i < kValueCount; ++i)
            key->setValue(valueName(i).c_str(), kTypeBinary, &marker, sizeof marker);
        // Values are committed on close, so its status tells whether the slot as a whole was
        // stored.
        return key->close();
    }

    // The number all values of the slot hold; 0 without a slot, -1 for a mixed or broken one.
    long long readSet(FileSettingsStore& store)
    {
        KeyHandle key;
        // A key that cannot be opened gives 0, so tests store nonzero markers to keep the two
        // results apart.
        if (store.openKey(Scope::kMachine, kSlotPath, &key) != kOk)
            return 0;
        // -2 means that no value has been compared yet. The type is wider than the 32-bit values,
        // so no stored number can be mistaken for -2 or for the -1 of a broken slot.
        long long common = -2;
        for (int i = 0; i < kValueCount; ++i) {
            uint32_t value = 0;
            uint32_t size = sizeof value;
            if (key->queryValue(valueName(i).c_str(), &value, &size, nullptr) != kOk || size != sizeof value)
                return -1;
            if (common != -2 && common != value)
                return -1;
            common = value;
        }
        return common;
    }

    // A file that does not exist gives an empty string, so comparing with known text also detects
    // a deleted file.
    std::string fileText(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string base;
};

}  // namespace

TEST_F(FileSettingsStoreTest, KeysLiveInOneFileEachBelowTheConfigurationDirectory)
{
    FileSettingsStore store(base);
    EXPECT_EQ(store.keyFile(Scope::kMachine, kSlotPath), base + "/Quillfen/ZRKMK1/MemoA.conf");
    EXPECT_EQ(store.keyFile(Scope::kUser, kSlotPath), base + "/Quillfen/ZRKMK1/MemoA.user.conf");
    // A ".." component could lead out of the base directory, and an empty component names nothing,
    // so both give no file name.
    EXPECT_EQ(store.keyFile(Scope::kMachine, "SOFTWARE\\..\\x"), "");
    EXPECT_EQ(store.keyFile(Scope::kMachine, "SOFTWARE\\\\x"), "");

    KeyHandle key;
    ASSERT_EQ(store.createKey(Scope::kMachine, kSlotPath, &key), kOk);
    const float value = 0.25f;
    EXPECT_EQ(key->setValue("param  9", kTypeBinary, &value, sizeof value), kOk);
    // The size of 4 counts the terminating null, which is stored as part of the value.
    EXPECT_EQ(key->setValue("name", kTypeString, "Bus\0", 4), kOk);
    // A tab in a value name is refused. The refusal concerns that value alone: the close below
    // still succeeds and the other two values are readable afterwards.
    EXPECT_EQ(key->setValue("bad\tname", kTypeString, "x", 1), kInvalidParameter);
    EXPECT_EQ(key->close(), kOk);

    ASSERT_EQ(store.openKey(Scope::kMachine, kSlotPath, &key), kOk);
    float read = 0.0f;
    uint32_t size = sizeof read;
    uint32_t type = 0;
    EXPECT_EQ(key->queryValue("param  9", &read, &size, &type), kOk);
    EXPECT_EQ(read, 0.25f);
    EXPECT_EQ(type, kTypeBinary);
    char shortBuffer[2];
    size = sizeof shortBuffer;
    // The value needs 4 bytes and the buffer holds 2, so the call reports kMoreData and sets size
    // to the 4 bytes a caller must provide.
    EXPECT_EQ(key->queryValue("name", shortBuffer, &size, nullptr), kMoreData);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(key->queryValue("param 10", &read, &size, nullptr), kNotFound);

    // The two scopes use separate files, so a key stored for the machine is not found under the
    // user scope.
    EXPECT_EQ(store.openKey(Scope::kUser, kSlotPath, &key), kNotFound);
    EXPECT_EQ(store.deleteKey(Scope::kMachine, kSlotPath), kOk);
    EXPECT_EQ(store.openKey(Scope::kMachine, kSlotPath, &key), kNotFound);
    EXPECT_EQ(store.deleteKey(Scope::kMachine, kSlotPath), kNotFound);
}

// Two processes storing complete slots as fast as they can, while this one reads.
TEST_F(FileSettingsStoreTest, TwoProcessesStoringAtOnceLeaveOneCompleteSlot)
{
    constexpr int kStores = 150;
    std::vector<pid_t> writers;
    for (uint32_t marker : {0x11111111u, 0x22222222u}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            FileSettingsStore store(base);
            int failures = 0;
            for (int i = 0; i < kStores; ++i)
                failures += storeSet(store, marker) != kOk;
            // _exit ends the child without running the exit handlers and buffered output it
            // inherited from the test process. Its exit code carries the result back.
            _exit(failures == 0 ? 0 : 1);
        }
        writers.push_back(pid);
    }
    FileSettingsStore store(base);
    int brokenReads = 0;
    // Only -1 counts as broken. A read before the first store has finished finds no key and gives
    // 0, which is legitimate.
    for (int i = 0; i < 300; ++i)
        brokenReads += readSet(store) == -1;
    // Both writers must have ended before the last read, so that the slot can no longer change.
    for (pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(brokenReads, 0);
    const long long last = readSet(store);
    EXPECT_TRUE(last == 0x11111111 || last == 0x22222222) << last;
    // No temporary file is left behind.
    const std::string listing = base + "/Quillfen/ZRKMK1";
    // The two entries are MemoA.conf and .lock; ls -A is needed to list the latter.
    EXPECT_EQ(std::system(("test $(ls -A '" + listing + "' | wc -l) -eq 2").c_str()), 0);
}

// A damaged file reads as a missing key, and the next store replaces it.
TEST_F(FileSettingsStoreTest, DamagedFilesReadAsMissingValues)
{
    FileSettingsStore store(base);
    ASSERT_EQ(storeSet(store, 7), kOk);
    const std::string file = store.keyFile(Scope::kMachine, kSlotPath);
    const std::string whole = fileText(file);

    struct Case {
        const char* what;
        std::string content;
    };
    // All the damage is derived from one intact file. The garbage case passes its length of 8
    // because the text contains nulls. The last case keeps the first line and 5 characters of the
    // second, then adds an end line, so the presence of an end line alone must not make a file
    // valid.
    const Case cases[] = {
        {"cut in half", whole.substr(0, whole.size() / 2)},
        {"last line cut", whole.substr(0, whole.size() - 1)},
        {"empty", ""},
        {"garbage", std::string("\x01\xff\tzz\n\0\0", 8)},
        {"value line cut", whole.substr(0, whole.find('\n') + 6) + "\n# end 1\n"},
    };
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
        KeyHandle key;
        EXPECT_EQ(store.openKey(Scope::kMachine, kSlotPath, &key), kNotFound) << c.what;
        EXPECT_EQ(readSet(store), 0) << c.what;

        // Storing over the damage must work without repair, and it leaves a whole file for the
        // next case to overwrite.
        ASSERT_EQ(storeSet(store, 9), kOk) << c.what;
        EXPECT_EQ(readSet(store), 9) << c.what;
    }
}

TEST_F(FileSettingsStoreTest, AnUnreadableFileReadsAsAMissingKey)
{
    FileSettingsStore store(base);
    ASSERT_EQ(storeSet(store, 7), kOk);
    const std::string file = store.keyFile(Scope::kMachine, kSlotPath);
    ASSERT_EQ(unlink(file.c_str()), 0);
    ASSERT_EQ(mkdir(file.c_str(), 0700), 0);  // a directory cannot be read as a file, even by root
    KeyHandle key;
    EXPECT_NE(store.openKey(Scope::kMachine, kSlotPath, &key), kOk);
    // The store fails as well, since a rename cannot put a regular file in place of a directory.
    EXPECT_NE(storeSet(store, 8), kOk);
}

TEST(UserConfigDirectory, FollowsXdgConfigHomeElseTheHomeDirectory)
{
    const char* savedXdg = getenv("XDG_CONFIG_HOME");
    const char* savedHome = getenv("HOME");
    // The values are copied because setenv may invalidate the pointers getenv returned. Afterwards
    // those pointers serve only to tell an unset variable from an empty one.
    const std::string xdg = savedXdg ? savedXdg : "";
    const std::string home = savedHome ? savedHome : "";
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // A relative or empty XDG_CONFIG_HOME is passed over in favour of .config below the home
    // directory.
    const Case cases[] = {{"/x/config", "/h", "/x/config"}, {"relative", "/h", "/h/.config"}, {"", "/h", "/h/.config"}};
    for (const Case& c : cases) {
        setenv("XDG_CONFIG_HOME", c.xdg, 1);
        setenv("HOME", c.home, 1);
        EXPECT_EQ(userConfigDirectory(), c.expected) << c.xdg;
    }
    savedXdg ? setenv("XDG_CONFIG_HOME", xdg.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    savedHome ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}

// A key file that is a FIFO reads as a missing key, at once (opening it for reading would wait
// for a writer for ever); a store then puts a regular file in its place.
TEST_F(FileSettingsStoreTest, AFifoInPlaceOfAKeyFileReadsAsMissingWithoutWaiting)
{
    FileSettingsStore store(base);
    const std::string file = store.keyFile(Scope::kMachine, kSlotPath);
    // No store has run yet, so the key's directory has to be made by hand before the FIFO can be
    // put there.
    ASSERT_EQ(std::system(("mkdir -p '" + file.substr(0, file.rfind('/')) + "'").c_str()), 0);
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    // Starts as kOk so that kNotFound can only come from the call itself.
    Status opened = kOk;
    EXPECT_TRUE(endsWithin(std::chrono::seconds(5), file, [&] {
        KeyHandle key;
        opened = store.openKey(Scope::kMachine, kSlotPath, &key);
    })) << "opening a FIFO key blocked";
    EXPECT_EQ(opened, kNotFound);
    EXPECT_TRUE(endsWithin(std::chrono::seconds(5), file, [&] { storeSet(store, 0x33333333u); }))
        << "storing over a FIFO key blocked";
    // Reading the marker back shows that the values went into a regular file and not into the
    // pipe.
    EXPECT_EQ(readSet(store), 0x33333333);
}

// Another process holds the settings lock (stopped or hung in the middle of a store): a store
// gives up with an error after a short wait instead of waiting for it, readers still see the
// last complete values, and once the lock is free stores work again. The holder lets go by
// itself after ten seconds, so a store that waits for it is seen to succeed (and fails here).
TEST_F(FileSettingsStoreTest, ALockHeldElsewhereFailsTheStoreInsteadOfWaiting)
{
    FileSettingsStore store(base);
    ASSERT_EQ(storeSet(store, 5), kOk);
    const std::string file = store.keyFile(Scope::kMachine, kSlotPath);
    const std::string lockFile = file.substr(0, file.rfind('/')) + "/.lock";
    // The holder reports through "held" once it has tried the lock, and waits on "release" until
    // it may exit.
    int held[2], release[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Opened without O_CREAT: the store above has already created the lock file.
        const int fd = open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
        const bool locked = fd >= 0 && flock(fd, LOCK_EX) == 0;
        // A failure is reported too, so the parent's read returns instead of waiting for a byte
        // that never comes.
        const char ready = locked ? 'y' : 'n';
        (void)!write(held[1], &ready, 1);
        struct pollfd wait = {release[0], POLLIN, 0};
        poll(&wait, 1, 10000);
        _exit(0);
    }
    char ready = 0;
    // Without this wait the stores below could run before the holder has the lock, and would
    // succeed.
    ASSERT_EQ(read(held[0], &ready, 1), 1);
    ASSERT_EQ(ready, 'y');

    KeyHandle key;
    // The results are only collected here and checked after the holder has been released and
    // reaped, so a failed check cannot leave it behind.
    const Status created = store.createKey(Scope::kMachine, kSlotPath, &key);
    const Status stored = storeSet(store, 6);
    const Status deleted = store.deleteKey(Scope::kMachine, kSlotPath);
    const long long readWhileHeld = readSet(store);

    (void)!write(release[1], "x", 1);
    int status = 0;
    // The holder's exit closes its descriptor and thereby drops the lock, which the last store
    // depends on.
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    for (int fd : {held[0], held[1], release[0], release[1]})
        close(fd);
    EXPECT_NE(created, kOk) << "the key was created while another process held the lock";
    EXPECT_NE(stored, kOk) << "a store said it succeeded while another process held the lock";
    EXPECT_NE(deleted, kOk);
    EXPECT_EQ(readWhileHeld, 5);
    EXPECT_EQ(storeSet(store, 7), kOk) << "the lock is free again";
    EXPECT_EQ(readSet(store), 7);
}

// A store that was killed between creating its temporary file and the rename leaves the
// temporary file; the next store removes it, and only files of that kind.
TEST_F(FileSettingsStoreTest, AStoreRemovesTheTemporaryFilesOfKilledStores)
{
    FileSettingsStore store(base);
    ASSERT_EQ(storeSet(store, 5), kOk);
    const std::string file = store.keyFile(Scope::kMachine, kSlotPath);
    const std::string directory = file.substr(0, file.rfind('/'));
    // A leftover is a key file name followed by a dot and exactly six letters or digits. Storing
    // MemoA also clears those of other keys in the same directory.
    const std::set<std::string> stale = {"MemoA.conf.Ab3xQ9", "MemoB.user.conf.zz0099", "Prefs.conf.AAAAAA"};
    // Near misses that must survive: a suffix of three or five characters, one with a hyphen, and
    // one with more text after it.
    const std::set<std::string> others = {"MemoA.conf.bak", "MemoA.conf.Ab3xQ", "notes.txt", "MemoA.conf.Ab-xQ9",
                                          "old.conf.Ab3xQ9.txt"};
    for (const std::string& name : stale)
        std::ofstream(directory + "/" + name) << "# ZRK mossKeel settings\n0\t";  // cut short
    for (const std::string& name : others)
        std::ofstream(directory + "/" + name) << "the user's";
    ASSERT_EQ(storeSet(store, 6), kOk);
    std::set<std::string> left;
    for (const std::string& name : stale)
        if (access((directory + "/" + name).c_str(), F_OK) == 0)
            left.insert(name);
    // The message is evaluated only on failure, when the set has a first element to show.
    EXPECT_TRUE(left.empty()) << "left: " << *left.begin();
    for (const std::string& name : others)
        EXPECT_EQ(fileText(directory + "/" + name), "the user's") << name;
    EXPECT_EQ(readSet(store), 6);
}
