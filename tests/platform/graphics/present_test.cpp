#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "display_test_env.h"
#include "platform/graphics/screen_fit.h"
#include "platform/host/host_capture.h"
#include "platform/host/host_renderer.h"
#include "support/png_compare.h"

namespace {

constexpr int kWindowW = 960, kWindowH = 600;  // 16:10, so the modes differ
constexpr int kCellsX = 8, kCellsY = 4, kCellW = 160, kCellH = 180;

u32 CellColour(int cx, int cy) {  // 0x00RRGGBB
  return (u32(30 + cx * 28) << 16) | (u32(40 + cy * 60) << 8) | u32(250 - cx * 20 - cy * 10);
}

// The screen image: a grid of flat cells, each with its own colour, in the
// top-left of a slot.
void DrawGridIntoSlot(int slot) {
  std::vector<u8> planes(size_t(kGameWidth) * kGameHeight * 3);
  const size_t n = size_t(kGameWidth) * kGameHeight;
  for (int y = 0; y < kGameHeight; ++y)
    for (int x = 0; x < kGameWidth; ++x) {
      u32 c = CellColour(x / kCellW, y / kCellH);
      size_t i = size_t(y) * kGameWidth + x;
      planes[i] = u8(c);
      planes[n + i] = u8(c >> 8);
      planes[2 * n + i] = u8(c >> 16);
    }
  ASSERT_EQ(UploadPlanesToSlot(planes.data(), slot, kGameWidth, kGameHeight, 1, "", "", 0), 1);
}

void DrawGridIntoSlot1() {
  ASSERT_EQ(CreateSlotSurface(kSlotScreenImage, kGameWidth, kGameHeight), 1);
  DrawGridIntoSlot(kSlotScreenImage);
}

class PresentTest : public DisplayTest {
 protected:
  void SetUp() override {
    window_ = CreateTestWindow(windowW_, windowH_);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(InitDisplayWindowed(window_, 0), 1);
    char dir[] = "/tmp/kelt_present_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    HostCaptureConfigure(nullptr);
    DestroyScreenFit(ScreenFitObject);
    ScreenFitObject = nullptr;
    DisplayTest::TearDown();
    for (const std::string& f : files_) remove(f.c_str());
    rmdir(dir_.c_str());
  }
  // Presents one frame with capture on and reads the captured picture.
  std::vector<u8> PresentAndCapture(int* w, int* h) {
    u32 frame = HostRendererFrameCount() + 1;
    std::string spec = std::to_string(frame) + ":" + dir_;
    EXPECT_EQ(HostCaptureConfigure(spec.c_str()), 1);
    EXPECT_EQ(PresentFrame(window_), 1);
    char path[512];
    HostCapturePath(frame, path, sizeof path);
    files_.push_back(path);
    std::vector<u8> rgb;
    EXPECT_TRUE(ReadPngRgb(path, &rgb, w, h)) << path;
    return rgb;
  }
  std::string dir_;
  std::vector<std::string> files_;
  int windowW_ = kWindowW, windowH_ = kWindowH;
};

u32 RgbAt(const std::vector<u8>& rgb, int w, int x, int y) {
  const u8* p = &rgb[(size_t(y) * w + x) * 3];
  return (u32(p[0]) << 16) | (u32(p[1]) << 8) | p[2];
}

bool Near(u32 a, u32 b, int tolerance) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance) return false;
  return true;
}

// Until the frame composer draws slot 0, the present shows slot 1 through the
// screen fit; each mode must put every cell where the fit's conversions say.
TEST_F(PresentTest, PictureLandsWhereTheFitSays) {
  DrawGridIntoSlot1();
  for (int mode = 0; mode < 4; ++mode) {
    SCOPED_TRACE(::testing::Message() << "mode " << mode);
    DestroyScreenFit(ScreenFitObject);
    ScreenFitObject = CreateScreenFit(mode, kWindowW, kWindowH, kWindowW, kWindowH);
    int w = 0, h = 0;
    std::vector<u8> rgb = PresentAndCapture(&w, &h);
    ASSERT_EQ(w, kWindowW);
    ASSERT_EQ(h, kWindowH);
    // Cell centres, taken to the window by the fit, show their cell's colour.
    int checked = 0;
    for (int cy = 0; cy < kCellsY; ++cy)
      for (int cx = 0; cx < kCellsX; ++cx) {
        int x = cx * kCellW + kCellW / 2, y = cy * kCellH + kCellH / 2;
        if (mode == 2 && (x < ScreenFitObject->source.left || x >= ScreenFitObject->source.right)) continue;
        GameToWindowPoint(&x, &y);
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        EXPECT_TRUE(Near(RgbAt(rgb, w, x, y), CellColour(cx, cy), 2)) << "cell " << cx << "," << cy;
        ++checked;
      }
    EXPECT_GE(checked, 8);
    // Outside the quad the window is black.
    float top = ScreenFitObject->quad[0].y, left = ScreenFitObject->quad[0].x;
    if (top >= 2) {
      EXPECT_EQ(RgbAt(rgb, w, w / 2, 0), 0u);
    }
    if (left >= 2) {
      EXPECT_EQ(RgbAt(rgb, w, 0, h / 2), 0u);
    }
    std::string message;
    EXPECT_TRUE(ComparePngWithTolerance(rgb, w, h,
                                        "tests/platform/graphics/ref/present_mode" + std::to_string(mode) + ".png", 3,
                                        &message))
        << message;
  }
}

// A picture put into the back buffer by blits is what the present shows.
TEST_F(PresentTest, SoftwareBackBufferIsPresented) {
  DrawGridIntoSlot1();
  FillSlotColor(kSlotBackBuffer, 0x00000000);
  Rect src{0, 0, kCellW, kCellH}, dst{100, 50, 100 + kCellW, 50 + kCellH};
  BlitCommand list[2] = {{kSlotBackBuffer, 1, &src, &dst, 0}, {kEndOfBlitList, 0, nullptr, nullptr, 0}};
  RunBlitList(list);
  int w = 0, h = 0;
  std::vector<u8> rgb = PresentAndCapture(&w, &h);
  EXPECT_EQ(RgbAt(rgb, w, 100, 50), CellColour(0, 0));
  EXPECT_EQ(RgbAt(rgb, w, 100 + kCellW - 1, 50 + kCellH - 1), CellColour(0, 0));
  EXPECT_EQ(RgbAt(rgb, w, 99, 50), 0u);
  EXPECT_EQ(RgbAt(rgb, w, 100 + kCellW, 50), 0u);

  ClearAndPresent(window_);
  EXPECT_EQ(HostCaptureConfigure((std::to_string(HostRendererFrameCount() + 1) + ":" + dir_).c_str()), 1);
  ClearAndPresent(window_);
  char path[512];
  HostCapturePath(HostRendererFrameCount(), path, sizeof path);
  files_.push_back(path);
  ASSERT_TRUE(ReadPngRgb(path, &rgb, &w, &h));
  EXPECT_EQ(RgbAt(rgb, w, 150, 100), 0u);
}

// The final pass draws through the renderer; reading slot -1 afterwards sees
// that picture, and blitting over it keeps it.
TEST_F(PresentTest, BackBufferReadAfterTheFinalPass) {
  DrawGridIntoSlot1();
  ASSERT_EQ(CreateSlotSurface(kSlotPresent, kWindowW, kWindowH), 1);
  Rect full{0, 0, kCellW * 2, kCellH}, at{0, 0, kCellW * 2, kCellH};
  BlitCommand toZero[2] = {{0, 1, &full, &at, 0}, {kEndOfBlitList, 0, nullptr, nullptr, 0}};
  RunBlitList(toZero);
  const float corners[8] = {-0.5f, -0.5f, kWindowW - 0.5f, -0.5f, kWindowW - 0.5f, kWindowH - 0.5f,
                            -0.5f, kWindowH - 0.5f};
  Rect whole{0, 0, kWindowW, kWindowH};
  ASSERT_EQ(DrawSlotQuad(kSlotPresent, corners, &whole, 1.0f, 1), 1);
  EXPECT_EQ(PixelAt(kSlotBackBuffer, 10, 10), 0u);  // not read yet
  ASSERT_EQ(CreateSlotSurface(50, 4, 4), 1);
  Rect r{kCellW + 5, 5, kCellW + 9, 9}, origin{0, 0, 4, 4};
  BlitCommand fromBack[2] = {{50, kSlotBackBuffer, &r, &origin, 0}, {kEndOfBlitList, 0, nullptr, nullptr, 0}};
  RunBlitList(fromBack);
  EXPECT_EQ(PixelAt(50, 0, 0), CellColour(1, 0));
  // A small blit over the drawn frame: the frame stays and the blit shows.
  Rect dot{0, 0, 4, 4}, dotAt{600, 400, 604, 404};
  BlitCommand over[2] = {{kSlotBackBuffer, 50, &dot, &dotAt, 0}, {kEndOfBlitList, 0, nullptr, nullptr, 0}};
  RunBlitList(over);
  int w = 0, h = 0;
  std::vector<u8> rgb = PresentAndCapture(&w, &h);
  EXPECT_EQ(RgbAt(rgb, w, 10, 10), CellColour(0, 0));
  EXPECT_EQ(RgbAt(rgb, w, 601, 401), CellColour(1, 0));
  EXPECT_EQ(RgbAt(rgb, w, 700, 500), 0u);
}

TEST_F(PresentTest, RendererReportsItsNameAndLimits) {
  HostRendererInfo info;
  ASSERT_EQ(HostRendererGetInfo(&info), 1);
  EXPECT_STREQ(info.name, "software");
  EXPECT_EQ(info.outputWidth, kWindowW);
  EXPECT_EQ(info.outputHeight, kWindowH);
  EXPECT_EQ(info.targetTextures, 1u);
}

TEST_F(PresentTest, NothingIsPresentedWithoutADisplay) {
  ReleaseDisplay();
  EXPECT_EQ(PresentFrame(window_), 0);
  ClearAndPresent(window_);
  EXPECT_EQ(RestoreLostSurfaces(), 1);
  ASSERT_EQ(InitDisplayWindowed(window_, 0), 1);
}

}  // namespace

namespace {

// Render targets and per-vertex alpha, as the chips and transitions use them.
TEST_F(PresentTest, TargetTextureWithHalfAlpha) {
  HostTexture* target = HostCreateTexture(4, 4, 1);
  HostTexture* red = HostCreateTexture(2, 2, 0);
  ASSERT_NE(target, nullptr);
  ASSERT_NE(red, nullptr);
  const u32 texels[4] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000};
  Rect all{0, 0, 2, 2};
  ASSERT_EQ(HostUploadArgb(red, &all, texels, 8), 1);
  ASSERT_EQ(HostSetRenderTarget(target), 1);
  ASSERT_EQ(HostClearTarget(0x00FF0000), 1);  // blue (0x00BBGGRR)
  const float corners[8] = {-0.5f, -0.5f, 3.5f, -0.5f, 3.5f, 3.5f, -0.5f, 3.5f};
  ASSERT_EQ(HostDrawTextureQuad(red, corners, &all, 0.5f, kHostBlendAlpha), 1);
  u32 px[16] = {};
  ASSERT_EQ(HostReadTargetPixels(nullptr, px, 16), 1);
  for (u32 p : px) {
    EXPECT_NEAR(int((p >> 16) & 0xFF), 128, 2);
    EXPECT_EQ(int((p >> 8) & 0xFF), 0);
    EXPECT_NEAR(int(p & 0xFF), 127, 2);
  }
  HostSetRenderTarget(nullptr);
  HostDestroyTexture(red);
  HostDestroyTexture(target);
}

}  // namespace

namespace {

// Once the final pass draws, a frame in which nothing was drawn (an inactive
// window) shows the last picture again, not the screen image.
TEST_F(PresentTest, AnUndrawnFrameRepeatsTheLastPicture) {
  DrawGridIntoSlot1();
  ASSERT_EQ(CreateSlotSurface(kSlotPresent, kGameWidth, kGameHeight), 1);
  FillSlotColor(kSlotPresent, 0x00000080);  // dark red, unlike any cell
  ASSERT_EQ(DrawSlotThroughScreenFit(kSlotPresent), 1);
  int w = 0, h = 0;
  std::vector<u8> first = PresentAndCapture(&w, &h);
  EXPECT_EQ(RgbAt(first, w, w / 2, h / 2), 0x800000u);
  std::vector<u8> second = PresentAndCapture(&w, &h);
  EXPECT_EQ(second, first);
}

}  // namespace

namespace {

// A drawer that reports what changed in slot 0 gets only that uploaded: the
// reported rectangle shows its new pixels while a change it kept quiet about
// does not, an unchanged picture is shown again as it was, and a draw that
// reports nothing uploads the whole slot.
TEST_F(PresentTest, OnlyTheReportedChangeOfSlotZeroReachesTheScreen) {
  ASSERT_EQ(CreateSlotSurface(kSlotPresent, kGameWidth, kGameHeight), 1);
  FillSlotColor(kSlotPresent, 0x00000080);  // dark red
  ASSERT_EQ(DrawSlotThroughScreenFit(kSlotPresent, nullptr), 1);
  int w = 0, h = 0;
  const std::vector<u8> red = PresentAndCapture(&w, &h);
  ASSERT_EQ(RgbAt(red, w, w / 4, h / 4), 0x800000u);
  const Rect told{0, 0, kGameWidth / 2, kGameHeight / 2};
  const Rect untold{kGameWidth / 2, kGameHeight / 2, kGameWidth, kGameHeight};
  FillSlotRectBlack(kSlotPresent, &told);
  FillSlotRectBlack(kSlotPresent, &untold);
  ASSERT_EQ(DrawSlotThroughScreenFit(kSlotPresent, &told), 1);
  const std::vector<u8> part = PresentAndCapture(&w, &h);
  EXPECT_EQ(RgbAt(part, w, w / 4, h / 4), 0u);
  EXPECT_EQ(RgbAt(part, w, w * 3 / 4, h * 3 / 4), 0x800000u);
  const Rect nothing{0, 0, 0, 0};
  ASSERT_EQ(DrawSlotThroughScreenFit(kSlotPresent, &nothing), 1);
  EXPECT_EQ(PresentAndCapture(&w, &h), part);
  ASSERT_EQ(DrawSlotThroughScreenFit(kSlotPresent, nullptr), 1);
  EXPECT_EQ(RgbAt(PresentAndCapture(&w, &h), w, w * 3 / 4, h * 3 / 4), 0u);
}

}  // namespace

namespace {

// Slot 0 is made at the back buffer's size, usually larger than the picture
// it shows: what the fit draws of it is the same picture as from a slot of
// the picture's size, nothing of the rest bleeds in, and a later draw of the
// whole slot shows the rest too.
TEST_F(PresentTest, ASlotLargerThanItsPictureShowsTheSamePicture) {
  ASSERT_EQ(CreateSlotSurface(kSlotPresent, 2048, 2048), 1);
  FillSlotColor(kSlotPresent, 0x0000FF00);  // green beyond the picture
  DrawGridIntoSlot(kSlotPresent);
  int w = 0, h = 0;
  std::vector<u8> rgb;
  for (int mode = 0; mode < 4; ++mode) {
    SCOPED_TRACE(::testing::Message() << "mode " << mode);
    DestroyScreenFit(ScreenFitObject);
    ScreenFitObject = CreateScreenFit(mode, kWindowW, kWindowH, kWindowW, kWindowH);
    ASSERT_EQ(DrawSlotThroughScreenFit(kSlotPresent, nullptr), 1);
    rgb = PresentAndCapture(&w, &h);
    std::string message;
    EXPECT_TRUE(ComparePngWithTolerance(rgb, w, h,
                                        "tests/platform/graphics/ref/present_mode" + std::to_string(mode) + ".png", 3,
                                        &message))
        << message;
  }
  const float all[8] = {0, 0, float(kWindowW), 0, float(kWindowW), float(kWindowH), 0, float(kWindowH)};
  ASSERT_EQ(DrawSlotQuad(kSlotPresent, all, nullptr, 1.0f, 1), 1);
  rgb = PresentAndCapture(&w, &h);
  EXPECT_EQ(RgbAt(rgb, w, w - 1, h - 1), 0x00FF00u);
  EXPECT_TRUE(Near(RgbAt(rgb, w, 0, 0), CellColour(0, 0), 2));
}

}  // namespace

namespace {

// A window of the picture's own size: the screen fit is one to one, and the
// software renderer takes slot 0's pixels straight into its back buffer, a
// picture of its own in a headless run (true) or a texture as on a display.
class OneToOnePresentTest : public PresentTest, public ::testing::WithParamInterface<bool> {
 protected:
  OneToOnePresentTest() {
    windowW_ = kGameWidth;
    windowH_ = kGameHeight;
  }
  void SetUp() override {
    HostRendererAllowCanvas(GetParam());
    PresentTest::SetUp();
  }
  void TearDown() override {
    PresentTest::TearDown();
    HostRendererAllowCanvas(true);
  }
  std::vector<u8> Capture() {
    int w = 0, h = 0;
    std::vector<u8> rgb = PresentAndCapture(&w, &h);
    EXPECT_EQ(w, kGameWidth);
    EXPECT_EQ(h, kGameHeight);
    return rgb;
  }
  // The grid exactly, with the rectangle black.
  static std::vector<u8> GridWithHole(const Rect& hole) {
    std::vector<u8> rgb(size_t(kGameWidth) * kGameHeight * 3);
    for (int y = 0; y < kGameHeight; ++y)
      for (int x = 0; x < kGameWidth; ++x) {
        const bool black = x >= hole.left && x < hole.right && y >= hole.top && y < hole.bottom;
        const u32 c = black ? 0 : CellColour(x / kCellW, y / kCellH);
        u8* p = &rgb[(size_t(y) * kGameWidth + x) * 3];
        p[0] = u8(c >> 16);
        p[1] = u8(c >> 8);
        p[2] = u8(c);
      }
    return rgb;
  }
};

// Every pixel arrives as it is, and what the drawer reports as changed is
// all that is put in again, as on the texture's way.
TEST_P(OneToOnePresentTest, SlotZeroArrivesPixelForPixel) {
  ASSERT_EQ(CreateSlotSurface(kSlotPresent, kGameWidth, kGameHeight), 1);
  DrawGridIntoSlot(kSlotPresent);
  ASSERT_EQ(DrawSlotThroughScreenFit(kSlotPresent, nullptr), 1);
  EXPECT_TRUE(Capture() == GridWithHole(Rect{0, 0, 0, 0}));
  const Rect told{100, 50, 420, 300}, untold{900, 500, 1000, 600};
  FillSlotRectBlack(kSlotPresent, &told);
  FillSlotRectBlack(kSlotPresent, &untold);
  ASSERT_EQ(DrawSlotThroughScreenFit(kSlotPresent, &told), 1);
  EXPECT_TRUE(Capture() == GridWithHole(told));
  ASSERT_EQ(DrawSlotThroughScreenFit(kSlotPresent, nullptr), 1);
  const std::vector<u8> both = Capture();
  EXPECT_EQ(RgbAt(both, kGameWidth, 950, 550), 0u);
  EXPECT_EQ(RgbAt(both, kGameWidth, 200, 100), 0u);
  EXPECT_EQ(RgbAt(both, kGameWidth, 0, 0), CellColour(0, 0));
}

// What else drew on the back buffer (a chip frame draws there directly) is
// covered by the next whole draw, even of a slot that is still blank, whose
// copy is skipped only while the back buffer is known black.
TEST_P(OneToOnePresentTest, ABlankSlotCoversWhateverWasDrawnBeforeIt) {
  ASSERT_EQ(CreateSlotSurface(kSlotPresent, kGameWidth, kGameHeight), 1);
  const struct {
    const char* name;
    void (*draw)();
  } drawers[] = {
      {"clear", [] { HostClearTarget(0x0000FF); }},
      {"untextured triangles", [] {
         const HostVertex v[3] = {{-1, -1, 0, 0, 1}, {3000, -1, 0, 0, 1}, {-1, 3000, 0, 0, 1}};
         HostDrawTriangles(nullptr, v, 3, nullptr, 0, kHostBlendNone);
       }},
      {"reset targets", [] { HostRendererSimulateReset(kHostResetTargets); }},
  };
  const std::vector<u8> black(size_t(kGameWidth) * kGameHeight * 3, 0);
  for (const auto& d : drawers) {
    SCOPED_TRACE(d.name);
    ASSERT_TRUE(GetSlotSurface(kSlotPresent)->blank);
    ASSERT_EQ(DrawSlotThroughScreenFit(kSlotPresent, nullptr), 1);
    EXPECT_TRUE(Capture() == black);
    ASSERT_EQ(HostSetRenderTarget(nullptr), 1);
    d.draw();
    if (HostRendererTakeReset() != kHostResetNone) {
      ASSERT_EQ(RestoreLostSurfaces(), 1);
    }
    ASSERT_EQ(DrawSlotThroughScreenFit(kSlotPresent, nullptr), 1);
    EXPECT_TRUE(Capture() == black);
    // Read back as it is, not as the renderer believes it to be.
    std::vector<u32> back(size_t(kGameWidth) * kGameHeight, 1);
    ASSERT_EQ(HostSetRenderTarget(nullptr), 1);
    ASSERT_EQ(HostReadTargetPixels(nullptr, back.data(), kGameWidth * 4), 1);
    EXPECT_EQ(std::count(back.begin(), back.end(), 0u), long(back.size()));
  }
}

// A draw through the slot's texture after a one-to-one draw makes the texture
// again, even when the drawer reports no change: the texture missed what the
// one-to-one draw showed. (A hardware renderer always takes the texture's
// way; claiming one forces it here.)
TEST_P(OneToOnePresentTest, TheTextureWayAfterwardsShowsTheNewPicture) {
  ASSERT_EQ(CreateSlotSurface(kSlotPresent, kGameWidth, kGameHeight), 1);
  FillSlotColor(kSlotPresent, 0x00000080);  // dark red
  Display.hardwareBlitAdapter = 1;
  ASSERT_EQ(DrawSlotThroughScreenFit(kSlotPresent, nullptr), 1);
  EXPECT_EQ(RgbAt(Capture(), kGameWidth, 100, 100), 0x800000u);
  FillSlotColor(kSlotPresent, 0x00008000);  // green
  Display.hardwareBlitAdapter = 0;
  ASSERT_EQ(DrawSlotThroughScreenFit(kSlotPresent, nullptr), 1);
  EXPECT_EQ(RgbAt(Capture(), kGameWidth, 100, 100), 0x008000u);
  Display.hardwareBlitAdapter = 1;
  const Rect nothing{0, 0, 0, 0};
  ASSERT_EQ(DrawSlotThroughScreenFit(kSlotPresent, &nothing), 1);
  EXPECT_EQ(RgbAt(Capture(), kGameWidth, 100, 100), 0x008000u);
  Display.hardwareBlitAdapter = 0;
}

INSTANTIATE_TEST_SUITE_P(BackBuffers, OneToOnePresentTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Canvas" : "Texture"; });

}  // namespace
