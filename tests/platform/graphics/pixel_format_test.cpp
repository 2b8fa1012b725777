#include <cstring>
#include <vector>

#include "display_test_env.h"
#include "platform/host/host_renderer.h"

namespace {

// Three pixels (r, g, b): orange, pure green, a dark odd value.
const u8 kRgb[3][3] = {{255, 128, 8}, {0, 255, 0}, {1, 2, 3}};

std::vector<u8> Planes() {
  std::vector<u8> p(9);
  for (int i = 0; i < 3; ++i) {
    p[i] = kRgb[i][2];      // blue
    p[3 + i] = kRgb[i][1];  // green
    p[6 + i] = kRgb[i][0];  // red
  }
  return p;
}

struct DepthCase {
  int depth;
  u8 bytes[3][4];   // the stored bytes of the three pixels, low byte first
  u8 fill[4];       // FillSlotColor(0x00402010): red 0x10, green 0x20, blue 0x40
};

const DepthCase kDepths[] = {
    // 5-6-5: (31<<11)|(32<<5)|1 = 0xFC01; green 63<<5 = 0x07E0; (0,0,0) after the shifts.
    {16, {{0x01, 0xFC}, {0xE0, 0x07}, {0x00, 0x00}}, {0x08, 0x11}},
    {24, {{0x08, 0x80, 0xFF}, {0x00, 0xFF, 0x00}, {0x03, 0x02, 0x01}}, {0x40, 0x20, 0x10}},
    {32, {{0x08, 0x80, 0xFF, 0}, {0x00, 0xFF, 0x00, 0}, {0x03, 0x02, 0x01, 0}}, {0x40, 0x20, 0x10, 0}},
};

class PixelFormatTest : public ::testing::TestWithParam<DepthCase> {
 protected:
  void SetUp() override {
    window_ = CreateTestWindow(320, 200);
    ASSERT_NE(window_, nullptr);
    // The display's depth decides the slots' depth and the conversions.
    ASSERT_EQ(InitDisplayFullScreen(window_, GetParam().depth, 0), 1);
  }
  void TearDown() override {
    ReleaseDisplay();
    DestroyTestWindow(window_);
  }
  TempXdgHome home_;
  HostWindow* window_ = nullptr;
};

TEST_P(PixelFormatTest, UploadFillAndKeyInTheDisplayFormat) {
  const DepthCase& c = GetParam();
  const int bpp = c.depth / 8;
  ASSERT_EQ(Display.bitDepth, c.depth);
  ASSERT_EQ(CreateSlotSurface(20, 3, 1), 1);
  HostSurface* s = GetSlotSurface(20);
  ASSERT_EQ(s->bitsPerPixel, c.depth);
  std::vector<u8> planes = Planes();
  ASSERT_EQ(UploadPlanesToSlot(planes.data(), 20, 3, 1, 1, "", "p.zel", 0), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(memcmp(s->pixels + i * bpp, c.bytes[i], size_t(bpp)), 0) << "pixel " << i;
  u32 firstPixel = 0;
  memcpy(&firstPixel, c.bytes[0], size_t(bpp));
  EXPECT_EQ(s->colorKey, firstPixel);

  FillSlotColor(20, 0x00402010);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(memcmp(s->pixels + i * bpp, c.fill, size_t(bpp)), 0) << "fill " << i;
}

TEST_P(PixelFormatTest, GreenKeyedOverlayClippedToTheSlot) {
  const DepthCase& c = GetParam();
  const int bpp = c.depth / 8;
  ASSERT_EQ(CreateSlotSurface(21, 4, 1), 1);
  FillSlotColor(21, 0x00402010);
  std::vector<u8> planes = Planes();
  // Placed one pixel left of the slot and hanging over its right edge too.
  ASSERT_EQ(UploadPlanesAt(planes.data(), 21, 3, 1, -1, 0, 0x5, 1), 1);
  HostSurface* s = GetSlotSurface(21);
  EXPECT_EQ(memcmp(s->pixels + 0 * bpp, c.fill, size_t(bpp)), 0);      // green: skipped
  EXPECT_EQ(memcmp(s->pixels + 1 * bpp, c.bytes[2], size_t(bpp)), 0);  // third pixel
  EXPECT_EQ(memcmp(s->pixels + 2 * bpp, c.fill, size_t(bpp)), 0);      // beyond the picture
  EXPECT_EQ(SlotSources[21].kind, 1u);
  EXPECT_EQ(SlotSources[21].overlayBits, 0x5u);
  ASSERT_EQ(UploadPlanesAt(planes.data(), 21, 3, 1, 2, 0, 0x5, 0), 1);
  EXPECT_EQ(memcmp(s->pixels + 3 * bpp, c.bytes[1], size_t(bpp)), 0);  // green kept without the key
}

// The renderer widens the slot's pixels to its own format when it draws them.
TEST_P(PixelFormatTest, DrawnThroughTheRendererAtFullColour) {
  ASSERT_EQ(CreateSlotSurface(kSlotPresent, 3, 1), 1);
  std::vector<u8> planes = Planes();
  ASSERT_EQ(UploadPlanesToSlot(planes.data(), 0, 3, 1, 1, "", "", 0), 1);
  const float corners[8] = {-0.5f, -0.5f, 2.5f, -0.5f, 2.5f, 0.5f, -0.5f, 0.5f};
  ASSERT_EQ(DrawSlotQuad(kSlotPresent, corners, nullptr, 1.0f, 1), 1);
  u32 px[3] = {};
  Rect r{0, 0, 3, 1};
  ASSERT_EQ(HostReadTargetPixels(&r, px, sizeof px), 1);
  const int slack = GetParam().depth == 16 ? 7 : 0;  // 5- and 6-bit channels
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(int((px[i] >> 16) & 0xFF), kRgb[i][0], slack) << i;
    EXPECT_NEAR(int((px[i] >> 8) & 0xFF), kRgb[i][1], slack) << i;
    EXPECT_NEAR(int(px[i] & 0xFF), kRgb[i][2], slack) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, PixelFormatTest, ::testing::ValuesIn(kDepths),
                         [](const auto& info) { return std::to_string(info.param.depth) + "bit"; });

TEST_F(DisplayTest, SlotLifeCycle) {
  ASSERT_EQ(CreateSlotSurface(30, 16, 8), 1);
  EXPECT_EQ(SlotInfos[30].used, 1u);
  EXPECT_EQ(SlotInfos[30].width, 16u);
  EXPECT_EQ(SlotInfos[30].height, 8u);
  FillSlotColor(30, 0x000000FF);
  HostSurface* before = GetSlotSurface(30);
  // The same size keeps the surface and its picture.
  ASSERT_EQ(CreateSlotSurface(30, 16, 8), 1);
  EXPECT_EQ(GetSlotSurface(30), before);
  EXPECT_EQ(PixelAt(30, 5, 5), 0x00FF0000u);
  ASSERT_EQ(CreateSlotSurface(30, 32, 4), 1);
  int w = 0, h = 0;
  ASSERT_EQ(GetSlotSize(30, &w, &h), 1);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 4);

  // A picture larger than its slot is refused; a smaller one records its source.
  std::vector<u8> big(33 * 4 * 3, 0), small(2 * 2 * 3, 0);
  EXPECT_EQ(UploadPlanesToSlot(big.data(), 30, 33, 4, 1, "", "big.zel", 0), 0);
  ASSERT_EQ(UploadPlanesToSlot(small.data(), 30, 2, 2, 3, "CHIP.ARC", "small.zel", 2), 1);
  EXPECT_STREQ(SlotSources[30].file, "small.zel");
  EXPECT_STREQ(SlotSources[30].archive, "CHIP.ARC");
  EXPECT_EQ(SlotSources[30].frameNumber, 3u);
  EXPECT_EQ(SlotSources[30].toneMode, 2u);

  ReleaseSlot(30);
  EXPECT_EQ(GetSlotSurface(30), nullptr);
  EXPECT_EQ(SlotInfos[30].used, 0u);
  EXPECT_EQ(SlotSources[30].file[0], '\0');
  EXPECT_EQ(GetSlotSize(30, &w, &h), 0);

  // Out-of-range slots and sizes are refused, never indexed.
  EXPECT_EQ(CreateSlotSurface(-1, 4, 4), 0);
  EXPECT_EQ(CreateSlotSurface(2048, 4, 4), 0);
  EXPECT_EQ(CreateSlotSurface(31, 0, 4), 0);
  EXPECT_EQ(CreateSlotSurface(31, 100000, 4), 0);
  ReleaseSlot(-5);
  ReleaseSlot(4096);
  FillSlotColor(9999, 0);
}

TEST_F(DisplayTest, BlackRectangleFillIsClipped) {
  ASSERT_EQ(CreateSlotSurface(31, 8, 8), 1);
  FillSlotColor(31, 0x00FFFFFF);
  Rect r{-4, 6, 3, 100};
  FillSlotRectBlack(31, &r);
  EXPECT_EQ(PixelAt(31, 0, 7), 0u);
  EXPECT_EQ(PixelAt(31, 2, 6), 0u);
  EXPECT_EQ(PixelAt(31, 3, 7), 0x00FFFFFFu);
  EXPECT_EQ(PixelAt(31, 0, 5), 0x00FFFFFFu);
}

TEST_F(DisplayTest, LostSurfaceRefusesUploads) {
  ASSERT_EQ(CreateSlotSurface(32, 2, 2), 1);
  HostSetSurfaceLost(GetSlotSurface(32), true);
  std::vector<u8> planes(12, 0x80);
  EXPECT_EQ(UploadPlanesToSlot(planes.data(), 32, 2, 2, 1, "", "x.zel", 0), 0);
  EXPECT_EQ(UploadPlanesAt(planes.data(), 32, 2, 2, 0, 0, 1, 0), 0);
}

}  // namespace

namespace {

// Pictures go into 32-bit surfaces a whole vector of pixels at a time: every
// width (partial vectors at a row's end) and every clipped placement must
// give the pixels of the plain conversion and leave the rest of the surface
// alone.
TEST(PlanesToSurface, ThirtyTwoBitRowsMatchThePlainConversion) {
  struct Case {
    int width, height, x, y;
  } const kCases[] = {{1, 1, 0, 0}, {15, 2, 3, 1}, {16, 3, 0, 0}, {17, 2, 40, 5}, {37, 4, -5, -2}, {70, 3, 10, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " at " << c.x << "," << c.y);
    const size_t n = size_t(c.width) * c.height;
    std::vector<u8> planes(n * 3);
    for (size_t i = 0; i < planes.size(); ++i) planes[i] = u8(i * 37 + 11);
    HostSurface* s = HostCreateSurface(64, 8, 32);
    ASSERT_NE(s, nullptr);
    memset(s->pixels, 0xEE, size_t(s->pitch) * s->height);
    ConvertPlanesToSurface(planes.data(), c.width, c.height, s, c.x, c.y, 0);
    for (int y = 0; y < s->height; ++y)
      for (int x = 0; x < s->width; ++x) {
        const int px = x - c.x, py = y - c.y;
        u32 want = 0xEEEEEEEEu;
        if (px >= 0 && py >= 0 && px < c.width && py < c.height) {
          const size_t i = size_t(py) * c.width + px;
          want = (u32(planes[2 * n + i]) << 16) | (u32(planes[n + i]) << 8) | planes[i];
        }
        ASSERT_EQ(ReadSurfacePixel(s, x, y), want) << x << "," << y;
      }
    HostDestroySurface(s);
  }
}

}  // namespace
