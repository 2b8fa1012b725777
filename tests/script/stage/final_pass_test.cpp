#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/graphics/display_device.h"
#include "platform/graphics/screen_fit.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_surface.h"
#include "platform/host/host_renderer.h"
#include "state/display_settings.h"
#include "script/stage/final_pass.h"
#include "support/display_fixture.h"
#include "support/temp_xdg.h"

namespace {

constexpr int kWindowW = 960, kWindowH = 600;  // 16:10, so that the four modes differ

u32 CellColour(int x, int y) {  // 0x00RRGGBB of the cell of game pixel (x, y); cells of 160x120
  const int cx = x / 160, cy = y / 120;
  return (u32(30 + cx * 28) << 16) | (u32(40 + cy * 40) << 8) | u32(250 - cx * 20 - cy * 10);
}

// The picture after the cell at (160, 120) was painted green.
u32 PaintedColour(int x, int y) { return x / 160 == 1 && y / 120 == 1 ? 0x00FF00u : CellColour(x, y); }

class FinalPass : public ::testing::Test {
 protected:
  void SetUp() override { Start(kWindowW, kWindowH); }
  void Start(int w, int h) {
    window_ = CreateTestWindow(w, h);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(InitDisplayWindowed(window_, 0), 1);
    ASSERT_EQ(CreateSlotSurface(kSlotScreenImage, 1280, 720), 1);
    HostSurface* s = GetSlotSurface(kSlotScreenImage);
    u8* px = HostLockSurface(s, nullptr);
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x) reinterpret_cast<u32*>(px + y * s->pitch)[x] = CellColour(x, y);
  }
  void TearDown() override {
    SafeMode = 0;
    DestroyScreenFit(ScreenFitObject);
    ScreenFitObject = nullptr;
    ReleaseDisplay();
    DestroyTestWindow(window_);
  }
  void UseScaler(bool on) {
    DisplaySettings ds{};
    LoadDisplaySettings(&ds);
    ds.UseCV = on;
    SaveDisplaySettings(&ds);
  }
  // The picture that reached the window: drawn by the renderer, or written
  // into the software back buffer.
  std::vector<u32> Window(int w, int h) {
    std::vector<u32> px(size_t(w) * h);
    if (Display.backBufferDrawn) {
      EXPECT_EQ(HostSetRenderTarget(nullptr), 1);
      EXPECT_EQ(HostReadTargetPixels(nullptr, px.data(), w * 4), 1);
    } else {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = ReadSurfacePixel(Display.backBuffer, x, y) & 0xFFFFFF;
    }
    return px;
  }
  // Cell centres land where the screen fit says; the window outside the
  // picture is black.
  void ExpectPlacedByFit(int w, int h, const char* what, u32 (*colour)(int, int) = CellColour) {
    std::vector<u32> px = Window(w, h);
    int checked = 0;
    for (int gy = 60; gy < 720; gy += 120)
      for (int gx = 80; gx < 1280; gx += 160) {
        int x = gx, y = gy;
        FitGameToWindowPoint(ScreenFitObject, &x, &y);
        if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) continue;
        const u32 want = colour(gx, gy), got = px[size_t(y) * w + x];
        for (int c = 0; c < 24; c += 8)
          ASSERT_NEAR(int((want >> c) & 0xFF), int((got >> c) & 0xFF), 3)
              << what << " mode " << ScreenFitObject->mode << " game " << gx << "," << gy << " window " << x << ","
              << y;
        ++checked;
      }
    EXPECT_GT(checked, 8) << what;
    const ScreenFitVertex* q = ScreenFitObject->quad;
    if (q[0].y > 4) {
      EXPECT_EQ(0u, px[2 * size_t(w) + w / 2] & 0xFFFFFF) << what << " top bar";
    }
    if (q[0].x > 4) {
      EXPECT_EQ(0u, px[size_t(h / 2) * w + 2] & 0xFFFFFF) << what << " left bar";
    }
  }
  HostWindow* window_ = nullptr;
  TempXdgHome xdg_;
};

TEST_F(FinalPass, RendererPutsThePictureWhereTheScreenFitSays) {
  UseScaler(false);
  // Slot 0 made at the display size, smaller than the picture: the whole
  // picture must still reach the window.
  ASSERT_EQ(CreateSlotSurface(0, kWindowW, kWindowH), 1);
  for (int mode = 0; mode < 4; ++mode) {
    DestroyScreenFit(ScreenFitObject);
    ScreenFitObject = CreateScreenFit(mode, kWindowW, kWindowH, kWindowW, kWindowH);
    RunFinalPass(0);
    ExpectPlacedByFit(kWindowW, kWindowH, "renderer");
  }
}

TEST_F(FinalPass, ScalerPutsThePictureWhereTheScreenFitSays) {
  UseScaler(true);
  for (int mode = 0; mode < 4; ++mode) {
    DestroyScreenFit(ScreenFitObject);
    ScreenFitObject = CreateScreenFit(mode, kWindowW, kWindowH, kWindowW, kWindowH);
    RunFinalPass(0);
    EXPECT_EQ(0u, Display.backBufferDrawn);
    ExpectPlacedByFit(kWindowW, kWindowH, "scaler");
  }
}

TEST_F(FinalPass, ScalerOnAnExactWindowCopiesAndSafeModeCopiesUnscaled) {
  TearDown();
  Start(1280, 720);
  UseScaler(true);
  ScreenFitObject = CreateScreenFit(1, 1280, 720, 1280, 720);
  RunFinalPass(0);
  EXPECT_EQ(CellColour(1279, 719), ReadSurfacePixel(Display.backBuffer, 1279, 719) & 0xFFFFFF);
  TearDown();
  Start(kWindowW, kWindowH);
  SafeMode = 1;
  RunFinalPass(0);
  // One plain copy: game pixel (x, y) is window pixel (x, y).
  EXPECT_EQ(CellColour(900, 500), ReadSurfacePixel(Display.backBuffer, 900, 500) & 0xFFFFFF);
  EXPECT_EQ(0u, Display.backBufferDrawn);
}

// Frames in a row: a plain frame after a plain one puts in again only what
// was written into slot 1 since; one after a chip frame (drawn from slot 0)
// puts in the whole picture, one to one and scaled.
TEST_F(FinalPass, FramesInARowShowWhatSlotOneHoldsNow) {
  UseScaler(false);
  for (int w : {1280, kWindowW}) {
    const int h = w == 1280 ? 720 : kWindowH;
    TearDown();
    Start(w, h);
    ScreenFitObject = CreateScreenFit(1, w, h, w, h);
    RunFinalPass(0);
    ExpectPlacedByFit(w, h, "first frame");
    HostSurface* s1 = GetSlotSurface(kSlotScreenImage);
    const Rect cell{160, 120, 320, 240};
    u8* px = HostLockSurfaceRect(s1, nullptr, cell);
    ASSERT_NE(px, nullptr);
    for (int y = cell.top; y < cell.bottom; ++y)
      for (int x = cell.left; x < cell.right; ++x) reinterpret_cast<u32*>(px + y * s1->pitch)[x] = 0x00FF00;
    HostUnlockSurface(s1);
    RunFinalPass(0);
    ExpectPlacedByFit(w, h, "cell painted", PaintedColour);
    RunFinalPass(0);
    ExpectPlacedByFit(w, h, "nothing written", PaintedColour);
    // A chip frame shows slot 0, here all red; the next plain frame must
    // bring all of slot 1 back though slot 1 was not written since.
    ASSERT_EQ(CreateSlotSurface(kSlotPresent, 1280, 720), 1);
    FillSlotColor(kSlotPresent, 0x000000FF);
    RunFinalPass(1);
    EXPECT_EQ(0xFF0000u, Window(w, h)[size_t(h / 2) * w + w / 2] & 0xFFFFFF) << "chip frame";
    RunFinalPass(0);
    ExpectPlacedByFit(w, h, "after a chip frame", PaintedColour);
  }
}

// A whole new picture waiting to be copied into slot 1 (a fade's next
// frame) goes to the window from the capture slot that holds it, one to one
// without the copy; the next picture replaces it unread. A frame after that
// which takes slot 1's written records must still bring in everything that
// differs from what the window was given, though slot 1 never held it. A
// scaled window makes the copy and shows slot 1 as before. With and without
// the damage test aid, which makes and checks the copy every time.
TEST_F(FinalPass, AWholePictureWaitingForSlotOneReachesTheWindowAndLaterFramesStayTrue) {
  UseScaler(false);
  constexpr Rect kAll{0, 0, 1280, 720}, kCorner{0, 600, 160, 720};
  auto paint = [](int slot, u32 (*colour)(int, int)) {
    ASSERT_EQ(CreateSlotSurface(slot, 1280, 720), 1);
    HostSurface* s = GetSlotSurface(slot);
    u8* px = HostLockSurface(s, nullptr);
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x) reinterpret_cast<u32*>(px + y * s->pitch)[x] = colour(x, y);
    HostUnlockSurface(s);
  };
  auto cornerBlack = [](int x, int y) { return x < 160 && y >= 600 ? 0u : CellColour(x, y); };
  const bool aidBefore = HostDamageCheck();
  for (bool aid : {false, true})
    for (int w : {1280, kWindowW}) {
      SCOPED_TRACE(std::to_string(w) + (aid ? " with the aid" : ""));
      const int h = w == 1280 ? 720 : kWindowH;
      TearDown();
      Start(w, h);
      HostSetDamageCheck(aid);
      ScreenFitObject = CreateScreenFit(1, w, h, w, h);
      RunFinalPass(0);
      ExpectPlacedByFit(w, h, "first frame");
      paint(kSlotCaptureFirst, PaintedColour);
      ASSERT_EQ(DeferSlotSync(kSlotScreenImage, kSlotCaptureFirst, kDamageScreenImage, 1, &kAll), 1);
      RunFinalPass(0);
      ExpectPlacedByFit(w, h, "the waiting picture", PaintedColour);
      const bool copied = (ReadSurfacePixel(SlotSurfaceAsIs(kSlotScreenImage), 200, 150) & 0xFFFFFF) == 0x00FF00u;
      EXPECT_EQ(copied, aid || w != 1280) << "slot 1 written only where it must be";
      // The next picture equals slot 1's old one: its copy writes nothing
      // there, and a corner drawn over slot 1 is all its records hold.
      paint(kSlotCaptureSecond, CellColour);
      ASSERT_EQ(DeferSlotSync(kSlotScreenImage, kSlotCaptureSecond, kDamageScreenImage, 1, &kAll), 1);
      FillSlotRectBlack(kSlotScreenImage, &kCorner);
      RunFinalPass(0);
      ExpectPlacedByFit(w, h, "records after a waiting picture", cornerBlack);
      EXPECT_EQ(0u, Window(w, h)[size_t(h - 2) * w + 2] & 0xFFFFFF) << "the corner";
      RunFinalPass(0);
      ExpectPlacedByFit(w, h, "nothing written", cornerBlack);
    }
  HostSetDamageCheck(aidBefore);
}

// The unscaled centred mode on a window smaller than the picture: the
// picture overhangs on every side, and the scaler's rectangle must stay
// inside slot 0 (the window size).
TEST(FinalPassFit, UnscaledOverhangStaysInsideTheDisplay) {
  ScreenFitObject = CreateScreenFit(3, 960, 600, 960, 600);
  Rect fit, src;
  ASSERT_EQ(1, FinalPassFitRect(960, 600, &fit, &src));
  EXPECT_EQ(0, fit.left);
  EXPECT_EQ(0, fit.top);
  EXPECT_EQ(960, fit.right);
  EXPECT_EQ(600, fit.bottom);
  EXPECT_EQ(960, src.right - src.left);
  EXPECT_EQ(600, src.bottom - src.top);
  EXPECT_NEAR(160, src.left, 1);
  EXPECT_NEAR(60, src.top, 1);
  DestroyScreenFit(ScreenFitObject);
  ScreenFitObject = CreateScreenFit(1, 1920, 1080, 1920, 1080);
  ASSERT_EQ(1, FinalPassFitRect(1920, 1080, &fit, &src));
  EXPECT_EQ(1920, fit.right - fit.left);
  EXPECT_EQ(1280, src.right);
  DestroyScreenFit(ScreenFitObject);
  ScreenFitObject = nullptr;
}

}  // namespace
