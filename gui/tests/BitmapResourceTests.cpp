// Every bitmap of the resource table loads through the toolkit at the table's size, and
// its strip splits into the table's number of frames.
#include "ArtworkPlacement.h"
#include "gui/CBitmap.h"
#include "gui/Zoom.h"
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

namespace {

// At every zoom level above 100 % each picture is drawn for the device pixels that the
// toolkit gives its place in the window (gui/Zoom.h), frame by frame, and the edges of
// every control frame are the background under them, so no seam shows at any level.
class ZoomedBitmapResources : public ::testing::TestWithParam<int> { };

TEST_P(ZoomedBitmapResources, FillTheirPlaceAndMeetTheBackground)
{
    headlessGui::reset();
    const int percent = GetParam();
    CBitmap* background = new CBitmap(kBitmapBackground);
    ASSERT_TRUE(background->hasLevel(percent));
    Canvas back;
    CPoint backOffset;
    ASSERT_TRUE(background->levelSource(percent, CPoint(0, 0), back, backOffset));
    EXPECT_EQ(back.width, zoom::toDevice(400, percent));
    EXPECT_EQ(back.height, zoom::toDevice(309, percent));
    for (const BitmapResource& row : kBitmapResources) {
        const ArtworkPlacement* place = nullptr;
        for (const ArtworkPlacement& p : kArtworkPlacements)
            if (p.id == row.id)
                place = &p;
        ASSERT_NE(place, nullptr) << row.name;
        CBitmap* bitmap = new CBitmap(row.id);
        const int unitFrame = row.height / row.frames;
        const CRect device =
            zoom::toDevice(CRect(place->left, place->top, place->left + row.width, place->top + unitFrame), percent);
        // The buttons and the rocker are drawn whole (their own rounded bodies).
        const bool overBackground = row.id == kBitmapProcessSwitch || row.id == kBitmapCompressionKnob ||
                                    row.id == kBitmapTimeKnob || row.id == kBitmapOutputKnob ||
                                    row.id == kBitmapRatioKnob || row.id == kBitmapMeterCover;
        for (int f = 0; f < row.frames; ++f) {
            Canvas frame;
            CPoint offset;
            ASSERT_TRUE(bitmap->levelSource(percent, CPoint(0, f * unitFrame), frame, offset)) << row.name << " " << f;
            EXPECT_EQ(offset.h, 0);
            EXPECT_EQ(offset.v, 0);
            ASSERT_EQ(frame.width, device.width()) << row.name;
            ASSERT_EQ(frame.height, device.height()) << row.name;
            if (!overBackground)
                continue;
            int mismatches = 0;
            for (int y = 0; y < frame.height; ++y)
                for (int x = 0; x < frame.width; ++x) {
                    const bool edge = x == 0 || y == 0 || x == frame.width - 1 || y == frame.height - 1;
                    if (edge && frame.row(y)[x] != back.row(device.top + y)[device.left + x])
                        ++mismatches;
                }
            EXPECT_EQ(mismatches, 0) << row.name << " frame " << f << " at " << percent << " %";
        }
        bitmap->forget();
    }
    background->forget();
}

INSTANTIATE_TEST_SUITE_P(AboveOneHundred, ZoomedBitmapResources, ::testing::Values(125, 150, 175, 200, 250, 300));

TEST(ZoomedBitmapResources, NoneBelowOrBetweenTheLevels)
{
    headlessGui::reset();
    CBitmap* background = new CBitmap(kBitmapBackground);
    EXPECT_TRUE(background->hasLevel(100));
    EXPECT_FALSE(background->hasLevel(110));
    EXPECT_FALSE(background->hasLevel(400));
    background->forget();
}

TEST(ZoomedPictureForm, RefusesDamagedHeadersAndStreams)
{
    int w = 0, h = 0, n = 0;
    const unsigned char shortHeader[] = {'M', 'K', 'Z', '1', 1, 0, 0, 0};
    EXPECT_FALSE(readZoomedHeader(shortHeader, sizeof shortHeader, w, h, n));
    // One frame of 1 x 1 whose table points past the end.
    const unsigned char pastEnd[] = {'M', 'K', 'Z', '1', 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 24, 0, 0, 0, 9, 0, 0, 0};
    ASSERT_TRUE(readZoomedHeader(pastEnd, sizeof pastEnd, w, h, n));
    std::vector<uint8_t> rgb;
    EXPECT_FALSE(inflateZoomedFrame(pastEnd, sizeof pastEnd, 0, nullptr, rgb));
    EXPECT_FALSE(inflateZoomedFrame(pastEnd, sizeof pastEnd, 1, nullptr, rgb));
}

}  // namespace
