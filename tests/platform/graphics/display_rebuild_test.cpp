#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display_test_env.h"
#include "platform/files/image_loading.h"
#include "platform/host/host_renderer.h"
#include "support/png_compare.h"

namespace {

constexpr int kLoaded = 40, kDrawn = 41, kEmptied = 42, kReleased = 43;

// A 40x30 picture whose pixels are all different.
std::vector<u8> PictureRgb() {
  std::vector<u8> rgb(40 * 30 * 3);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      u8* p = &rgb[(y * 40 + x) * 3];
      p[0] = u8(x * 6);
      p[1] = u8(y * 8);
      p[2] = u8(200 - x - y);
    }
  return rgb;
}

u32 PictureValue(int x, int y) { return (u32(x * 6) << 16) | (u32(y * 8) << 8) | u32(200 - x - y); }

class DisplayRebuildTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    char dir[] = "/tmp/kelt_rebuild_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    picture_ = dir_ + "/picture.png";
    ASSERT_TRUE(WritePngRgb(picture_, PictureRgb(), 40, 30));
    // One slot of each kind the rebuild must tell apart.
    ASSERT_EQ(LoadImageToSlot(picture_.c_str(), kLoaded, 1, "", 0), 1);
    ASSERT_EQ(CreateSlotSurface(kDrawn, 64, 16), 1);
    FillSlotColor(kDrawn, 0x00336699);
    ASSERT_EQ(LoadImageToSlot(picture_.c_str(), kEmptied, 1, "", 0), 1);
    SlotSources[kEmptied].file[0] = '\0';  // drawn over by its owner
    ASSERT_EQ(CreateSlotSurface(kReleased, 8, 8), 1);
    ReleaseSlot(kReleased);
  }
  void TearDown() override {
    DisplayTest::TearDown();
    remove(picture_.c_str());
    rmdir(dir_.c_str());
  }
  void ExpectPicture(int slot) {
    int w = 0, h = 0;
    ASSERT_EQ(GetSlotSize(slot, &w, &h), 1);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    for (int y = 0; y < 30; y += 7)
      for (int x = 0; x < 40; x += 9) EXPECT_EQ(PixelAt(slot, x, y), PictureValue(x, y)) << x << "," << y;
  }
  void ExpectRebuilt() {
    ExpectPicture(kLoaded);
    int w = 0, h = 0;
    ASSERT_EQ(GetSlotSize(kDrawn, &w, &h), 1);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 16);
    ASSERT_EQ(GetSlotSize(kEmptied, &w, &h), 1);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(PixelAt(kEmptied, 10, 10), 0u);  // not brought back
    EXPECT_EQ(GetSlotSurface(kReleased), nullptr);
  }
  std::string dir_, picture_;
};

TEST_F(DisplayRebuildTest, FullScreenAndBackBringEverySlotBack) {
  ReleaseDisplay();
  EXPECT_EQ(GetSlotSurface(kLoaded), nullptr);
  EXPECT_EQ(SlotInfos[kLoaded].used, 1u);  // the records survive the release
  ASSERT_EQ(InitDisplayFullScreen(window_, 32, 1), 1);
  EXPECT_EQ(Display.windowed, 0u);
  i32 ow = 0, oh = 0;
  ASSERT_EQ(HostRendererOutputSize(&ow, &oh), 1);
  EXPECT_EQ(Display.backWidth, ow);
  EXPECT_EQ(Display.backHeight, oh);
  ExpectRebuilt();

  ReleaseDisplay();
  ASSERT_EQ(InitDisplayWindowed(window_, 1), 1);
  EXPECT_EQ(Display.windowed, 1u);
  ExpectRebuilt();
}

// The usual full screen is a borderless window of the display's size: the
// window grows and the display starts again in it.
TEST_F(DisplayRebuildTest, BorderlessSwitchRebuildsAtTheNewSize) {
  ReleaseDisplay();
  SDL_SetWindowSize(window_, 640, 360);
  ASSERT_EQ(InitDisplayWindowed(window_, 1), 1);
  EXPECT_EQ(Display.backWidth, 640);
  EXPECT_EQ(Display.backHeight, 360);
  ExpectRebuilt();
}

TEST_F(DisplayRebuildTest, AFirstStartForgetsTheSlots) {
  ReleaseDisplay();
  ASSERT_EQ(InitDisplayWindowed(window_, 0), 1);
  EXPECT_EQ(SlotInfos[kLoaded].used, 0u);
  EXPECT_EQ(SlotSources[kLoaded].file[0], '\0');
  EXPECT_EQ(GetSlotSurface(kLoaded), nullptr);
}

TEST_F(DisplayRebuildTest, APictureThatCannotBeReloadedFailsTheStart) {
  ReleaseDisplay();
  remove(picture_.c_str());
  EXPECT_EQ(InitDisplayWindowed(window_, 1), 0);
  EXPECT_EQ(Display.ready, 0u);
  EXPECT_EQ(GetSlotSurface(kLoaded), nullptr);
  ASSERT_TRUE(WritePngRgb(picture_, PictureRgb(), 40, 30));
  ASSERT_EQ(InitDisplayWindowed(window_, 1), 1);
  ExpectRebuilt();
}

TEST_F(DisplayRebuildTest, LostSurfacesGetTheirPicturesBack) {
  HostSetSurfaceLost(GetSlotSurface(kLoaded), true);
  HostSetSurfaceLost(GetSlotSurface(kDrawn), true);
  HostSetSurfaceLost(GetSlotSurface(kBackBufferSlot), true);
  ASSERT_EQ(RestoreLostSurfaces(), 1);
  ExpectPicture(kLoaded);
  EXPECT_FALSE(GetSlotSurface(kDrawn)->lost);
  EXPECT_EQ(PixelAt(kDrawn, 3, 3), 0u);  // restored black: its owner draws it again
  EXPECT_FALSE(GetSlotSurface(kBackBufferSlot)->lost);
}

TEST_F(DisplayRebuildTest, ALostDeviceFailsThePresentUntilRestored) {
  ASSERT_EQ(PresentFrame(window_), 1);
  HostRendererSimulateReset(kHostResetDevice);
  EXPECT_EQ(PresentFrame(window_), 0);
  EXPECT_EQ(PresentFrame(window_), 0);
  ASSERT_EQ(RestoreLostSurfaces(), 1);
  EXPECT_EQ(PresentFrame(window_), 1);
}

}  // namespace
