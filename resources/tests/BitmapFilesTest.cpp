// The generated pictures against the resource table: every row has its file, in the
// 24-bit layout the resource compiler and the toolkit expect, at the table's size, and
// the native build embeds exactly those bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "resources/EmbeddedBitmaps.h"
#include "resources/ResourceTable.h"

// Names the row in test output (found by argument-dependent lookup, so outside the namespace).
void PrintTo(const BitmapResource& r, std::ostream* os) { *os << r.id << " " << r.name; }

namespace {

uint32_t u32(const std::vector<unsigned char>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint16_t u16(const std::vector<unsigned char>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

class BitmapResourceTest : public ::testing::TestWithParam<BitmapResource> { };

TEST_P(BitmapResourceTest, FileIsA24BitBitmapOfTheTableSize)
{
    const BitmapResource& r = GetParam();
    const std::vector<unsigned char> file = readBitmapFile(r);
    ASSERT_GE(file.size(), 54u) << r.name << ".bmp is missing or truncated";
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(u32(file, 2), file.size());
    EXPECT_EQ(u32(file, 10), 54u) << "pixels follow the headers directly";
    EXPECT_EQ(u32(file, 14), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(static_cast<int32_t>(u32(file, 18)), r.width);
    EXPECT_EQ(static_cast<int32_t>(u32(file, 22)), r.height) << "positive: rows bottom-up";
    EXPECT_EQ(u16(file, 26), 1);
    EXPECT_EQ(u16(file, 28), 24);
    EXPECT_EQ(u32(file, 30), 0u) << "uncompressed";
    EXPECT_EQ(file.size(), 54 + bmpRowBytes(r.width) * r.height);
    EXPECT_EQ(r.height % r.frames, 0) << r.name;
}

TEST_P(BitmapResourceTest, EmbeddedBytesAreTheFile)
{
    const BitmapResource& r = GetParam();
    const unsigned char* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(embeddedBitmapData(r.id, &data, &size));
    const std::vector<unsigned char> file = readBitmapFile(r);
    ASSERT_EQ(size, file.size());
    EXPECT_EQ(std::memcmp(data, file.data(), size), 0);
}

// Each image of a strip shows another state: no two neighbours are the same picture.
TEST_P(BitmapResourceTest, NeighbouringFramesDiffer)
{
    const BitmapResource& r = GetParam();
    const std::vector<unsigned char> file = readBitmapFile(r);
    ASSERT_EQ(file.size(), 54 + bmpRowBytes(r.width) * r.height);
    const size_t frameBytes = bmpRowBytes(r.width) * (r.height / r.frames);
    for (int f = 0; f + 1 < r.frames; ++f) {
        const unsigned char* a = file.data() + 54 + frameBytes * f;  // rows bottom-up: any order of neighbours
        EXPECT_NE(std::memcmp(a, a + frameBytes, frameBytes), 0) << r.name << " images " << f << " and " << f + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BitmapResourceTest, ::testing::ValuesIn(kBitmapResources),
                         [](const ::testing::TestParamInfo<BitmapResource>& info) {
                             return std::string(info.param.name);
                         });

TEST(ResourceTable, FindsEveryRowByIdAndNothingElse)
{
    for (const BitmapResource& r : kBitmapResources)
        EXPECT_EQ(findBitmapResource(r.id), &r);
    for (int id : {0, -1, 12127, 12131, 12201, 19990, 20000}) {
        EXPECT_EQ(findBitmapResource(id), nullptr) << id;
        EXPECT_FALSE(embeddedBitmapData(id, nullptr, nullptr)) << id;
    }
}

}  // namespace
