// The control pictures are drawn opaquely over the window background, so each one has to
// continue the background where it sits: the meter cover is the background itself, the
// edges of every knob and switch image are the background under them, and the editor
// puts each picture where it was drawn to sit.
#include <gtest/gtest.h>

#include "ArtworkPlacement.h"
#include "BmpFile.h"
#include "editor/EditorLayout.h"
#include "resources/ResourceTable.h"

#include <stdexcept>

namespace {

using namespace editorLayout;

const ArtworkPlacement* placementOf(int id)
{
    for (const ArtworkPlacement& p : kArtworkPlacements) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

class ArtworkJoin : public ::testing::Test {
protected:
    void SetUp() override
    {
        background = Picture::load(*findBitmapResource(kBitmapBackground));
        ASSERT_EQ(background.width, 400);
    }
    Picture background;
};

TEST_F(ArtworkJoin, EveryPictureHasAPlaceInsideTheWindow)
{
    for (const BitmapResource& r : kBitmapResources) {
        const ArtworkPlacement* p = placementOf(r.id);
        ASSERT_NE(p, nullptr) << r.name;
        EXPECT_GE(p->left, 0) << r.name;
        EXPECT_GE(p->top, 0) << r.name;
        EXPECT_LE(p->left + r.width, background.width) << r.name;
        EXPECT_LE(p->top + r.height / r.frames, background.height) << r.name;
    }
}

TEST_F(ArtworkJoin, MeterCoverIsTheBackgroundUnderIt)
{
    const Picture cover = Picture::load(*findBitmapResource(kBitmapMeterCover));
    const ArtworkPlacement* p = placementOf(kBitmapMeterCover);
    ASSERT_EQ(cover.width, 113);
    for (int y = 0; y < cover.height; ++y) {
        for (int x = 0; x < cover.width; ++x) {
            ASSERT_EQ(cover.at(x, y), background.at(p->left + x, p->top + y)) << x << "," << y;
        }
    }
}

TEST_F(ArtworkJoin, KnobAndSwitchImagesMeetTheBackgroundAtTheirEdges)
{
    for (int id :
         {kBitmapProcessSwitch, kBitmapCompressionKnob, kBitmapTimeKnob, kBitmapOutputKnob, kBitmapRatioKnob}) {
        const BitmapResource& r = *findBitmapResource(id);
        const Picture strip = Picture::load(r);
        ASSERT_EQ(strip.width, r.width) << r.name;
        const ArtworkPlacement* p = placementOf(id);
        const int h = r.height / r.frames;
        int mismatches = 0;
        for (int f = 0; f < r.frames; ++f) {
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < r.width; ++x) {
                    const bool edge = x == 0 || y == 0 || x == r.width - 1 || y == h - 1;
                    if (edge && strip.at(x, f * h + y) != background.at(p->left + x, p->top + y))
                        ++mismatches;
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << r.name;
    }
}

// The editor shows every control picture exactly where the artwork was drawn to sit.
TEST_F(ArtworkJoin, EditorPlacesEveryControlPictureWhereItWasDrawn)
{
    for (const MainControl& c : kMainControls) {
        if (c.kind == MainKind::about)
            continue;  // a click area; its picture covers the window from (0, 0)
        const ArtworkPlacement* p = placementOf(c.bitmapId);
        ASSERT_NE(p, nullptr) << c.bitmapId;
        EXPECT_EQ(p->left, c.left) << c.bitmapId;
        EXPECT_EQ(p->top, c.top) << c.bitmapId;
    }
    EXPECT_EQ(placementOf(kBitmapMeterCover)->left, kMeterCoverX);
    EXPECT_EQ(placementOf(kBitmapMeterCover)->top, kMeterCoverY);
    for (const BarControl& c : kBarControls) {
        if (c.bitmapId == 0 || c.bitmapId == kBitmapBackground)
            continue;  // the name field shows the background itself
        const ArtworkPlacement* p = placementOf(c.bitmapId);
        ASSERT_NE(p, nullptr) << c.bitmapId;
        const Box r = barRect(c, background.height);
        EXPECT_EQ(p->left, r.left) << c.bitmapId;
        EXPECT_EQ(p->top, r.top) << c.bitmapId;
    }
}

const BarControl& barControl(BarKind kind)
{
    for (const BarControl& c : kBarControls)
        if (c.kind == kind)
            return c;
    throw std::logic_error("no such preset-bar control");
}

void expectSameBox(const ArtworkBox& drawn, const Box& placed, const char* what)
{
    EXPECT_EQ(drawn.left, placed.left) << what;
    EXPECT_EQ(drawn.top, placed.top) << what;
    EXPECT_EQ(drawn.right, placed.right) << what;
    EXPECT_EQ(drawn.bottom, placed.bottom) << what;
}

// The meter's printed scale is centred where the editor turns its needle, and the name
// field, the program menu and the about screen's version text sit on what was drawn for them.
TEST_F(ArtworkJoin, PrintedGeometryIsTheEditorsOwn)
{
    EXPECT_EQ(kArtworkGeometry.needlePivotX, kNeedlePivotX);
    EXPECT_EQ(kArtworkGeometry.needlePivotY, kNeedlePivotY);
    EXPECT_EQ(kArtworkGeometry.needleInnerRadius, kNeedleInnerRadius);
    EXPECT_EQ(kArtworkGeometry.needleOuterRadius, kNeedleOuterRadius);
    expectSameBox(kArtworkGeometry.nameField, barRect(barControl(BarKind::nameField), background.height), "name field");
    expectSameBox(kArtworkGeometry.programMenu, barRect(barControl(BarKind::programMenu), background.height),
                  "program menu");
    expectSameBox(kArtworkGeometry.aboutVersion, kAboutVersionBox, "about version text");
    EXPECT_EQ(kArtworkGeometry.nameFieldColour[0], kNameFieldColour.red);
    EXPECT_EQ(kArtworkGeometry.nameFieldColour[1], kNameFieldColour.green);
    EXPECT_EQ(kArtworkGeometry.nameFieldColour[2], kNameFieldColour.blue);
    EXPECT_EQ(kArtworkGeometry.presetBarTop, background.height - kPresetBarHeight);
}

// The text field fills its box with the name field colour; the background under it (which
// shows while no field is open) has that colour too, inside the shadow along its top and
// left edges, and the recess around it does not.
TEST_F(ArtworkJoin, BackgroundUnderTheNameFieldIsTheFieldsColour)
{
    const Box r = barRect(barControl(BarKind::nameField), background.height);
    const uint32_t colour =
        uint32_t(kNameFieldColour.red) << 16 | uint32_t(kNameFieldColour.green) << 8 | uint32_t(kNameFieldColour.blue);
    int mismatches = 0;
    for (int y = r.top + 2; y < r.bottom; ++y)
        for (int x = r.left + 2; x < r.right; ++x)
            mismatches += background.at(x, y) != colour;
    EXPECT_EQ(mismatches, 0);
    for (int y = r.top; y < r.bottom; ++y) {
        EXPECT_NE(background.at(r.left - 1, y), colour) << y;
        EXPECT_NE(background.at(r.right, y), colour) << y;
    }
}

}  // namespace
