/*
 * Hand-computed rectangles check the scaling, clipping and zoom arithmetic of stage planes. The
 * sprite tests write a source and a destination into one global plane, run ComputePlaneBounds and
 * read the screen bounds and trimmed source back from that same plane. The zoom test does the same
 * on plane 0 with ComputeZoomRect, with the picture size also set in the slot table. As the planes
 * are global, the fixture resets them before and after each test.
 */
#include "script/stage/plane_geometry.h"

#include <gtest/gtest.h>

#include "platform/graphics/display_state.h"
#include "script/stage/stage_planes.h"

namespace {

// Ties go toward positive infinity: 2.5 becomes 3, and -1.5 becomes -1, where rounding away from
// zero would give -2.
TEST(PlaneGeometry, ScaleRectRoundsHalfUp) {
  struct {
    Rect in;
    double sx, sy;
    Rect out;
  } cases[] = {
      {{0, 0, 1280, 720}, 0.5, 0.5, {0, 0, 640, 360}},
      {{0, 0, 1280, 720}, 1.5, 1.5, {0, 0, 1920, 1080}},
      {{1, 3, 5, 7}, 0.5, 0.5, {1, 2, 3, 4}},
      {{-3, 0, 3, 1}, 0.5, 1.0, {-1, 0, 2, 1}},
  };
  for (auto& c : cases) {
    Rect r;
    ScaleRect(&c.in, &r, c.sx, c.sy);
    EXPECT_EQ(c.out.left, r.left);
    EXPECT_EQ(c.out.top, r.top);
    EXPECT_EQ(c.out.right, r.right);
    EXPECT_EQ(c.out.bottom, r.bottom);
  }
}

class SpriteBounds : public ::testing::Test {
 protected:
  void SetUp() override { ResetStagePlanes(); }
  void TearDown() override { ResetStagePlanes(); }
  // Sprite numbers given to ComputePlaneBounds start at 0 and planes at 1, so sprite 0 is the
  // plane filled here.
  StagePlane& Sprite(Rect dst, i32 w, i32 h) {
    StagePlane& p = StagePlanes[1];
    p.present = 1;
    p.srcRect = {0, 0, w, h};
    p.dstRect = dst;
    return p;
  }
};

// The centre stays at (100 + 500) / 2 = 300, so a width of 200 spans 200 to 400; the height of 300
// grows down from 50.
TEST_F(SpriteBounds, HalfSizeKeepsHorizontalCentreAndTop) {
  StagePlane& p = Sprite({100, 50, 500, 650}, 400, 600);
  ComputePlaneBounds(0, 0.5, 0.5, 0.0);
  EXPECT_EQ(1u, p.boundsValid);
  EXPECT_EQ(200, p.transformBounds.left);
  EXPECT_EQ(400, p.transformBounds.right);
  EXPECT_EQ(50, p.transformBounds.top);
  EXPECT_EQ(350, p.transformBounds.bottom);
}

TEST_F(SpriteBounds, AnchorScalesAboutTheSharedCentre) {
  StagePlane& p = Sprite({200, 300, 400, 500}, 200, 200);
  PlaneScaleAnchor = 1;
  PlaneScaleCentre = {640, 360};
  ComputePlaneBounds(0, 1.5, 1.5, 0.0);
  // left 200 - trunc((200 - 640) * -0.5) = -20, top 300 - trunc((300 - 360) * -0.5) = 270.
  EXPECT_EQ(0, p.transformBounds.left);
  // The right edge is -20 + 300 = 280: the left edge is cut at the screen border without shifting
  // the right one.
  EXPECT_EQ(280, p.transformBounds.right);
  EXPECT_EQ(270, p.transformBounds.top);
  EXPECT_EQ(570, p.transformBounds.bottom);
  // The 20 cut pixels of 300 trim the source by trunc(20 / 300 * 200).
  EXPECT_EQ(13, p.transformSource.left);
  EXPECT_EQ(0, p.transformSource.top);
}

TEST_F(SpriteBounds, QuarterTurnExchangesWidthAndHeight) {
  StagePlane& p = Sprite({400, 100, 600, 400}, 200, 300);
  ComputePlaneBounds(0, 1.0, 1.0, 90.0);
  EXPECT_EQ(300, p.transformBounds.right - p.transformBounds.left);
  EXPECT_EQ(200, p.transformBounds.bottom - p.transformBounds.top);
  // Both centres are half sizes, the target's taken from the turned 300 x 200 box and the source's
  // from the unturned 200 x 300 picture.
  EXPECT_DOUBLE_EQ(150.0, p.rotateTargetCentre[0]);
  EXPECT_DOUBLE_EQ(100.0, p.rotateSourceCentre[0]);
  EXPECT_DOUBLE_EQ(150.0, p.rotateSourceCentre[1]);
}

TEST_F(SpriteBounds, PushedHalfOffTheLeftKeepsItsVisibleHalf) {
  StagePlane& p = Sprite({-100, 0, 100, 300}, 200, 300);
  ComputePlaneBounds(0, 1.0, 1.0, 0.0);
  EXPECT_EQ(0, p.transformBounds.left);
  EXPECT_EQ(100, p.transformBounds.right);
  EXPECT_EQ(100, p.transformSource.left);
  EXPECT_EQ(200, p.transformSource.right);
  // This is the same plane as p, and Sprite leaves boundsValid alone, so ComputePlaneBounds itself
  // must mark a wholly hidden sprite invalid.
  StagePlane& off = Sprite({-500, 0, -300, 300}, 200, 300);
  ComputePlaneBounds(0, 1.0, 1.0, 0.0);
  EXPECT_EQ(0u, off.boundsValid);
}

TEST_F(SpriteBounds, BackgroundZoomStaysInsideThePicture) {
  SlotInfos[kSlotBackground] = SlotInfo{1, 1280, 720};
  StagePlane& p = StagePlanes[0];
  p.srcRect = {0, 0, 1280, 720};
  // A zoom of 2 shows 1280 / 2 = 640 by 360 source pixels, so the window starts at 640 - 320 = 320
  // and 360 - 180 = 180.
  ComputeZoomRect(2.0, 2.0, 640, 360);
  EXPECT_EQ(320, p.transformSource.left);
  EXPECT_EQ(180, p.transformSource.top);
  EXPECT_EQ(960, p.transformSource.right);
  ComputeZoomRect(2.0, 2.0, 1200, 700);  // pushed back so that it ends at the edge
  EXPECT_EQ(1280, p.transformSource.right);
  EXPECT_EQ(640, p.transformSource.left);
  EXPECT_EQ(720, p.transformSource.bottom);
  // A scale of 0 has no finite source window, so the bounds become invalid.
  ComputeZoomRect(0.0, 2.0, 640, 360);
  EXPECT_EQ(0u, p.boundsValid);
  // The fixture resets only the planes, so the slot entry has to be cleared here.
  SlotInfos[kSlotBackground] = SlotInfo{};
}

}  // namespace
