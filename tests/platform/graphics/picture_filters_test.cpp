#include "platform/graphics/picture_filters.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "support/test_slots.h"

namespace {

constexpr int kSlot = 100;

u32 Rgb(u32 r, u32 g, u32 b) { return (r << 16) | (g << 8) | b; }

void FillRgb(HostSurface* s, u32 v) {
  for (int y = 0; y < s->height; ++y)
    for (int x = 0; x < s->width; ++x) SetTestPixel(s, x, y, v);
}

// Grey weights sum to a little under 1: neutral greys come out one lower.
TEST(PictureFilters, ColourFiltersOfWhiteAndBlack) {
  struct Case {
    int mode;
    u32 in, out;
  } cases[] = {
      {0, Rgb(255, 255, 255), Rgb(254, 254, 254)}, {1, Rgb(255, 255, 255), Rgb(239, 199, 144)},
      {2, Rgb(255, 255, 255), Rgb(255, 7, 0)},     {0, 0, 0},
      {2, 0, Rgb(0, 0, 255)},                      {1, Rgb(100, 100, 100), Rgb(93, 77, 56)},
  };
  TestSlots slots(32);
  for (const Case& c : cases) {
    HostSurface* s = slots.Make(kSlot, 4, 4);
    FillRgb(s, c.in);
    Rect r{0, 0, 4, 4};
    ASSERT_EQ(ColorFilterRect(kSlot, &r, c.mode), 1u);
    EXPECT_EQ(GetTestPixel(s, 2, 2) & 0xFFFFFF, c.out) << "mode " << c.mode << " in " << std::hex << c.in;
  }
}

// The rectangle is held to the slot's own size: a small slot is never
// written past its edge, and the caller sees the held rectangle.
TEST(PictureFilters, RectanglesAreHeldToTheSlot) {
  TestSlots slots(32);
  HostSurface* s = slots.Make(kSlot, 172, 172);
  FillRgb(s, Rgb(10, 20, 30));
  Rect r{-5, 100, 1280, 720};
  ASSERT_EQ(InvertRect(kSlot, &r), 1u);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 172);
  EXPECT_EQ(r.bottom, 172);
  EXPECT_EQ(GetTestPixel(s, 171, 171) & 0xFFFFFF, Rgb(245, 235, 225));
  EXPECT_EQ(GetTestPixel(s, 0, 99) & 0xFFFFFF, Rgb(10, 20, 30));
  ASSERT_EQ(InvertRect(kSlot, &r), 1u);  // twice restores
  EXPECT_EQ(GetTestPixel(s, 171, 171) & 0xFFFFFF, Rgb(10, 20, 30));
  Rect empty{200, 0, 300, 10};
  EXPECT_EQ(ColorFilterRect(kSlot, &empty, 0), 0u);
  Rect none{0, 0, 4, 4};
  EXPECT_EQ(InvertRect(kSlot + 1, &none), 0u);
}

// The 32-bit blur is OpenCV's box filter with replicated edges over the
// colours (with the alpha plane as a fourth channel when there is one); each
// pixel keeps its fourth byte. Boxes of every size class the library counts
// differently (up to 256 pixels, more, wider than the picture), odd widths.
// Negative strengths are refused.
TEST(PictureFilters, BlurMatchesTheBoxFilterAndFiltersAlpha) {
  struct Case {
    int w, h, n;
    bool alpha;
  } cases[] = {{24, 16, 2, true}, {37, 23, 0, false}, {37, 23, 6, true}, {61, 45, 8, false},
               {61, 45, 8, true}, {19, 11, 30, true}};
  TestSlots slots(32);
  srand(7);
  for (const Case& c : cases) {
    HostSurface* s = slots.Make(kSlot, c.w, c.h);
    cv::Mat ref(c.h, c.w, c.alpha ? CV_8UC4 : CV_8UC3);
    std::vector<u8> alpha(size_t(c.w) * c.h), fourth(alpha.size());
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const u8 r = u8(rand()), g = u8(rand()), b = u8(rand()), a = u8(rand()), f = u8(rand());
        const size_t i = size_t(y) * c.w + x;
        alpha[i] = a;
        fourth[i] = f;
        SetTestPixel(s, x, y, (u32(f) << 24) | Rgb(r, g, b));
        u8* e = ref.ptr<u8>(y) + x * ref.channels();
        e[0] = b, e[1] = g, e[2] = r;
        if (c.alpha) e[3] = a;
      }
    cv::Mat expect;
    const int k = 2 * c.n + 3;
    cv::blur(ref, expect, cv::Size(k, k), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    ASSERT_EQ(BlurSlot(kSlot, c.alpha ? alpha.data() : nullptr, c.n), 1u);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const u8* e = expect.ptr<u8>(y) + x * expect.channels();
        const size_t i = size_t(y) * c.w + x;
        ASSERT_EQ(GetTestPixel(s, x, y), (u32(fourth[i]) << 24) | Rgb(e[2], e[1], e[0]))
            << c.w << "x" << c.h << " n " << c.n << " at " << x << "," << y;
        if (c.alpha) {
          ASSERT_EQ(alpha[i], e[3]) << c.w << "x" << c.h << " n " << c.n << " at " << x << "," << y;
        }
      }
  }
  EXPECT_EQ(BlurSlot(kSlot, nullptr, -1), 0u);
  EXPECT_EQ(BlurSlot(kSlot, nullptr, 1 << 30), 0u);
  EXPECT_EQ(ConvolveSlot(kSlot, nullptr, -2), 0u);
}

// The 3x3 filter reads only unfiltered neighbours (colours and alpha): a
// single bright pixel spreads into a 3x3 square of equal values, alpha too.
TEST(PictureFilters, Filter3x3ReadsACopyOfColoursAndAlpha) {
  const int blur[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  for (int bpp : {16, 24, 32}) {
    TestSlots slots(bpp);
    HostSurface* s = slots.Make(kSlot, 8, 8);
    std::vector<u8> alpha(64, 0);
    alpha[3 * 8 + 3] = 225;
    SetTestPixel(s, 3, 3, bpp == 16 ? 0xFFFFu : 0xFFFFFFu);
    ASSERT_EQ(Filter3x3(kSlot, 9, alpha.data(), blur), 1u) << bpp;
    for (int y = 2; y <= 4; ++y)
      for (int x = 2; x <= 4; ++x) EXPECT_EQ(alpha[size_t(y) * 8 + x], 25) << bpp << " " << x << "," << y;
    EXPECT_EQ(alpha[1 * 8 + 1], 0);
    EXPECT_EQ(GetTestPixel(s, 2, 2), GetTestPixel(s, 4, 4)) << bpp;
    EXPECT_NE(GetTestPixel(s, 2, 2), 0u) << bpp;
    slots.Make(kSlot, 8, 2);
    EXPECT_EQ(Filter3x3(kSlot, 9, nullptr, blur), 0u) << "two rows are refused";
  }
}

// Sharpening leaves flat areas alone and holds overshoot to 0-255.
TEST(PictureFilters, SharpenKeepsFlatAreasAndClamps) {
  const int sharpen[9] = {-1, -1, -1, -1, 15, -1, -1, -1, -1};
  TestSlots slots(24);
  HostSurface* s = slots.Make(kSlot, 6, 6);
  FillRgb(s, Rgb(100, 100, 100));
  SetTestPixel(s, 2, 2, Rgb(250, 250, 250));
  SetTestPixel(s, 4, 4, 0);
  ASSERT_EQ(Filter3x3(kSlot, 7, nullptr, sharpen), 1u);
  EXPECT_EQ(GetTestPixel(s, 0, 5), Rgb(100, 100, 100));
  EXPECT_EQ(GetTestPixel(s, 2, 2), Rgb(255, 255, 255));
  EXPECT_EQ(GetTestPixel(s, 4, 4), 0u);
}

// A 1280x720 screen gives a 156x87 thumbnail whose planes are blue, green, red.
TEST(PictureFilters, ThumbnailPlanes) {
  TestSlots slots(32);
  HostSurface* s = slots.Make(kSlotScreenImage, 1280, 720);
  FillRgb(s, Rgb(200, 100, 50));
  u32 w = 0, h = 0;
  u8* planes = CaptureThumbnailPlanes(&w, &h);
  ASSERT_NE(planes, nullptr);
  EXPECT_EQ(w, 156u);
  EXPECT_EQ(h, 87u);
  const size_t n = size_t(w) * h;
  EXPECT_EQ(planes[10], 50);
  EXPECT_EQ(planes[n + 10], 100);
  EXPECT_EQ(planes[2 * n + 10], 200);
  free(planes);
  slots.Release(kSlotScreenImage);
  EXPECT_EQ(CaptureThumbnailPlanes(&w, &h), nullptr);
}

// The thumbnail is the screen reduced by area: the levels of OpenCV's area
// resize of the same picture (noise, gradients and hard edges), which saves
// made before kept, and by hand where a few white pixels stand alone.
TEST(PictureFilters, ThumbnailIsTheScreenReducedByArea) {
  TestSlots slots(32);
  HostSurface* s = slots.Make(kSlotScreenImage, 1280, 720);
  std::mt19937 rng(5);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x)
      SetTestPixel(s, x, y,
                   (x / 37 + y / 23) % 2 ? rng() & 0xFFFFFF : Rgb(x * 255 / 1279, y * 255 / 719, (x ^ y) & 255));
  u32 w = 0, h = 0;
  u8* planes = CaptureThumbnailPlanes(&w, &h);
  ASSERT_NE(planes, nullptr);
  ASSERT_EQ(w, 156u);
  ASSERT_EQ(h, 87u);
  const cv::Mat in(720, 1280, CV_8UC4, s->pixels, size_t(s->pitch));
  cv::Mat out;
  cv::resize(in, out, cv::Size(156, 87), 0, 0, cv::INTER_AREA);
  const size_t n = size_t(w) * h;
  int worst = 0;
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k)
        worst = std::max(worst, std::abs(int(planes[k * n + y * w + x]) - int(out.at<cv::Vec4b>(int(y), int(x))[k])));
  EXPECT_EQ(worst, 0);
  free(planes);
  struct Case {
    const char* what;
    int whiteW, whiteH;  // white over the screen's top-left corner
    u32 x, y;            // a thumbnail pixel and its level
    u8 level;
  } cases[] = {
      // 255 x 4 x 2 over a cell of 1280 / 156 by 720 / 87 pixels: 30.04.
      {"a 4x2 corner", 4, 2, 0, 0, 30},
      {"the cell beside it", 4, 2, 1, 0, 0},
      // A band 4 wide: 255 x 4 / (1280 / 156) = 124.3 in every row.
      {"a band 4 wide", 4, 720, 0, 50, 124},
  };
  for (const Case& c : cases) {
    FillRgb(s, 0);
    for (int y = 0; y < c.whiteH; ++y)
      for (int x = 0; x < c.whiteW; ++x) SetTestPixel(s, x, y, Rgb(255, 255, 255));
    u8* p = CaptureThumbnailPlanes(&w, &h);
    ASSERT_NE(p, nullptr);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p[k * n + c.y * w + c.x], c.level) << c.what << ", plane " << k;
    free(p);
  }
}

}  // namespace
