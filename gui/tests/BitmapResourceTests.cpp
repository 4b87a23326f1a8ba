// Every bitmap of the resource table loads through the toolkit at the table's size, and
// its strip splits into the table's number of frames.
#include "gui/CBitmap.h"
#include "platform/headless/HeadlessWindow.h"
#include "resources/ResourceTable.h"

#include <gtest/gtest.h>

namespace {

TEST(BitmapResources, LoadAtTheSizesAndFrameCountsOfTheTable)
{
    headlessGui::reset();
    for (const BitmapResource& row : kBitmapResources) {
        CBitmap* bitmap = new CBitmap(row.id);
        ASSERT_TRUE(bitmap->isLoaded()) << row.name;
        EXPECT_EQ(bitmap->getWidth(), row.width) << row.name;
        EXPECT_EQ(bitmap->getHeight(), row.height) << row.name;
        ASSERT_GT(row.frames, 0) << row.name;
        EXPECT_EQ(bitmap->getHeight() % row.frames, 0) << row.name;
        bitmap->forget();
    }
    EXPECT_EQ(findBitmapResource(4711), nullptr);
}

}  // namespace
