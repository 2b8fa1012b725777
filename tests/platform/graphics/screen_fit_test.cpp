/*
 * Checks where a 1280x720 game picture lands in windows of other shapes, and how points convert
 * between the two. A test creates a fit for a mode and size, compares its quad, source rectangle,
 * mode or converted points with expected values, then destroys it. CycleScaleMode and
 * WindowToGamePoint take no fit and work on the global ScreenFitObject, so tests of these set it
 * beforehand and null it once the last fit is gone.
 */
#include "platform/graphics/screen_fit.h"

#include <gtest/gtest.h>

namespace {

struct Corners {
  float left, top, right, bottom;
};

// Two opposite corners are enough to give all four edges; the other two corners are compared with
// these separately.
Corners QuadOf(const ScreenFit* f) { return {f->quad[0].x, f->quad[0].y, f->quad[2].x, f->quad[2].y}; }

struct QuadCase {
  const char* name;
  int mode, w, h;
  Corners unshifted;  // before the half-pixel shift
  Rect source;
};

TEST(ScreenFit, QuadAndSourceForEachModeAndShape) {
  // Pillarbox at 2560x1080 scales by 1080/720 = 1.5, so the picture is 1920 wide with (2560 -
  // 1920) / 2 = 320 left on each side. Fill at 1024x768 scales by 768/720 = 16/15, so just 1024 *
  // 15/16 = 960 columns fit and the source loses 160 on each side.
  const QuadCase cases[] = {
      {"16:9 keep aspect fills", 1, 1920, 1080, {0, 0, 1920, 1080}, {0, 0, 1280, 720}},
      {"4:3 keep aspect letterbox", 1, 1024, 768, {0, 96, 1024, 672}, {0, 0, 1280, 720}},
      {"wide keep aspect pillarbox", 1, 2560, 1080, {320, 0, 2240, 1080}, {0, 0, 1280, 720}},
      {"4:3 stretch", 0, 1024, 768, {0, 0, 1024, 768}, {0, 0, 1280, 720}},
      {"4:3 fill cuts the sides", 2, 1024, 768, {0, 0, 1024, 768}, {160, 0, 1120, 720}},
      {"wide fill cuts top and bottom", 2, 2560, 1080, {0, 0, 2560, 1080}, {0, 90, 1280, 630}},
      {"unscaled centred", 3, 1920, 1080, {320, 180, 1600, 900}, {0, 0, 1280, 720}},
      {"unscaled in a small window overhangs", 3, 800, 600, {-240, -60, 1040, 660}, {0, 0, 1280, 720}},
  };
  for (const QuadCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenFit* f = CreateScreenFit(c.mode, c.w, c.h, c.w, c.h);
    // Half a window pixel, measured in game pixels. At 1024x768 that is 0.625 across and 0.46875
    // down, so the letterbox top of 96 is expected at 95.53125.
    float sx = 0.5f * 1280 / c.w, sy = 0.5f * 720 / c.h;
    Corners q = QuadOf(f);
    EXPECT_NEAR(q.left, c.unshifted.left - sx, 1e-3);
    EXPECT_NEAR(q.top, c.unshifted.top - sy, 1e-3);
    EXPECT_NEAR(q.right, c.unshifted.right - sx, 1e-3);
    EXPECT_NEAR(q.bottom, c.unshifted.bottom - sy, 1e-3);
    // The corners run clockwise from the top left, so 1 shares the right edge with 2 and the top
    // with 0, while 3 shares the left edge with 0 and the bottom with 2.
    EXPECT_EQ(f->quad[1].x, f->quad[2].x);
    EXPECT_EQ(f->quad[1].y, f->quad[0].y);
    EXPECT_EQ(f->quad[3].x, f->quad[0].x);
    EXPECT_EQ(f->quad[3].y, f->quad[2].y);
    EXPECT_EQ(f->source.left, c.source.left);
    EXPECT_EQ(f->source.top, c.source.top);
    EXPECT_EQ(f->source.right, c.source.right);
    EXPECT_EQ(f->source.bottom, c.source.bottom);
    DestroyScreenFit(f);
  }
}

// The next mode depends on the screen size as well as on the current mode: starting from mode 2, a
// 1280x720 screen stays there, but a 1024x768 one moves on to 3.
TEST(ScreenFit, CyclingModes) {
  ScreenFitObject = CreateScreenFit(1, 1920, 1080, 1920, 1080);
  CycleScaleMode();
  EXPECT_EQ(ScreenFitObject->mode, 3);
  CycleScaleMode();
  EXPECT_EQ(ScreenFitObject->mode, 0);
  CycleScaleMode();
  EXPECT_EQ(ScreenFitObject->mode, 3);
  DestroyScreenFit(ScreenFitObject);

  ScreenFitObject = CreateScreenFit(2, 1280, 720, 1280, 720);
  CycleScaleMode();
  EXPECT_EQ(ScreenFitObject->mode, 2);
  DestroyScreenFit(ScreenFitObject);

  ScreenFitObject = CreateScreenFit(2, 1024, 768, 1024, 768);
  CycleScaleMode();
  EXPECT_EQ(ScreenFitObject->mode, 3);
  // Unscaled, the left edge is (1024 - 1280) / 2 = -128, less the half-pixel shift of 0.625.
  EXPECT_NEAR(ScreenFitObject->quad[0].x, -128.625f, 1e-4);  // the quad follows the mode
  CycleScaleMode();
  EXPECT_EQ(ScreenFitObject->mode, 0);
  DestroyScreenFit(ScreenFitObject);
  ScreenFitObject = nullptr;
}

struct PointCase {
  int mode;
  int wx, wy;  // window point
  int gx, gy;  // game point
};

// A 1024x768 window: every mode scales or places the picture differently.
TEST(ScreenFit, WindowToGamePointsAt1024x768) {
  // In mode 2 the point 1023,767 gives 1023 * 15/16 + 160 = 1119.06 and 767 * 15/16 = 719.06,
  // which truncate to the last visible column and row.
  const PointCase cases[] = {
      {0, 512, 384, 640, 359},    // x scale 0.8, y scale 16/15
      {0, 0, 0, 0, 0},
      {1, 512, 384, 640, 360},    // letterbox: 96 rows of border above
      {1, 10, 50, 12, -57},       // above the picture: negative, truncated toward zero
      {2, 0, 0, 160, 0},          // both scales 16/15, 160 columns cut on the left
      {2, 1023, 767, 1119, 719},
      {3, 0, 0, 128, -24},        // unscaled: the picture overhangs by 128 columns
      {3, 512, 384, 640, 359},
  };
  for (const PointCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " at " << c.wx << "," << c.wy);
    ScreenFitObject = CreateScreenFit(c.mode, 1024, 768, 1024, 768);
    int x = c.wx, y = c.wy;
    WindowToGamePoint(&x, &y);
    EXPECT_EQ(x, c.gx);
    EXPECT_EQ(y, c.gy);
    DestroyScreenFit(ScreenFitObject);
  }
  ScreenFitObject = nullptr;
}

// Game points taken to the window and back land within two pixels of
// themselves (each way truncates) in every mode and at several window sizes.
TEST(ScreenFit, GameToWindowAndBack) {
  const int sizes[][2] = {{1024, 768}, {960, 600}, {1920, 1080}, {2560, 1080}, {1280, 720}};
  const int points[][2] = {{0, 0}, {640, 360}, {1279, 719}, {200, 600}};
  for (auto& s : sizes) {
    for (int mode = 0; mode < 4; ++mode) {
      ScreenFit* f = CreateScreenFit(mode, s[0], s[1], s[0], s[1]);
      for (auto& p : points) {
        // Filling cuts part of the picture away. At 1024x768 the source spans columns 160 to 1120,
        // so 0,0 and 1279,719 are skipped while 640,360 and 200,600 are still converted.
        if (mode == 2 && (p[0] < f->source.left || p[0] >= f->source.right || p[1] < f->source.top ||
                          p[1] >= f->source.bottom))
          continue;  // cut off: not on screen
        SCOPED_TRACE(::testing::Message() << s[0] << "x" << s[1] << " mode " << mode << " point " << p[0] << ","
                                          << p[1]);
        int x = p[0], y = p[1];
        FitGameToWindowPoint(f, &x, &y);
        FitWindowToGamePoint(f, &x, &y);
        EXPECT_NEAR(x, p[0], 2);
        EXPECT_NEAR(y, p[1], 2);
      }
      DestroyScreenFit(f);
    }
  }
}

// With the window as large as the picture, the scale is 1 and the border 0, so the result must be
// exact, without the two pixels of slack allowed for the round trip.
TEST(ScreenFit, UnscaledAt1280x720GivesThePointBack) {
  ScreenFit* f = CreateScreenFit(3, 1280, 720, 1280, 720);
  for (int v : {0, 1, 359, 719}) {
    int x = v, y = v;
    FitWindowToGamePoint(f, &x, &y);
    EXPECT_EQ(x, v);
    EXPECT_EQ(y, v);
  }
  DestroyScreenFit(f);
}

TEST(ScreenFit, NoFitOrEmptyScreenLeavesPointsAlone) {
  ScreenFitObject = nullptr;
  int x = 17, y = 23;
  WindowToGamePoint(&x, &y);
  EXPECT_EQ(x, 17);
  EXPECT_EQ(y, 23);
  // A width and height of 0 leave no scale to divide by; creation and both conversions have to get
  // through that.
  ScreenFit* f = CreateScreenFit(1, 0, 0, 0, 0);
  FitWindowToGamePoint(f, &x, &y);
  FitGameToWindowPoint(f, &x, &y);
  DestroyScreenFit(f);
}

}  // namespace
