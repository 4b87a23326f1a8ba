// The four file operations against scripted headless dialogs and real files.
#include "platform/headless/HeadlessFileDialogs.h"
#include "platform/tests/FifoTimeLimit.h"
#include "presets/CPresetFileOperations.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFiles.h"
#include "presets/tests/TestEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace headless = platform::headless;
using Bytes = std::vector<uint8_t>;

namespace {

// Reads the raw bytes without skipping whitespace. A file that cannot be opened gives an empty
// result, the same as an empty file.
Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Hidden files are listed too, so a leftover temporary file shows up whatever its name. The set
// makes comparisons independent of the order in which readdir returns entries; a directory that
// cannot be opened gives an empty set.
std::set<std::string> filesIn(const std::string& directory)
{
    std::set<std::string> names;
    if (DIR* dir = opendir(directory.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
}

std::string currentDirectory()
{
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// Names and values of the whole bank, to see that nothing changed.
Bytes snapshot(TestEffect& effect) { return encodeBank(effect.programs); }

// Gives each test its own temporary directory, effect, recording view and file operations object.
// The dialogs are scripted: a test queues an answer, a cancel or a write failure, runs an
// operation, then takes out the dialogs and messages that were shown.
class FileOperationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Scripted answers and recorded host calls are shared between tests, so both are emptied
        // before anything is queued.
        headless::reset();
        hostCalls().clear();
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/mk-presets-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        startDirectory = currentDirectory();
    }
    void TearDown() override
    {
        EXPECT_EQ(currentDirectory(), startDirectory) << "the process's current directory is never changed";
        // The names are collected before the first removal, so deleting does not disturb the
        // directory scan. Only this one level is cleared: a test that fills a subdirectory must
        // empty and remove it itself, or the rmdir below fails.
        for (const std::string& name : filesIn(directory))
            std::remove((directory + "/" + name).c_str());
        rmdir(directory.c_str());
        headless::reset();
    }
    std::string path(const std::string& name) const { return directory + "/" + name; }

    // Loads `bytes` as a file through the operation and returns the messages shown.
    std::vector<std::string> loadBytes(const Bytes& bytes, bool bank)
    {
        writeFile(path("in.bin"), bytes);
        headless::answerNextDialog(path("in.bin"));
        if (bank)
            files.loadBank(&effect, nullptr, &view);
        else
            files.loadPreset(&effect, nullptr, &view);
        return headless::takeShownMessages();
    }

    std::string directory;
    std::string startDirectory;
    TestEffect effect;
    RecordingView view;
    // Remembers the last directory and the last bank and preset file names from one operation to
    // the next, so the order of calls within a test matters.
    CPresetFileOperations files;
};

}  // namespace

TEST_F(FileOperationsTest, DialogsAskWithTheirTitlesFiltersAndBuffers)
{
    EXPECT_EQ(std::string(files.lastDirectory), startDirectory);
    EXPECT_STREQ(files.bankFileName, "");
    EXPECT_STREQ(files.presetFileName, "");
    // Only the address counts: it stands for a window handle and must reach the dialog unchanged.
    int owner = 0;
    struct Case {
        void (*run)(CPresetFileOperations&, TestEffect&, void*);
        platform::FileDialogKind kind;
        const char* title;
        const char* ownType;
        const char* ownPattern;
        const char* extension;
    } cases[] = {
        {[](CPresetFileOperations& f, TestEffect& e, void* o) { f.loadBank(&e, o, nullptr); },
         platform::FileDialogKind::open, "Select bank to load...", "ZRK Banks", "*.zrb", "zrb"},
        {[](CPresetFileOperations& f, TestEffect& e, void* o) { f.saveBank(&e, o); }, platform::FileDialogKind::save,
         "Save bank as...", "ZRK Banks", "*.zrb", "zrb"},
        {[](CPresetFileOperations& f, TestEffect& e, void* o) { f.loadPreset(&e, o, nullptr); },
         platform::FileDialogKind::open, "Select preset to load...", "ZRK Presets", "*.zrk", "zrk"},
        {[](CPresetFileOperations& f, TestEffect& e, void* o) { f.savePreset(&e, o); }, platform::FileDialogKind::save,
         "Save preset as...", "ZRK Presets", "*.zrk", "zrk"},
    };
    const Bytes before = snapshot(effect);
    for (const Case& c : cases) {
        // Cancelling lets all four cases run on the same object without one affecting the next:
        // the remembered directory stays the start directory, which is what each dialog is
        // expected to open with.
        headless::cancelNextDialog();
        c.run(files, effect, &owner);
        const std::vector<headless::ShownDialog> shown = headless::takeShownDialogs();
        ASSERT_EQ(shown.size(), 1u) << c.title;
        EXPECT_EQ(shown[0].kind, c.kind);
        EXPECT_EQ(shown[0].title, c.title);
        using Filters = std::vector<std::pair<std::string, std::string>>;
        EXPECT_EQ(shown[0].filters, (Filters{{"All Files", "*.*"}, {c.ownType, c.ownPattern}}));
        // Filters are counted from 1, so 2 picks the operation's own file type rather than "All
        // Files".
        EXPECT_EQ(shown[0].selectedFilter, 2);
        EXPECT_EQ(shown[0].initialDirectory, startDirectory);
        EXPECT_EQ(shown[0].fileNameSize, 260u);
        EXPECT_EQ(shown[0].defaultExtension, c.extension);
        EXPECT_EQ(shown[0].owner, &owner);
    }
    // A cancelled dialog is a silent stop that changes nothing.
    EXPECT_TRUE(headless::takeShownMessages().empty());
    EXPECT_EQ(snapshot(effect), before);
    EXPECT_TRUE(hostCalls().empty());
    EXPECT_EQ(std::string(files.lastDirectory), startDirectory);
}

TEST_F(FileOperationsTest, BankRoundTripThroughAFile)
{
    // Taken before any change, this serves both as the expected content of the saved file and as
    // the state that the later load must bring back.
    const Bytes factory = snapshot(effect);
    headless::answerNextDialog(path("my.zrb"));
    files.saveBank(&effect, nullptr);
    EXPECT_EQ(readFile(path("my.zrb")), factory) << "a bank saved at creation is the factory table";
    EXPECT_EQ(readFile(path("my.zrb")).size(), 2381u);
    EXPECT_EQ(std::string(files.lastDirectory), directory + "/");
    EXPECT_STREQ(files.bankFileName, "my.zrb");
    EXPECT_EQ(filesIn(directory), std::set<std::string>{"my.zrb"}) << "no temporary file left";
    EXPECT_EQ(snapshot(effect), factory) << "a save changes nothing";
    EXPECT_TRUE(hostCalls().empty());

    // Selects another program and changes a value and the name, which alters programs 7 and 0. The
    // load then has something to restore in the bank, in the selection and in the live parameters.
    effect.recallProgram(7);
    effect.setParameter(5, 0.9f);
    effect.editorProgramNameChanged("Changed");
    hostCalls().clear();

    headless::answerNextDialog(path("my.zrb"));
    files.loadBank(&effect, nullptr, &view);
    // The name chosen for the save is proposed again. Dialogs were not taken out after the save,
    // so the latest one is at the back.
    EXPECT_EQ(headless::takeShownDialogs().back().proposedFileName, "my.zrb");
    EXPECT_EQ(snapshot(effect), factory);
    EXPECT_EQ(effect.getSelectedProgram(), 0);
    EXPECT_EQ(effect.parameters[5], 0.5f);
    // One event for each of the 33 stored names, then a single closing event carrying the name of
    // program 0. Event 7 therefore belongs to program 7.
    ASSERT_EQ(view.events.size(), 34u);
    EXPECT_EQ(view.events[7], "loaded 7 CompressHeavy2");
    EXPECT_EQ(view.events.back(), "bank Current");
    ASSERT_EQ(hostCalls().size(), 12u * 4 + 1) << "program 0 was recalled";
    EXPECT_EQ(hostCalls().back().opcode, audioMasterUpdateDisplay);
    EXPECT_TRUE(headless::takeShownMessages().empty());
}

TEST_F(FileOperationsTest, PresetRoundTripIntoTheSelectedProgram)
{
    effect.recallProgram(5);
    effect.setParameter(4, 0.125f);
    // Exactly 24 characters fill the name field completely and leave no byte for a terminator in
    // the file, so reading must stop at the field's end and not run into the first float.
    effect.editorProgramNameChanged("Exactly twenty-four char");
    headless::answerNextDialog(path("p.zrk"));
    files.savePreset(&effect, nullptr);
    const Bytes saved = readFile(path("p.zrk"));
    ASSERT_EQ(saved.size(), 77u);
    // The kind byte follows the four ID bytes.
    EXPECT_EQ(saved[4], 33);
    EXPECT_STREQ(files.presetFileName, "p.zrk");

    effect.setParameter(4, 0.75f);
    effect.editorProgramNameChanged("Other");
    hostCalls().clear();
    headless::answerNextDialog(path("p.zrk"));
    files.loadPreset(&effect, nullptr, &view);
    // A preset load keeps the selection. The record goes into program 5, and the recall that
    // follows carries it into program 0 and the live parameters, which accounts for the 49 host
    // calls.
    EXPECT_EQ(effect.getSelectedProgram(), 5);
    EXPECT_EQ(effect.programName(5), "Exactly twenty-four char");
    EXPECT_EQ(effect.programName(0), "Exactly twenty-four char");
    EXPECT_EQ(effect.programs[5].getValue(4), 0.125f);
    EXPECT_EQ(effect.parameters[4], 0.125f);
    EXPECT_EQ(view.events, std::vector<std::string>{"update Exactly twenty-four char"});
    EXPECT_EQ(hostCalls().size(), 12u * 4 + 1);

    // With program 0 selected the preset goes into program 0.
    effect.recallProgram(0);
    headless::answerNextDialog(path("p.zrk"));
    files.loadPreset(&effect, nullptr, &view);
    EXPECT_EQ(effect.programName(0), "Exactly twenty-four char");
    EXPECT_EQ(effect.getSelectedProgram(), 0);
}

TEST_F(FileOperationsTest, WrongKindsAndTruncationsChangeNothing)
{
    effect.recallProgram(3);
    hostCalls().clear();
    const Bytes before = snapshot(effect);
    CProgram vox;
    applyFactoryPreset(vox, 24);
    const Bytes preset = encodePreset(vox);
    const Bytes bank = encodeBank(effect.programs);

    // The kind is judged before the length: a preset's 77 bytes are far too few for a bank, yet
    // the message names the wrong kind, not an invalid file.
    EXPECT_EQ(loadBytes(preset, true), std::vector<std::string>{"Not a bank file!"});
    EXPECT_EQ(loadBytes(bank, false), std::vector<std::string>{"Error #02: Not a preset file!"});
    // Tries each cut from 0 to 2380 bytes for a bank and from 0 to 76 for a preset, so files
    // ending inside the ID, before the kind byte, inside a name or inside a float are all covered.
    // Length 0 counts as a readable but invalid file and gets a message, unlike the missing file
    // further down.
    for (size_t length = 0; length < bank.size(); ++length) {
        const std::vector<std::string> expected{"Error #01: Invalid preset file!"};
        ASSERT_EQ(loadBytes(Bytes(bank.begin(), bank.begin() + length), true), expected) << length;
        if (length < preset.size()) {
            ASSERT_EQ(loadBytes(Bytes(preset.begin(), preset.begin() + length), false), expected) << length;
        }
    }
    EXPECT_EQ(snapshot(effect), before);
    EXPECT_EQ(effect.getSelectedProgram(), 3);
    EXPECT_TRUE(hostCalls().empty()) << "nothing was recalled";
    EXPECT_TRUE(view.events.empty());
    // Only the dialog's choice was kept.
    EXPECT_STREQ(files.bankFileName, "in.bin");

    // A file that cannot be read is a silent stop.
    headless::answerNextDialog(path("missing.zrb"));
    files.loadBank(&effect, nullptr, &view);
    EXPECT_TRUE(headless::takeShownMessages().empty());
    EXPECT_EQ(snapshot(effect), before);
}

// A FIFO chosen in the dialog is a file that cannot be read: a silent stop, at once (opening it
// for reading would wait for a writer for ever).
TEST_F(FileOperationsTest, AFifoIsASilentStopWithoutWaiting)
{
    effect.recallProgram(3);
    hostCalls().clear();
    const Bytes before = snapshot(effect);
    // Nothing opens the pipe for writing, so a plain blocking open for reading would hang here.
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    for (bool bank : {false, true}) {
        headless::answerNextDialog(path("pipe"));
        // The time limit turns a blocked load into a failed expectation instead of a test run that
        // never ends.
        EXPECT_TRUE(endsWithin(std::chrono::seconds(5), path("pipe"),
                               [&] {
                                   if (bank)
                                       files.loadBank(&effect, nullptr, &view);
                                   else
                                       files.loadPreset(&effect, nullptr, &view);
                               }))
            << (bank ? "loading a bank" : "loading a preset") << " from a FIFO blocked";
        EXPECT_TRUE(headless::takeShownMessages().empty());
    }
    EXPECT_EQ(snapshot(effect), before);
    EXPECT_EQ(effect.getSelectedProgram(), 3);
    EXPECT_TRUE(hostCalls().empty());
    EXPECT_TRUE(view.events.empty());
}

TEST_F(FileOperationsTest, NameOnlyFilesRenameAndKeepValues)
{
    effect.recallProgram(9);
    CProgram named;
    named.setName("Only A Name");
    // The file will contain this 0.99, but its length marks it as name-only, so the value must be
    // ignored.
    named.setValue(4, 0.99f);
    Bytes preset = encodePreset(named);
    // The exact length of 149 selects the older form. At 77 bytes the same content would be an
    // ordinary preset and would overwrite the values.
    preset.resize(149, 0);
    EXPECT_TRUE(loadBytes(preset, false).empty());
    EXPECT_EQ(effect.programName(9), "Only A Name");
    EXPECT_EQ(effect.programName(0), "Only A Name");
    EXPECT_EQ(effect.programs[9].getValue(4), 0.2f) << "FastLim keeps its values";

    // The ID is written here in the opposite byte order to kFileIdBytes, which decoding accepts as
    // well.
    Bytes bank = {'Q', 'Z', 'M', 'K', 55};
    // Name j starts at byte 5 + 24 * j, so N31 sits at 749 and the names end at 773. Zeros then
    // fill the file up to the 4325 bytes that mark a name-only bank.
    for (int j = 0; j < 32; ++j) {
        const std::string name = "N" + std::to_string(j);
        Bytes field(name.begin(), name.end());
        field.resize(24, 0);
        bank.insert(bank.end(), field.begin(), field.end());
    }
    bank.resize(4325, 0);
    // The file holds 32 names for 33 programs, so program 32 must keep both its name and its
    // values.
    const float before32 = effect.programs[32].getValue(5);
    EXPECT_TRUE(loadBytes(bank, true).empty());
    EXPECT_EQ(effect.programName(0), "N0");
    EXPECT_EQ(effect.programName(31), "N31");
    EXPECT_EQ(effect.programName(32), "Bus Comp 3");
    EXPECT_EQ(effect.programs[32].getValue(5), before32);
    EXPECT_EQ(effect.getSelectedProgram(), 0);
}

TEST_F(FileOperationsTest, NanInAFileNeverReachesTheEngine)
{
    CProgram program;
    Bytes bytes = encodePreset(program);
    for (int p = 0; p < kProgramValueCount; ++p) {
        const uint8_t nan[4] = {0x00, 0x00, 0xC0, 0x7F};
        // The values start at byte 29, after 5 header and 24 name bytes, and take four bytes each:
        // value 11 fills bytes 73 to 76, the last of the file. The pattern is 0x7FC00000 in
        // little-endian order, a quiet NaN.
        std::copy(nan, nan + 4, bytes.begin() + 29 + 4 * p);
    }
    EXPECT_TRUE(loadBytes(bytes, false).empty());
    for (int p = 0; p < kProgramValueCount; ++p) {
        EXPECT_EQ(effect.programs[0].getValue(p), 0.0f) << p;
        EXPECT_EQ(effect.parameters[p], 0.0f) << p;
    }
    // The host is checked separately, because a NaN could be sent to it even when the stored and
    // live values are already 0.
    for (const HostCall& call : hostCalls())
        EXPECT_FALSE(std::isnan(call.opt));
}

TEST_F(FileOperationsTest, StopsOfTheCommonStart)
{
    const Bytes before = snapshot(effect);
    // No directory part: the name is kept, the empty directory too, and nothing is done.
    headless::answerNextDialog("bare.zrb");
    files.saveBank(&effect, nullptr);
    EXPECT_STREQ(files.bankFileName, "bare.zrb");
    EXPECT_STREQ(files.lastDirectory, "");
    // No file part.
    headless::answerNextDialog(directory + "/");
    files.loadPreset(&effect, nullptr, &view);
    EXPECT_STREQ(files.presetFileName, "");
    EXPECT_EQ(std::string(files.lastDirectory), directory + "/");
    EXPECT_TRUE(headless::takeShownMessages().empty());
    EXPECT_TRUE(filesIn(directory).empty());
    EXPECT_EQ(snapshot(effect), before);
    // Without a bank nothing is shown at all.
    TestEffect noBank;
    // Freed before the pointer is cleared so the array does not leak; the null pointer is what
    // makes this an effect without a bank.
    delete[] noBank.programs;
    noBank.programs = nullptr;
    // Discards the dialogs of the two operations above, so the check at the end covers only the
    // three calls without a bank or without an effect.
    headless::takeShownDialogs();
    files.loadBank(&noBank, nullptr, &view);
    files.savePreset(&noBank, nullptr);
    files.loadBank(nullptr, nullptr, &view);
    EXPECT_TRUE(headless::takeShownDialogs().empty());
}

TEST_F(FileOperationsTest, FailedSaveLeavesTheOldFileAndSaysSo)
{
    const Bytes oldFile = {'o', 'l', 'd'};
    const headless::WriteFailure stages[] = {headless::WriteFailure::create, headless::WriteFailure::write,
                                             headless::WriteFailure::flush, headless::WriteFailure::replace};
    for (headless::WriteFailure stage : stages) {
        // The old file is written anew for each stage, so one stage cannot hide the result of
        // another. Its three bytes must survive a failure at creating, writing, flushing or
        // replacing, with no temporary file left beside it.
        writeFile(path("keep.zrb"), oldFile);
        headless::failNextWrite(stage);
        headless::answerNextDialog(path("keep.zrb"));
        files.saveBank(&effect, nullptr);
        EXPECT_EQ(readFile(path("keep.zrb")), oldFile) << int(stage);
        EXPECT_EQ(filesIn(directory), std::set<std::string>{"keep.zrb"}) << int(stage);
        EXPECT_EQ(headless::takeShownMessages(), std::vector<std::string>{kSaveFailedMessage}) << int(stage);
    }
    // A directory that does not exist cannot take the file either.
    headless::answerNextDialog(path("gone/x.zrk"));
    files.savePreset(&effect, nullptr);
    EXPECT_EQ(headless::takeShownMessages(), std::vector<std::string>{kSaveFailedMessage});
}

// A real full file system: a tiny tmpfs (needs root and a kernel that allows the mount).
TEST_F(FileOperationsTest, SaveOnAFullFileSystemKeepsTheOldFile)
{
    const std::string mountPoint = path("full");
    ASSERT_EQ(mkdir(mountPoint.c_str(), 0755), 0);
    const std::string mount = "mount -t tmpfs -o size=16k tmpfs '" + mountPoint + "' 2>/dev/null";
    // The user check comes first, so without root the mount command is not even run. On a skip the
    // empty mount point is removed before leaving.
    if (geteuid() != 0 || std::system(mount.c_str()) != 0) {
        rmdir(mountPoint.c_str());
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    const std::string target = mountPoint + "/bank.zrb";
    // As long as a real bank file, so the length alone would not reveal an overwrite; the
    // comparison of contents does.
    const Bytes oldFile(2381, 0x42);
    writeFile(target, oldFile);
    // Fill the rest of the file system.
    {
        FILE* filler = std::fopen((mountPoint + "/filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        std::vector<char> block(512, 0);
        // Each block is flushed at once, because a buffered write can appear to succeed although
        // the file system has no room left. The loop ends at the first short write or failed
        // flush.
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) { }
        std::fclose(filler);
    }
    headless::answerNextDialog(target);
    files.saveBank(&effect, nullptr);
    // Everything is read before the unmount, since the files of a tmpfs vanish with it. The
    // expectations come last, after the mount point is gone.
    const Bytes after = readFile(target);
    const std::set<std::string> left = filesIn(mountPoint);
    const std::vector<std::string> messages = headless::takeShownMessages();
    std::system(("umount '" + mountPoint + "'").c_str());
    rmdir(mountPoint.c_str());
    EXPECT_EQ(after, oldFile);
    EXPECT_EQ(left, (std::set<std::string>{"bank.zrb", "filler"}));
    EXPECT_EQ(messages, std::vector<std::string>{kSaveFailedMessage});
}
