/*
 * Checks software scaling, colour keying, filtering and rotation between surfaces of 16, 24 and 32
 * bits. Most tests set up TestSlots for a depth, make a source and a destination surface in it,
 * draw, and read single pixels back. Results for 32-bit scaling and for the two raw-buffer
 * routines, ResizeCubic8 and WarpAffine8, are compared with OpenCV's output byte for byte, while
 * the other tests compare with source pixels or averages computed in the test. Generators have
 * fixed seeds, so a failure repeats with the same pictures.
 */
#include "platform/graphics/soft_blit.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <vector>

#include "platform/graphics/row_workers.h"
#include "platform/graphics/soft_blit_cv.h"
#include "support/test_slots.h"

namespace {

// Slot numbers: RotateSlotImage takes these and looks the surfaces up, whereas SoftBlit takes the
// surface pointers that Make returns.
constexpr int kDst = 200, kSrc = 201;

// Values are cut to the pixel's width. On deeper surfaces the top byte stays 0, which lets a test
// compare a whole pixel with one put together from three colour bytes.
void FillRandom(HostSurface* s, std::mt19937& rng) {
  for (int y = 0; y < s->height; ++y)
    for (int x = 0; x < s->width; ++x) SetTestPixel(s, x, y, rng() & (s->bitsPerPixel == 16 ? 0xFFFFu : 0x00FFFFFFu));
}

// Each row is reached through ptr and holds w * cn bytes, so the channel count needs no separate
// pixel types.
cv::Mat RandomPicture(int w, int h, int cn, std::mt19937& rng) {
  cv::Mat m(h, w, CV_8UC(cn));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * cn; ++x) m.ptr<u8>(y)[x] = u8(rng());
  return m;
}

// Byte for byte, naming the first few that differ.
void ExpectSameBytes(const cv::Mat& got, const cv::Mat& want) {
  ASSERT_EQ(got.size(), want.size());
  // Only a differing byte reaches the increment, so this counts mismatches and the first three are
  // reported. ADD_FAILURE does not stop the loop or the calling test.
  int wrong = 0;
  for (int y = 0; y < got.rows; ++y)
    for (int x = 0; x < got.cols * got.channels(); ++x)
      if (got.ptr<u8>(y)[x] != want.ptr<u8>(y)[x] && wrong++ < 3)
        ADD_FAILURE() << "value " << x << "," << y << " is " << int(got.ptr<u8>(y)[x]) << ", want "
                      << int(want.ptr<u8>(y)[x]);
}

// Scaling on 32-bit surfaces is the image library's resize: cubic when both
// sides grow, area otherwise, alpha carried as a fourth channel.
TEST(SoftBlit, ThirtyTwoBitMatchesTheLibraryResize) {
  std::mt19937 rng(7);
  TestSlots slots(32);
  HostSurface* src = slots.Make(kSrc, 40, 30);
  HostSurface* dst = slots.Make(kDst, 120, 100);
  FillRandom(src, rng);
  // Alpha is kept outside the surfaces, one byte per pixel of the whole surface and not just of
  // the rectangle. The first case starts at 4,3, so its first source alpha is at 3 * 40 + 4 = 124.
  std::vector<u8> srcAlpha(40 * 30), dstAlpha(120 * 100);
  for (auto& a : srcAlpha) a = u8(rng());
  struct {
    Rect s, d;
    int interp;
  } cases[] = {
      {{4, 3, 36, 27}, {10, 5, 110, 95}, cv::INTER_CUBIC},
      {{0, 0, 40, 30}, {0, 0, 13, 9}, cv::INTER_AREA},
      {{0, 0, 40, 30}, {0, 0, 80, 20}, cv::INTER_AREA},  // grows one way only
  };
  for (auto& c : cases) {
    const int sw = c.s.right - c.s.left, sh = c.s.bottom - c.s.top;
    const int dw = c.d.right - c.d.left, dh = c.d.bottom - c.d.top;
    // The library gets a copy of just the source rectangle, so its filter repeats the rectangle's
    // own edge pixels and cannot read the surface pixels around it.
    cv::Mat in(sh, sw, CV_8UC4);
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x) {
        u32 p = GetTestPixel(src, c.s.left + x, c.s.top + y);
        // The low byte becomes channel 0: a pixel 0x123456 is stored as 0x56, 0x34, 0x12, then its
        // alpha. The comparison below packs the channels back in the same order.
        in.at<cv::Vec4b>(y, x) = cv::Vec4b(u8(p), u8(p >> 8), u8(p >> 16), srcAlpha[(c.s.top + y) * 40 + c.s.left + x]);
      }
    cv::Mat want;
    cv::resize(in, want, cv::Size(dw, dh), 0, 0, c.interp);
    ASSERT_EQ(1u, SoftBlit(&c.s, dst, src, &c.d, dstAlpha.data(), srcAlpha.data(), 1, 0));
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x) {
        cv::Vec4b w = want.at<cv::Vec4b>(y, x);
        ASSERT_EQ(u32(w[0]) | u32(w[1]) << 8 | u32(w[2]) << 16, GetTestPixel(dst, c.d.left + x, c.d.top + y));
        ASSERT_EQ(w[3], dstAlpha[(c.d.top + y) * 120 + c.d.left + x]);
      }
  }
}

// The own cubic resize gives the library's bytes: odd widths (whose last
// values the library rounds another way), tiny pictures whose taps all lie
// past the edges, one side kept, and the tween's sprite size.
TEST(SoftBlit, OwnCubicResizeIsTheLibrarys) {
  std::mt19937 rng(11);
  struct {
    int sw, sh, dw, dh, cn;
  } cases[] = {
      {220, 320, 330, 480, 4}, {40, 30, 81, 61, 4}, {13, 7, 40, 29, 3}, {3, 2, 17, 9, 4},
      {1, 1, 5, 5, 3},         {100, 50, 101, 51, 3}, {64, 64, 128, 128, 4}, {10, 10, 10, 25, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << ", " << c.cn);
    // The output starts as all 7s, so a byte that the resize leaves unwritten differs from the
    // library's unless that one happens to be 7 too.
    cv::Mat in = RandomPicture(c.sw, c.sh, c.cn, rng), want, got(c.dh, c.dw, CV_8UC(c.cn), cv::Scalar::all(7));
    cv::resize(in, want, cv::Size(c.dw, c.dh), 0, 0, cv::INTER_CUBIC);
    // Row steps are passed in bytes next to the sizes, because a matrix row may be longer than
    // width times channels.
    ResizeCubic8(in.data, c.sw, c.sh, in.step, got.data, c.dw, c.dh, got.step, c.cn);
    ExpectSameBytes(got, want);
  }
}

// The own warp, made in bands of rows on the workers, gives the library's
// bytes: turns with and without scale both ways, the sprite turn of the
// tween, a picture mostly outside the source, and cubic and linear reads.
TEST(SoftBlit, OwnAffineWarpIsTheLibrarys) {
  std::mt19937 rng(5);
  struct {
    int sw, sh, dw, dh, cn;
    double scale, angle, tx, ty;
    int interp;
  } cases[] = {
      {300, 200, 320, 290, 4, 0.8, 30.0, 10.5, -4.0, cv::INTER_AREA},
      {300, 200, 320, 290, 4, 0.75, 20.0, 0.0, 0.0, cv::INTER_LINEAR},
      {120, 90, 200, 170, 4, 1.3, -41.0, 33.0, 21.0, cv::INTER_CUBIC},
      {37, 23, 61, 50, 3, 1.0, 90.0, 12.25, 3.0, cv::INTER_CUBIC},
      {64, 64, 40, 300, 4, 0.5, 173.0, 400.0, -90.0, cv::INTER_AREA},
      {9, 5, 3, 2, 1, 2.5, 7.0, 0.0, 0.0, cv::INTER_LINEAR},
  };
  // The same cases run on one thread and on three, so a row that depends on where a band starts
  // would differ from the library in one of the rounds.
  for (int threads : {1, 3}) {
    SetRowWorkerCount(threads);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " at " << c.angle << ", " << threads);
      cv::Mat in = RandomPicture(c.sw, c.sh, c.cn, rng), want, got(c.dh, c.dw, CV_8UC(c.cn), cv::Scalar::all(7));
      cv::Mat m;
      // The matrix is rounded to float before the shift is added, and the library and the own warp
      // both start from those rounded values. Keeping doubles for one side could move a sample
      // position and change bytes.
      cv::getRotationMatrix2D(cv::Point2f(c.sw * 0.5f, c.sh * 0.5f), c.angle, c.scale).convertTo(m, CV_32F);
      m.at<float>(0, 2) += float(c.tx);
      m.at<float>(1, 2) += float(c.ty);
      // Without the inverse flag the matrix maps source to destination and the library inverts it
      // itself; the own warp is handed that same forward matrix. Points outside the source read as
      // 0. For a warp the library treats INTER_AREA as linear.
      cv::warpAffine(in, want, m, cv::Size(c.dw, c.dh), c.interp, cv::BORDER_CONSTANT, cv::Scalar::all(0));
      double matrix[6];
      // Flattens the 2x3 matrix row by row: index 5 is row 1, column 2, the vertical shift.
      for (int i = 0; i < 6; ++i) matrix[i] = m.at<float>(i / 3, i % 3);
      WarpAffine8(in.data, c.sw, c.sh, in.step, got.data, c.dw, c.dh, got.step, c.cn, matrix, c.interp);
      ExpectSameBytes(got, want);
    }
  }
  // The worker count is global, so it is set back here to keep the three threads from carrying
  // over into later tests.
  SetRowWorkerCount(0);
}

// An empty or inverted rectangle on either side counts as success, returning 1, with and without
// the colour key.
TEST(SoftBlit, EmptyRectanglesDrawNothing) {
  TestSlots slots(32);
  HostSurface* src = slots.Make(kSrc, 8, 8);
  HostSurface* dst = slots.Make(kDst, 8, 8);
  // One non-zero source pixel makes a wrong draw from the full rectangle visible. The destination
  // is not filled, so the final loop expects the zeros it was made with.
  SetTestPixel(src, 0, 0, 0x123456);
  Rect full{0, 0, 8, 8}, flat{2, 2, 2, 6}, inverted{5, 5, 1, 1};
  for (u32 key : {0u, 1u}) {
    EXPECT_EQ(1u, SoftBlit(&full, dst, src, &flat, nullptr, nullptr, 1, key));
    EXPECT_EQ(1u, SoftBlit(&flat, dst, src, &full, nullptr, nullptr, 1, key));
    EXPECT_EQ(1u, SoftBlit(&full, dst, src, &inverted, nullptr, nullptr, 1, key));
  }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(0u, GetTestPixel(dst, x, y));
}

TEST(SoftBlit, RectanglesOutsideTheirSurfacesAreCut) {
  std::mt19937 rng(3);
  for (int depth : {16, 32}) {
    TestSlots slots(depth);
    HostSurface* src = slots.Make(kSrc, 16, 16);
    HostSurface* dst = slots.Make(kDst, 16, 16);
    FillRandom(src, rng);
    std::vector<u8> sa(16 * 16, 255), da(16 * 16, 0);
    // The source rectangle passes all four edges of the 16x16 picture by 8. The destination
    // overlaps its surface just in columns 0 to 15 and rows 10 to 15.
    Rect s{-8, -8, 24, 24}, d{-5, 10, 40, 60};
    EXPECT_EQ(1u, SoftBlit(&s, dst, src, &d, da.data(), sa.data(), 1, 0));
    EXPECT_EQ(1u, SoftBlit(&s, dst, src, &d, nullptr, nullptr, 1, 1));
    // A source part beyond the picture reads as black.
    Rect right{8, 0, 24, 16}, whole{0, 0, 16, 16};
    EXPECT_EQ(1u, SoftBlit(&right, dst, src, &whole, nullptr, nullptr, 0, 1));
    // The copy is one to one from column 8, so destination column 15 asks for source column 23,
    // past the last one at 15, while column 0 reads column 8.
    EXPECT_EQ(0u, GetTestPixel(dst, 15, 5));
    EXPECT_EQ(GetTestPixel(src, 8, 5), GetTestPixel(dst, 0, 5));
  }
}

// Blending a key pixel with its neighbour would give a colour that is neither, leaving a fringe
// that the key no longer matches. Even with the filter asked for, output pixels must be exactly
// key or grey.
TEST(SoftBlit, ColourKeyStaysExactWhenScaledWithFilter) {
  for (int depth : {16, 24, 32}) {
    TestSlots slots(depth);
    HostSurface* src = slots.Make(kSrc, 8, 8);
    HostSurface* dst = slots.Make(kDst, 13, 13);
    // Both colours go through Display.format, since the pixel value of a colour differs with the
    // depth.
    const u32 key = ColorToPixel(Display.format, 0x00FF00FF), grey = ColorToPixel(Display.format, 0x00808080);
    src->colorKey = key;
    // Key pixels lie on every third diagonal, so each has grey neighbours to its left, right,
    // above and below wherever the picture goes on. Any mixing during the scaling from 8 to 13
    // would show.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) SetTestPixel(src, x, y, (x + y) % 3 == 0 ? key : grey);
    Rect s{0, 0, 8, 8}, d{0, 0, 13, 13};
    ASSERT_EQ(1u, SoftBlit(&s, dst, src, &d, nullptr, nullptr, 1, 1));
    int keyed = 0;
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 13; ++x) {
        u32 p = GetTestPixel(dst, x, y);
        ASSERT_TRUE(p == key || p == grey) << depth << " " << x << "," << y << " " << std::hex << p;
        keyed += p == key;
      }
    // An all-grey result would pass the loop above, so this makes sure that key pixels survived as
    // well.
    EXPECT_GT(keyed, 10);
  }
}

// At equal size the filter flag still matters: with 0 the picture is copied exactly, with 1 each
// pixel becomes the mean of itself and its right, lower and diagonal neighbours.
TEST(SoftBlit, SixteenBitEqualSizeFilterBlendsNeighbours) {
  TestSlots slots(16);
  HostSurface* src = slots.Make(kSrc, 4, 4);
  HostSurface* dst = slots.Make(kDst, 4, 4);
  // The same value goes into all three colour fields, so one comparison checks three channels. The
  // two blocks compared after filtering hold at most 28, which fits in five bits.
  auto px = [](u32 v) { return (v << 11) | (v << 5) | v; };  // red and blue 5-bit, green low bits
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) SetTestPixel(src, x, y, px(u32(x * 4 + y * 8)));
  Rect r{0, 0, 4, 4};
  ASSERT_EQ(1u, SoftBlit(&r, dst, src, &r, nullptr, nullptr, 0, 0));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(GetTestPixel(src, x, y), GetTestPixel(dst, x, y));
  ASSERT_EQ(1u, SoftBlit(&r, dst, src, &r, nullptr, nullptr, 1, 0));
  // (a + b + c + d) / 4 rounded to nearest even: at (0,0): 0, 4, 8, 12 -> 6.
  EXPECT_EQ(px(6), GetTestPixel(dst, 0, 0));
  // The last column has no right neighbour: 20, 20, 28, 28 -> 24.
  EXPECT_EQ(px(24), GetTestPixel(dst, 3, 1));
}

// When shrinking, a destination pixel is the mean of a source block about half as wide and high as
// the step between blocks, not of everything it covers.
TEST(SoftBlit, SixteenBitShrinkAveragesBlocks) {
  std::mt19937 rng(11);
  TestSlots slots(16);
  HostSurface* src = slots.Make(kSrc, 1280, 720);
  HostSurface* dst = slots.Make(kDst, 156, 87);
  FillRandom(src, rng);
  Rect s{0, 0, 1280, 720}, d{0, 0, 156, 87};
  ASSERT_EQ(1u, SoftBlit(&s, dst, src, &d, nullptr, nullptr, 0, 0));
  // Steps are fixed point with 14 fraction bits: 1280 / 156 = 8.2 source pixels becomes 134432.
  // Dividing by 32768 halves the step and drops the fraction, giving 4. The sums below rely on
  // that block size, hence the asserts.
  const i64 stepX = i64(1280.0 / 156 * 16384), stepY = i64(720.0 / 87 * 16384);
  ASSERT_EQ(4, stepX / 32768);
  ASSERT_EQ(4, stepY / 32768);
  for (auto [i, j] : {std::pair{0, 0}, {77, 40}, {155, 86}}) {
    // Column 155 starts at 155 * 134432 >> 14 = 1271 and row 86 at 86 * 135591 >> 14 = 711, so the
    // last block also lies wholly inside the picture.
    int x0 = int(i * stepX >> 14), y0 = int(j * stepY >> 14);
    u32 sum[3] = {};
    for (int y = y0; y < y0 + 4; ++y)
      for (int x = x0; x < x0 + 4; ++x) {
        u32 p = GetTestPixel(src, std::min(x, 1279), std::min(y, 719));
        sum[0] += p >> 11;
        sum[1] += (p >> 5) & 63;
        sum[2] += p & 31;
      }
    // Each channel is averaged on its own over the 16 pixels and rounded down, so a sum of 47
    // gives 2. Averaging packed pixels would carry from one colour into the next.
    EXPECT_EQ((sum[0] / 16) << 11 | (sum[1] / 16) << 5 | (sum[2] / 16), GetTestPixel(dst, i, j)) << i << "," << j;
  }
}

TEST(RotateSlotImage, QuarterTurnOnTwentyFourBits) {
  TestSlots slots(24);
  HostSurface* src = slots.Make(kSrc, 9, 9);
  slots.Make(kDst, 15, 15);
  // Values are distinct because 1 + x stays below 16, and none is 0, so a 0 in the destination can
  // only mean a point outside the source. Source 4,5 holds 1 + 4 + 80 = 85.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) SetTestPixel(src, x, y, u32(1 + x + 16 * y));
  // The destination alpha starts at 99, so both the 200 copied from the source and the 0 outside
  // it prove that a write took place.
  std::vector<u8> sa(81, 200), da(15 * 15, 99);
  Rect r{0, 0, 15, 15};
  ASSERT_EQ(1u, RotateSlotImage(&r, kDst, kSrc, da.data(), sa.data(), 0, 1.0, 90.0, 7, 7, 4, 4));
  HostSurface* dst = Display.slots[kDst];
  // One unit right of the destination centre reads one unit below the source centre.
  EXPECT_EQ(GetTestPixel(src, 4, 5), GetTestPixel(dst, 8, 7));
  EXPECT_EQ(GetTestPixel(src, 4, 4), GetTestPixel(dst, 7, 7));
  EXPECT_EQ(200, da[7 * 15 + 8]);
  // Points that fall outside the source become colour 0 and alpha 0.
  EXPECT_EQ(0u, GetTestPixel(dst, 0, 0));
  // This corner is 7 away from the destination centre both ways, but the source reaches only 4
  // from its own centre.
  EXPECT_EQ(0, da[0]);
}

TEST(RotateSlotImage, ThirtyTwoBitNoTurnKeepsThePicture) {
  std::mt19937 rng(5);
  TestSlots slots(32);
  HostSurface* src = slots.Make(kSrc, 12, 10);
  slots.Make(kDst, 12, 10);
  FillRandom(src, rng);
  Rect r{0, 0, 12, 10};
  // Scale 1, angle 0 and the same centre on both sides map each pixel onto itself, so even with
  // the filter on nothing may be blended.
  ASSERT_EQ(1u, RotateSlotImage(&r, kDst, kSrc, nullptr, nullptr, 1, 1.0, 0.0, 6, 5, 6, 5));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_EQ(GetTestPixel(src, x, y), GetTestPixel(Display.slots[kDst], x, y));
  // No surface was made for slot 999, so the call is refused with 0, where a completed draw
  // returns 1.
  EXPECT_EQ(0u, RotateSlotImage(&r, kDst, 999, nullptr, nullptr, 1, 1.0, 0.0, 6, 5, 6, 5));
}

}  // namespace
