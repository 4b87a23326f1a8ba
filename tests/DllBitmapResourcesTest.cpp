// The real plug-in DLL, loaded as a host loads it, holds every bitmap of the resource
// table as a bitmap resource of the right size, with the bytes of the generated file.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/ResourceTable.h"

namespace {

class DllBitmapResources : public ::testing::Test {
protected:
    static void SetUpTestSuite() { module = LoadLibraryA(MK_PLUGIN_DLL); }
    static void TearDownTestSuite()
    {
        if (module)
            FreeLibrary(module);
        module = nullptr;
    }
    static HMODULE module;
};

HMODULE DllBitmapResources::module = nullptr;

std::vector<char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(DllBitmapResources, EveryTableRowLoadsAtItsSize)
{
    ASSERT_NE(module, nullptr) << "cannot load " << MK_PLUGIN_DLL;
    for (const BitmapResource& r : kBitmapResources) {
        SCOPED_TRACE(r.name);
        HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(r.id));
        ASSERT_NE(bitmap, nullptr);
        BITMAP info = {};
        ASSERT_NE(GetObjectA(bitmap, sizeof info, &info), 0);
        EXPECT_EQ(info.bmWidth, r.width);
        EXPECT_EQ(info.bmHeight, r.height);
        DeleteObject(bitmap);

        HANDLE dib = LoadImageA(module, MAKEINTRESOURCEA(r.id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
        ASSERT_NE(dib, nullptr);
        DIBSECTION section = {};
        ASSERT_EQ(GetObjectA(dib, sizeof section, &section), static_cast<int>(sizeof section));
        EXPECT_EQ(section.dsBmih.biBitCount, 24);
        DeleteObject(dib);
    }
}

// A bitmap resource is the .bmp file without its 14-byte file header.
TEST_F(DllBitmapResources, ResourceBytesAreTheGeneratedFiles)
{
    ASSERT_NE(module, nullptr);
    for (const BitmapResource& r : kBitmapResources) {
        SCOPED_TRACE(r.name);
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(r.id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
        ASSERT_NE(found, nullptr);
        const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
        ASSERT_NE(bytes, nullptr);
        const std::vector<char> file = readFile(std::string(MK_BITMAP_DIR) + "/" + r.name + ".bmp");
        ASSERT_GT(file.size(), 14u);
        ASSERT_EQ(SizeofResource(module, found), file.size() - 14);
        EXPECT_TRUE(std::equal(file.begin() + 14, file.end(), bytes));
    }
}

}  // namespace
