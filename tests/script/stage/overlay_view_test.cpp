/*
 * Checks the overlay picture, the stage view and the refusal of a wrong-sized rule mask by drawing
 * into the screen image and reading pixels and state back. The fixture writes a small archive of
 * pictures and masks, holds the host clock at a fixed time and resets the global overlay and view
 * blocks. Overlay calls are handed their time, while view tweens take their start from the host
 * clock, so a test must drive the clock before it starts or updates them.
 */
#include <gtest/gtest.h>

#include "platform/files/files_fixture.h"
#include "platform/graphics/display_device.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "platform/graphics/system_pictures.h"
#include "script/stage/transitions.h"
#include "script/stage/overlay_picture.h"
#include "script/stage/screen_effect.h"
#include "script/stage/screen_ops.h"
#include "script/stage/stage_planes.h"
#include "support/display_fixture.h"

namespace {

// Start of the driven clock; the times below are absolute, written as this base plus the
// milliseconds elapsed.
constexpr u32 kT0 = 300000;

// The planes lie one after another, w * h bytes each, in the order blue, green, red.
ZelWriteFrame Solid(u32 w, u32 h, u8 b, u8 g, u8 r) {
  ZelWriteFrame f{w, h, 0, 0, 0, {}, {}};
  f.planes.resize(size_t(w) * h * 3);
  std::fill(f.planes.begin(), f.planes.begin() + w * h, b);
  std::fill(f.planes.begin() + w * h, f.planes.begin() + 2 * w * h, g);
  std::fill(f.planes.begin() + 2 * w * h, f.planes.end(), r);
  return f;
}

// One byte per pixel with a grey palette, the 8-bit form the .msk entries are built from.
ZelWriteFrame Mask(u32 w, u32 h, u8 v) {
  ZelWriteFrame f{w, h, 0, 0, 0, std::vector<u8>(size_t(w) * h, v), GreyPalette()};
  return f;
}

// Pictures in the installation folder's image archive; the screen image dark.
class OverlayAndView : public InstallFolder {
 protected:
  void SetUp() override {
    InstallFolder::SetUp();
    window_ = CreateTestWindow(320, 200);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(InitDisplayWindowed(window_, 0), 1);
    HostClockDrive(kT0);
    // Only card is a usable pair: nomask has no .msk entry, and the mask of small is 20 wide
    // against a picture 40 wide.
    WriteArchive("CHIP.ARC", {{"card.zel", BuildZel("ZELF", 24, {Solid(40, 20, 0, 0, 255)})},
                              {"card.msk", BuildZel("ZELF", 8, {Mask(40, 20, 255)})},
                              {"nomask.zel", BuildZel("ZELF", 24, {Solid(40, 20, 0, 0, 255)})},
                              {"small.zel", BuildZel("ZELF", 24, {Solid(40, 20, 0, 0, 255)})},
                              {"small.msk", BuildZel("ZELF", 8, {Mask(20, 20, 255)})}});
    CreateSlotSurface(kSlotScreenImage, 1280, 720);
    // These blocks are globals that outlive a test, so each test starts from empty ones.
    OverlayPicture = OverlayPictureBlock{};
    ViewState = ViewStateBlock{};
  }
  void TearDown() override {
    FreeOverlayPicture();
    FreeMaskBuffer(&ViewMask);
    ViewState = ViewStateBlock{};
    HostClockRelease();
    ReleaseDisplay();
    DestroyTestWindow(window_);
    InstallFolder::TearDown();
  }
  static u32 At(int x, int y) { return ReadSurfacePixel(GetSlotSurface(kSlotScreenImage), x, y) & 0xFFFFFF; }
  // Where the red card lies on a black screen after drawing at now.
  static Point DrawnAt(u32 now) {
    // The scan takes the first pixel that is not black as the card's top left corner, so the
    // previous drawing must be wiped first.
    FillSlotColor(kSlotScreenImage, 0);
    DrawOverlayPicture(now);
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x)
        if (At(x, y)) return Point{x, y};
    return Point{-1, -1};
  }
  HostWindow* window_ = nullptr;
};

TEST_F(OverlayAndView, OverlaySlidesOnTheClockAndJumpsForNoDuration) {
  ASSERT_EQ(LoadOverlayPicture(0, 0, "card"), 1);
  SlideOverlayPicture(100, 50, 1000, kT0);
  // Halfway through 1000 ms the slide from (0, 0) to (100, 50) stands at (50, 25).
  EXPECT_EQ(DrawnAt(kT0 + 500).x, 50);
  EXPECT_EQ(DrawnAt(kT0 + 500).y, 25);
  EXPECT_EQ(DrawnAt(kT0 + 1000).x, 100);
  // The draw that reaches the end time also ends the slide.
  EXPECT_EQ(OverlayPicture.slide.moving, 0u);
  // The target is a position, not a distance: from (100, 50) the card lands on (10, 20).
  SlideOverlayPicture(10, 20, 0, kT0 + 2000);
  const Point p = DrawnAt(kT0 + 2000);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
}

// A failed load, also of a second picture over a shown one, leaves no overlay.
TEST_F(OverlayAndView, OverlayThatCannotBeLoadedLeavesNothingOn) {
  // In turn: no mask, a mask of another size, no such entry, and a name that is too long. The card
  // is loaded anew each time so that there is something to leave behind.
  for (const char* name : {"nomask", "small", "missing", "a_name_far_too_long"}) {
    ASSERT_EQ(LoadOverlayPicture(0, 0, "card"), 1);
    EXPECT_EQ(LoadOverlayPicture(0, 0, name), 0) << name;
    EXPECT_EQ(IsOverlayPictureOn(), 0u) << name;
    EXPECT_EQ(OverlayMask.raw, nullptr) << name;
    EXPECT_EQ(GetSlotSurface(kSlotOverlay), nullptr) << name;
    FreeOverlayPicture();
  }
}

TEST_F(OverlayAndView, ViewTweensFollowTheClockAndTheirEasing) {
  CreateSlotSurface(kSlotView, 400, 300);
  ViewState.on = 1;
  ViewState.full = Rect{0, 0, 400, 300};
  ViewState.src = Rect{0, 0, 100, 80};
  ViewState.dst = Rect{200, 100, 300, 180};
  // The source is 100 wide in a picture 400 wide, so left stops at 400 - 100 = 300; top 100 fits,
  // as 100 + 80 is within 300.
  StartViewTween1(1000, 100, 1000);  // kept inside the picture: (300, 100)
  // The destination moves by a distance, from (200, 100) to (300, 60). Ease-out at half time gives
  // 1 - 0.5 * 0.5 = 0.75, hence 275 and 70.
  StartViewTween2(100, -40, 1000, 1, 0, 0, 0);
  HostClockDrive(kT0 + 500);
  UpdateViewTweens();
  EXPECT_EQ(ViewState.src.left, 150);
  EXPECT_EQ(ViewState.src.top, 50);
  EXPECT_EQ(ViewState.src.right - ViewState.src.left, 100);
  EXPECT_EQ(ViewState.dst.left, 275);  // ease-out: 0.75 of the way
  EXPECT_EQ(ViewState.dst.top, 70);
  HostClockDrive(kT0 + 1000);
  UpdateViewTweens();
  EXPECT_EQ(ViewState.src.left, 300);
  EXPECT_EQ(ViewState.dst.left, 300);
  EXPECT_EQ(ViewState.tween1On + ViewState.tween2On, 0u);
  EXPECT_EQ(ViewState.on, 1u);

  // Starts at the clock's present kT0 + 1000, so its 400 ms end at kT0 + 1400.
  StartViewTween2(-50, 0, 400, 0, 0, -1, 400);  // fade out and turn off
  HostClockDrive(kT0 + 1400);
  UpdateViewTweens();
  EXPECT_EQ(ViewState.on, 0u);
  EXPECT_EQ(ViewState.dst.left, 250);

  // The finished fade-out turned the view off, so it is turned on again by hand.
  ViewState.on = 1;
  StartViewTween1(0, 0, 0);  // no duration: there at once
  EXPECT_EQ(ViewState.src.left, 0);
  EXPECT_EQ(ViewState.tween1On, 0u);
  // 350 + 100 passes the picture's width of 400: the source is refused and the view goes off.
  EXPECT_EQ(SetViewSource(350, 0, 100, 80), 0);
  EXPECT_EQ(ViewState.on, 0u);
}

TEST_F(OverlayAndView, ViewFadesInThroughItsMask) {
  CreateSlotSurface(kSlotView, 400, 300);
  // A fill colour has red in its low byte, whereas a pixel read back has red in bits 16 to 23,
  // hence the shift below.
  FillSlotColor(kSlotView, 0x0000FF);
  ASSERT_EQ(AllocPlaneMask(&ViewMask, 400, 300), 1);
  memset(ViewMask.plane, 255, 400 * 300);
  ViewState.on = 1;
  ViewState.full = Rect{0, 0, 400, 300};
  ViewState.src = Rect{0, 0, 100, 80};
  ViewState.dst = Rect{200, 100, 300, 180};
  StartViewTween2(0, 0, 1000, 0, 0, 1, 1000);
  u32 level[3];
  // The last time is 1 ms before the fade's end, so the fade itself is still being measured.
  const u32 times[3] = {0, 500, 999};
  for (int i = 0; i < 3; ++i) {
    // Without a fresh black screen each level would be blended over the one before.
    FillSlotColor(kSlotScreenImage, 0);
    DrawStageView(kSlotScreenImage, kT0 + times[i]);
    level[i] = (At(250, 140) >> 16) & 0xFF;
  }
  EXPECT_LE(level[0], 2u);
  EXPECT_NEAR(double(level[1]), 128.0, 6.0);
  EXPECT_GE(level[2], 250u);
  EXPECT_EQ(ViewMask.plane[0], 255);  // the mask is put back after each frame
}

// A rule mask must cover the screen: a smaller one is refused as a file that
// cannot be used, and the refusal names its size.
TEST_F(OverlayAndView, ARuleMaskOfAnotherSizeIsRefusedWithItsSize) {
  // The call returns only 0, so the size can be checked only in the message on stderr.
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadTransitionRuleMask("small"), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("small.msk is 20x20"), std::string::npos) << said;
  EXPECT_EQ(TransitionRuleMask.loaded, 0u);
  EXPECT_EQ(TransitionRuleMaskBuffer.raw, nullptr);
}

}  // namespace
