// Whole files as the host and the preset converter write them: through the plug-in's atomic
// write, so a file the user made read-only is kept and no temporary file stays behind.
#include "fxfiles/WholeFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test a directory of its own and removes it with its contents at the end of the scope,
// also when an ASSERT leaves the test early.
struct TemporaryDirectory {
    fs::path path;
    TemporaryDirectory()
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/mk-whole-files-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TemporaryDirectory()
    {
        // The error_code overload reports a failed removal without throwing, which in a destructor
        // would end the program.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

std::string contentsOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t filesIn(const fs::path& directory) { return (size_t)std::distance(fs::directory_iterator(directory), {}); }

}  // namespace

TEST(WholeFiles, WrittenFileReadsBackAndLeavesNothingElse)
{
    TemporaryDirectory dir;
    const std::string path = (dir.path / "bank.fxb").string();
    std::string error;
    ASSERT_TRUE(writeWholeFile(path, {'C', 'c', 'n', 'K'}, error)) << error;
    // The second write finds the file already there, so this tests replacement: five bytes take
    // the place of four.
    ASSERT_TRUE(writeWholeFile(path, {'F', 'x', 'B', 'k', '!'}, error)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readRegularFile(path, 100, bytes, error)) << error;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "FxBk!");
    EXPECT_EQ(filesIn(dir.path), 1u);
}

TEST(WholeFiles, ReadOnlyFileIsKeptAndTheWriteFails)
{
    TemporaryDirectory dir;
    const fs::path path = dir.path / "kept.fxp";
    std::ofstream(path) << "mine";
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string error;
    EXPECT_FALSE(writeWholeFile(path.string(), {'n', 'e', 'w'}, error));
    EXPECT_EQ(error, "cannot write '" + path.string() + "'");
    EXPECT_EQ(contentsOf(path), "mine");
    // A count of one shows that the refused write left no temporary file beside the kept one.
    EXPECT_EQ(filesIn(dir.path), 1u);
}

TEST(WholeFiles, WriteIntoAMissingDirectoryFailsWithTheReason)
{
    TemporaryDirectory dir;
    const std::string path = (dir.path / "no" / "such.fxb").string();
    std::string error;
    EXPECT_FALSE(writeWholeFile(path, {1, 2, 3}, error));
    EXPECT_EQ(error, "cannot write '" + path + "'");
    // The count would be 1 if the write had created the directory "no" on its way.
    EXPECT_EQ(filesIn(dir.path), 0u);
}
