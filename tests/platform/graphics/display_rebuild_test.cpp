#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/host_window.h"
#include "display_test_env.h"
#include "platform/files/image_loading.h"
#include "platform/host/host_renderer.h"
#include "platform/files/arc_archive.h"
#include "platform/files/zel_writer.h"
#include "platform/host/host_files.h"
#include "state/display_settings.h"

namespace {

constexpr int kToned = 40, kDrawn = 41, kEmptied = 42, kReleased = 43, kOverlaid = 44;
constexpr int kToneMode = 3;
constexpr int kW = 40, kH = 30;

// Frame 1 with two overlays: frame 2 (green keyed) and frame 3.
std::vector<u8> PictureFile() {
  auto frame = [](u32 w, u32 h, i32 x, i32 y, u32 key, int seed) {
    ZelWriteFrame f{w, h, x, y, key, {}, {}};
    f.planes.resize(size_t(w) * h * 3);
    for (size_t i = 0; i < f.planes.size(); ++i) f.planes[i] = u8(i * 7 + seed * 50);
    if (key) {  // a pure green stripe that must stay transparent
      for (u32 px = 0; px < w; ++px) {
        f.planes[px] = 0;
        f.planes[size_t(w) * h + px] = 255;
        f.planes[size_t(w) * h * 2 + px] = 0;
      }
    }
    return f;
  };
  std::vector<u8> out;
  std::string error;
  EXPECT_TRUE(ZelBuild("ZELF", 24, {frame(kW, kH, 0, 0, 0, 1), frame(10, 10, 5, 5, 1, 2), frame(8, 6, 20, 10, 0, 3)},
                       &out, &error))
      << error;
  return out;
}

std::vector<u32> Snapshot(int slot) {
  std::vector<u32> px;
  HostSurface* s = GetSlotSurface(slot);
  if (!s) return px;
  for (int y = 0; y < s->height; ++y)
    for (int x = 0; x < s->width; ++x) px.push_back(ReadSurfacePixel(s, x, y));
  return px;
}

// Pictures are loose ".zel" files in a temporary current folder.
class DisplayRebuildTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    char dir[] = "/tmp/kelt_rebuild_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    picture_ = dir_ + "/picture.zel";
    file_ = PictureFile();
    ASSERT_TRUE(HostWriteFileAtomic(picture_, file_.data(), file_.size()));
    SetCurrentFolder(dir_.c_str());
    // One slot of each kind the rebuild must tell apart.
    ASSERT_EQ(LoadImageToSlot("picture.zel", kToned, 1, "", kToneMode), 1);
    ASSERT_EQ(LoadImageWithOverlays(kOverlaid, 0x3, "", "picture.zel", 0), 1);
    ASSERT_EQ(CreateSlotSurface(kDrawn, 64, 16), 1);
    FillSlotColor(kDrawn, 0x00336699);
    ASSERT_EQ(LoadImageToSlot("picture.zel", kEmptied, 1, "", 0), 1);
    plain_ = Snapshot(kEmptied);
    SlotSources[kEmptied].file[0] = '\0';  // drawn over by its owner
    ASSERT_EQ(CreateSlotSurface(kReleased, 8, 8), 1);
    ReleaseSlot(kReleased);
    toned_ = Snapshot(kToned);
    overlaid_ = Snapshot(kOverlaid);
    // The fixture means something only if tone and overlays changed the picture.
    ASSERT_NE(toned_, plain_);
    ASSERT_NE(overlaid_, plain_);
  }
  void TearDown() override {
    DisplayTest::TearDown();
    SetCurrentFolder(nullptr);
    remove(picture_.c_str());
    rmdir(dir_.c_str());
  }
  void ExpectRebuilt() {
    int w = 0, h = 0;
    for (int slot : {kToned, kOverlaid, kEmptied}) {
      ASSERT_EQ(GetSlotSize(slot, &w, &h), 1) << slot;
      EXPECT_EQ(w, kW);
      EXPECT_EQ(h, kH);
    }
    EXPECT_EQ(Snapshot(kToned), toned_);
    EXPECT_EQ(Snapshot(kOverlaid), overlaid_);
    ASSERT_EQ(GetSlotSize(kDrawn, &w, &h), 1);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(PixelAt(kEmptied, 10, 10), 0u);  // not brought back
    EXPECT_EQ(GetSlotSurface(kReleased), nullptr);
  }
  std::string dir_, picture_;
  std::vector<u8> file_;
  std::vector<u32> plain_, toned_, overlaid_;
};

TEST_F(DisplayRebuildTest, FullScreenAndBackBringEverySlotBack) {
  ReleaseDisplay();
  EXPECT_EQ(GetSlotSurface(kToned), nullptr);
  EXPECT_EQ(SlotInfos[kToned].used, 1u);  // the records survive the release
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
  ASSERT_TRUE(HostSetWindowForm(window_, kHostFormWindowed, 0, 0, 640, 360));
  ASSERT_EQ(InitDisplayWindowed(window_, 1), 1);
  EXPECT_EQ(Display.backWidth, 640);
  EXPECT_EQ(Display.backHeight, 360);
  ExpectRebuilt();
}

TEST_F(DisplayRebuildTest, AFirstStartForgetsTheSlots) {
  ReleaseDisplay();
  ASSERT_EQ(InitDisplayWindowed(window_, 0), 1);
  EXPECT_EQ(SlotInfos[kToned].used, 0u);
  EXPECT_EQ(SlotSources[kToned].file[0], '\0');
  EXPECT_EQ(GetSlotSurface(kToned), nullptr);
}

TEST_F(DisplayRebuildTest, APictureThatCannotBeReloadedFailsTheStart) {
  ReleaseDisplay();
  remove(picture_.c_str());
  EXPECT_EQ(InitDisplayWindowed(window_, 1), 0);
  EXPECT_EQ(Display.ready, 0u);
  EXPECT_EQ(GetSlotSurface(kToned), nullptr);
  ASSERT_TRUE(HostWriteFileAtomic(picture_, file_.data(), file_.size()));
  ASSERT_EQ(InitDisplayWindowed(window_, 1), 1);
  ExpectRebuilt();
}

TEST_F(DisplayRebuildTest, LostSurfacesGetTheirPicturesBack) {
  for (int slot : {kToned, kOverlaid, kDrawn, kSlotBackBuffer}) HostSetSurfaceLost(GetSlotSurface(slot), true);
  ASSERT_EQ(RestoreLostSurfaces(), 1);
  EXPECT_EQ(Snapshot(kToned), toned_);
  EXPECT_EQ(Snapshot(kOverlaid), overlaid_);
  EXPECT_FALSE(GetSlotSurface(kDrawn)->lost);
  EXPECT_EQ(PixelAt(kDrawn, 3, 3), 0u);  // restored black: its owner draws it again
  EXPECT_FALSE(GetSlotSurface(kSlotBackBuffer)->lost);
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

namespace {

TEST_F(DisplayTest, VerticalSyncComesFromTheDisplaySettings) {
  EXPECT_EQ(Display.vsync, 1u);  // the default
  DisplaySettings ds{};
  LoadDisplaySettings(&ds);
  ds.VSync = 0;
  SaveDisplaySettings(&ds);
  ReleaseDisplay();
  ASSERT_EQ(InitDisplayWindowed(window_, 0), 1);
  EXPECT_EQ(Display.vsync, 0u);
}

}  // namespace

// A deferred picture is read at the first use of its slot, and only then;
// what it shows is what a direct load shows, and a rebuild brings it back.
TEST_F(DisplayRebuildTest, DeferredPicturesAreReadAtFirstUse) {
  constexpr int kDeferred = 45;
  ASSERT_EQ(DeferSlotPicture(kDeferred, "", "picture.zel"), 1);
  EXPECT_TRUE(SlotPictureDeferred[kDeferred]);
  EXPECT_EQ(SlotInfos[kDeferred].width, u32(kW));
  EXPECT_EQ(SlotInfos[kDeferred].height, u32(kH));
  EXPECT_EQ(Snapshot(kDeferred), plain_);
  EXPECT_FALSE(SlotPictureDeferred[kDeferred]);

  // Made again at its size, the slot still shows it; released, it is gone.
  ASSERT_EQ(DeferSlotPicture(kDeferred, "", "picture.zel"), 1);
  ASSERT_EQ(CreateSlotSurface(kDeferred, kW, kH), 1);
  EXPECT_EQ(Snapshot(kDeferred), plain_);
  ASSERT_EQ(DeferSlotPicture(kDeferred, "", "picture.zel"), 1);
  ReleaseSlot(kDeferred);
  EXPECT_FALSE(SlotPictureDeferred[kDeferred]);
  EXPECT_EQ(GetSlotSurface(kDeferred), nullptr);

  // Still waiting at a rebuild: reloaded from its source like any picture.
  ASSERT_EQ(DeferSlotPicture(kDeferred, "", "picture.zel"), 1);
  ReleaseDisplay();
  ASSERT_EQ(InitDisplayWindowed(window_, 1), 1);
  EXPECT_FALSE(SlotPictureDeferred[kDeferred]);
  EXPECT_EQ(Snapshot(kDeferred), plain_);
  ExpectRebuilt();
}

TEST_F(DisplayRebuildTest, DeferredPicturesRefuseWhatCannotBeRead) {
  constexpr int kDeferred = 45;
  EXPECT_EQ(DeferSlotPicture(kDeferred, "", "missing.zel"), 0);
  EXPECT_EQ(GetSlotSurface(kDeferred), nullptr);
  const std::string longName(kPathBytes + 4, 'a');
  EXPECT_EQ(DeferSlotPicture(kDeferred, "", longName.c_str()), 0);
  EXPECT_EQ(DeferSlotPicture(-1, "", "picture.zel"), 0);
  EXPECT_EQ(DeferSlotPicture(kSlotCount, "", "picture.zel"), 0);

  // A file cut short is refused at once, before any slot is made for it.
  ZelWriteFrame f{kW, kH, 0, 0, 0, std::vector<u8>(size_t(kW) * kH * 3, 0x5A), {}};
  std::vector<u8> file;
  std::string error;
  ASSERT_TRUE(ZelBuild("ZELF", 24, {f}, &file, &error)) << error;
  file.resize(file.size() - 4);
  const std::string cut = dir_ + "/cut.zel";
  ASSERT_TRUE(HostWriteFileAtomic(cut, file.data(), file.size()));
  EXPECT_EQ(DeferSlotPicture(kDeferred, "", "cut.zel"), 0);
  EXPECT_FALSE(SlotPictureDeferred[kDeferred]);
  EXPECT_EQ(GetSlotSurface(kDeferred), nullptr);
  remove(cut.c_str());
}
