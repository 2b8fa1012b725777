/*
 * Checks AlphaBlit and its helpers by drawing small pictures into numbered slots and comparing the
 * result with worked-out values or with the plain code's output. A test builds TestSlots for a
 * depth, makes base, over and target surfaces, fills them, blits and reads the target back.
 * Expected pixels are packed with Display.format, so the slots have to be set up first.
 * BlitterPlainCode and the wide-rows setting are shared by the tests, so a test that changes them
 * puts them back. In the flags, bit 1 asks for the colour key, bit 2 for the mask and bit 4 for
 * adding instead of mixing.
 */
#include "platform/graphics/alpha_blit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "support/test_slots.h"

namespace {

constexpr int kDst = 100, kBase = 101, kOver = 102;

// A pixel whose three channels all hold v (native channel values).
u32 Grey(const PixelFormat& f, u32 r, u32 g, u32 b) {
  // Each value has to fit its channel already. Nothing is masked here, so a 32 in a 5-bit channel
  // would carry into the bits above it.
  return (r << f.posR) | (g << f.posG) | (b << f.posB);
}

struct BlendCase {
  const char* name;
  u32 flags;
  u32 opacity;
  // Counts only when flags has bit 2, and the opacity is then left aside.
  u8 mask;
  u32 base, over, expect;  // channel values, the same in red, green and blue
};

// The mix is (base * (256 - alpha) + over * alpha) >> 8. Opacity loses its high 16 bits first and
// is then held to 255, so it can't reach 256: 255 * 255 >> 8 is 254. A mask byte m above 0 gives
// alpha m + 1, so 255 copies over exactly and 1 turns 255 into 255 * 2 >> 8 = 1. Adding gives base
// + (over * alpha >> 8), held to 255: 100 + (100 * 128 >> 8) is 150.
const BlendCase kBlendCases[] = {
    {"opacity 0 keeps base", 0, 0, 0, 10, 20, 10},
    {"opacity 128 halves", 0, 128, 0, 10, 20, 15},
    {"opacity 255 is not opaque", 0, 255, 0, 0, 255, 254},
    {"opacity 300 acts as 255", 0, 300, 0, 0, 255, 254},
    {"opacity takes low 16 bits", 0, 0x10080, 0, 10, 20, 15},
    {"mask 255 copies over", 2, 0, 255, 7, 200, 200},
    {"mask 0 copies base", 2, 0, 0, 7, 200, 7},
    {"mask 1 gives alpha 2", 2, 0, 1, 0, 255, 1},
    {"mask 127 gives alpha 128", 2, 0, 127, 10, 20, 15},
    {"mask ignores opacity", 2, 200, 0, 33, 99, 33},
    {"additive saturates", 6, 0, 255, 200, 100, 255},
    {"additive through mask 127", 6, 0, 127, 100, 100, 150},
    {"additive with opacity", 4, 128, 0, 100, 100, 150},
    {"additive mask 0 keeps base", 6, 0, 0, 100, 100, 100},
};

class AlphaBlitDepth : public ::testing::TestWithParam<int> {};

TEST_P(AlphaBlitDepth, BlendTableOnPlainAndVectorCode) {
  const int depth = GetParam();
  for (u32 plain = 0; plain < 2; ++plain) {
    BlitterPlainCode = plain;
    for (const BlendCase& c : kBlendCases) {
      TestSlots slots(depth);
      const PixelFormat& f = Display.format;
      // On 16 bits the table's values are read in the native 5/6-bit range.
      auto ch = [&](u32 v, int bits) { return depth == 16 ? (v * ((1u << bits) - 1)) / 255 : v; };
      // Five pixels make one group of four and one left over, so the vector code has to deal with
      // both.
      HostSurface* base = slots.Make(kBase, 5, 1);
      HostSurface* over = slots.Make(kOver, 5, 1);
      slots.Make(kDst, 5, 1);
      std::vector<u8> mask(5, c.mask);
      for (int x = 0; x < 5; ++x) {
        // On 16 bits a 200 becomes 24 in a 5-bit channel and 49 in a 6-bit one. Unscaled it would
        // spill into its neighbours.
        SetTestPixel(base, x, 0, Grey(f, ch(c.base, 5), ch(c.base, 6), ch(c.base, 5)));
        SetTestPixel(over, x, 0, Grey(f, ch(c.over, 5), ch(c.over, 6), ch(c.over, 5)));
      }
      BlitSize size{5, 1};
      Point p{0, 0};
      ASSERT_EQ(1u, AlphaBlit(&size, &p, kDst, kBase, kOver, &p, &p, c.opacity, mask.data(), c.flags)) << c.name;
      if (depth == 16) continue;  // 16-bit results are checked in their own table
      // The whole pixel is compared, so on 32 bits the top byte has to come out as 0 too.
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(Grey(f, c.expect, c.expect, c.expect), GetTestPixel(Display.slots[kDst], x, 0))
            << c.name << " x=" << x << " plain=" << plain;
    }
  }
  BlitterPlainCode = 0;
}

INSTANTIATE_TEST_SUITE_P(Depths, AlphaBlitDepth, ::testing::Values(16, 24, 32));

// One blit covers three cases side by side, one per column. A second blit of the same inputs drops
// the adding and the key.
TEST(AlphaBlit, SixteenBitChannelsBlendNatively) {
  TestSlots slots(16);
  HostSurface* base = slots.Make(kBase, 3, 1);
  HostSurface* over = slots.Make(kOver, 3, 1);
  slots.Make(kDst, 3, 1);
  const PixelFormat& f = Display.format;
  // Additive: a 5-bit channel stops at 31, a 6-bit one at 63.
  SetTestPixel(base, 0, 0, Grey(f, 20, 40, 20));
  SetTestPixel(over, 0, 0, Grey(f, 20, 40, 20));
  // Mix at alpha 128: (10 + 21) / 2 truncates.
  SetTestPixel(base, 1, 0, Grey(f, 10, 10, 10));
  SetTestPixel(over, 1, 0, Grey(f, 21, 21, 21));
  // The key compares the whole 16-bit pixel.
  over->colorKey = Grey(f, 31, 0, 31);
  SetTestPixel(base, 2, 0, Grey(f, 1, 2, 3));
  SetTestPixel(over, 2, 0, Grey(f, 31, 0, 31));
  // Bytes 255 and 127 give alpha 256 and 128. The keyed third pixel has a full mask, so only the
  // key can hold it back.
  u8 mask[3] = {255, 127, 255};
  BlitSize size{3, 1};
  Point p{0, 0};
  ASSERT_EQ(1u, AlphaBlit(&size, &p, kDst, kBase, kOver, &p, &p, 0, mask, 6 | 1));
  // 20 + 20 = 40 is held to 31 and 40 + 40 = 80 to 63. Without a limit per channel the sum would
  // carry into the next colour.
  EXPECT_EQ(Grey(f, 31, 63, 31), GetTestPixel(Display.slots[kDst], 0, 0));
  EXPECT_EQ(Grey(f, 20, 20, 20), GetTestPixel(Display.slots[kDst], 1, 0));  // 10 + (21 * 128 >> 8)
  EXPECT_EQ(Grey(f, 1, 2, 3), GetTestPixel(Display.slots[kDst], 2, 0));
  // The target is a surface of its own, so base and over are unchanged and can be blended again.
  ASSERT_EQ(1u, AlphaBlit(&size, &p, kDst, kBase, kOver, &p, &p, 0, mask, 2));
  EXPECT_EQ(Grey(f, 15, 15, 15), GetTestPixel(Display.slots[kDst], 1, 0));  // (10 * 128 + 21 * 128) >> 8
}

TEST(AlphaBlit, ColourKeyKeepsBaseInEveryMode) {
  for (int depth : {24, 32}) {
    // The key bit is on in all four, crossed with opacity or mask as the alpha source and with
    // mixing or adding.
    for (u32 flags : {1u, 3u, 5u, 7u}) {
      TestSlots slots(depth);
      HostSurface* base = slots.Make(kBase, 6, 1);
      HostSurface* over = slots.Make(kOver, 6, 1);
      slots.Make(kDst, 6, 1);
      over->colorKey = 0x00FF00FF;
      std::vector<u8> mask(6, 200);
      for (int x = 0; x < 6; ++x) {
        SetTestPixel(base, x, 0, 0x00123456);
        // Odd columns hold the key, so a group of four has kept and blended pixels side by side
        // and can't be handled as one.
        SetTestPixel(over, x, 0, x % 2 ? 0x00FF00FFu : 0x00808080u);
      }
      BlitSize size{6, 1};
      Point p{0, 0};
      ASSERT_EQ(1u, AlphaBlit(&size, &p, kDst, kBase, kOver, &p, &p, 100, mask.data(), flags));
      for (int x = 1; x < 6; x += 2) EXPECT_EQ(0x00123456u, GetTestPixel(Display.slots[kDst], x, 0)) << flags;
      // Without this check a blit that copied the base everywhere would pass.
      EXPECT_NE(0x00123456u, GetTestPixel(Display.slots[kDst], 0, 0)) << flags;
    }
  }
}

TEST(AlphaBlit, ClipsToEverySurface) {
  TestSlots slots(32);
  HostSurface* base = slots.Make(kBase, 40, 4);
  HostSurface* over = slots.Make(kOver, 40, 4);
  HostSurface* dst = slots.Make(kDst, 40, 4);
  for (int x = 0; x < 40; ++x)
    for (int y = 0; y < 4; ++y) {
      // Base is 1 everywhere and over holds its own column number, so a result tells which column
      // was read.
      SetTestPixel(base, x, y, 1);
      SetTestPixel(over, x, y, u32(x));
    }
  BlitSize size{30, 1};
  // AlphaBlit takes over's point second, and the target's and base's points after the three slots.
  // Cutting 10 columns off the target's left has to move the reading start in base and over by 10
  // as well.
  Point d{-10, 0}, b{0, 0}, o{0, 0};
  // 20 columns land at x 0, read 10 columns further right.
  ASSERT_EQ(1u, AlphaBlit(&size, &o, kDst, kBase, kOver, &d, &b, 0, nullptr, 0 | 0));
  ASSERT_EQ(1u, AlphaBlit(&size, &o, kDst, kBase, kOver, &d, &b, 255, nullptr, 0));
  // At x 0 the over pixel is 10, so the result is (1 + 10 * 255) >> 8 = 2551 >> 8 = 9.
  for (int x = 0; x < 20; ++x) EXPECT_EQ(u32((1 * 1 + (x + 10) * 255) >> 8), GetTestPixel(dst, x, 0) & 0xFF) << x;
  EXPECT_EQ(0u, GetTestPixel(dst, 20, 0));

  // Wholly outside: nothing drawn, still success.
  memset(dst->pixels, 0, size_t(dst->pitch) * dst->height);
  // Ten columns from x -10 end at -1, just short of the surface.
  size = {10, 1};
  EXPECT_EQ(1u, AlphaBlit(&size, &o, kDst, kBase, kOver, &d, &b, 255, nullptr, 0));
  for (int x = 0; x < 40; ++x) EXPECT_EQ(0u, GetTestPixel(dst, x, 0));

  // Base and over rectangles that leave their surfaces are cut (a script's
  // coordinates must never reach memory outside a picture).
  struct {
    Point d, b, o;
    BlitSize s;
    // In the third case base x -3 cuts three columns, so drawing starts at x 8 and 20 - 3 = 17
    // remain. Over y -1 cuts one row, so it starts at y 2 and the 4-row target leaves 2. In the
    // last case point plus width is beyond the int range, so a plain sum can't be used to find the
    // right edge.
    int drawnWidth, drawnHeight;
  } cuts[] = {
      {{0, 0}, {30, 0}, {0, 0}, {20, 2}, 10, 2},
      {{0, 0}, {0, 0}, {35, 2}, {20, 9}, 5, 2},
      {{5, 1}, {-3, 0}, {0, -1}, {20, 9}, 17, 2},
      {{0, 0}, {0, 0}, {0x7FFFFFF0, 0}, {0x7FFFFFFF, 1}, 0, 0},
  };
  for (auto& c : cuts) {
    memset(dst->pixels, 0, size_t(dst->pitch) * dst->height);
    // Adding keeps every drawn pixel at 1 or more, because base is 1. A mix at 128 would give (1 *
    // 128 + 0) >> 8 = 0 in over's column 0, which the scan below would take for undrawn.
    EXPECT_EQ(1u, AlphaBlit(&c.s, &c.o, kDst, kBase, kOver, &c.d, &c.b, 128, nullptr, 4));
    int w = 0, h = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 40; ++x)
        if (GetTestPixel(dst, x, y)) {
          w = std::max(w, x + 1);
          h = std::max(h, y + 1);
        }
    // A negative base or over coordinate moves the first drawn column right by that amount. A
    // positive one gives a smaller value here and loses to the target's own x.
    int startX = std::max({c.d.x, c.d.x - c.b.x, c.d.x - c.o.x});
    int startY = std::max({c.d.y, c.d.y - c.b.y, c.d.y - c.o.y});
    // w is one past the last drawn column, so the width is counted from the start. With nothing
    // drawn w stays 0 and is compared as it is.
    EXPECT_EQ(c.drawnWidth, c.drawnWidth ? w - startX : w);
    EXPECT_EQ(c.drawnHeight, c.drawnHeight ? h - startY : h);
  }
}

TEST(AlphaBlit, BoundedMaskDrawsOnlyRowsItHolds) {
  TestSlots slots(32);
  HostSurface* over = slots.Make(kOver, 8, 4);
  slots.Make(kBase, 8, 4);
  HostSurface* dst = slots.Make(kDst, 8, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) SetTestPixel(over, x, y, 0x00FFFFFF);
  std::vector<u8> mask(8 * 2 + 3, 255);  // two whole rows and a piece
  BlitSize size{8, 4};
  Point p{0, 0};
  EXPECT_EQ(1u, AlphaBlitBounded(&size, &p, kDst, kBase, kOver, &p, &p, 0, mask.data(), mask.size(), 2));
  EXPECT_EQ(0x00FFFFFFu, GetTestPixel(dst, 7, 1));
  // The leftover piece holds 255 for this very pixel, so drawing part of a row would turn it
  // white.
  EXPECT_EQ(0u, GetTestPixel(dst, 0, 2));
}

TEST(AlphaBlit, RefusesEmptySlotsAndSharedBaseAndOver) {
  TestSlots slots(32);
  slots.Make(kBase, 4, 4);
  BlitSize size{4, 4};
  Point p{0, 0};
  EXPECT_EQ(0u, AlphaBlit(&size, &p, kDst, kBase, kOver, &p, &p, 0, nullptr, 0));
  slots.Make(kDst, 4, 4);
  // The slots fill up between the calls, so from here on each refusal has a single cause. Here it
  // is the empty over slot.
  EXPECT_EQ(0u, AlphaBlit(&size, &p, kDst, kBase, kOver, &p, &p, 0, nullptr, 0));
  EXPECT_EQ(0u, AlphaBlit(&size, &p, kDst, kBase, kBase, &p, &p, 0, nullptr, 0));
  slots.Make(kOver, 4, 4);
  EXPECT_EQ(0u, AlphaBlit(&size, &p, kDst, kBase, kOver, &p, &p, 0, nullptr, 2));  // mask flag, no mask
  // All slots are filled and the next call asks for no mask, which leaves the lost mark as the
  // only reason to refuse.
  HostSetSurfaceLost(Display.slots[kOver], true);
  EXPECT_EQ(0u, AlphaBlit(&size, &p, kDst, kBase, kOver, &p, &p, 0, nullptr, 0));
}

// The vector code, four and eight pixels at a time, must give the plain
// code's pixels for every blend mode, alpha source and clipping case, on
// random pictures and masks.
TEST(AlphaBlit, VectorCodeMatchesPlainCode) {
  // The fixed seed gives the same pictures on every run, so a round named in a failure can be
  // repeated.
  std::mt19937 rng(1234);
  TestSlots slots(32);
  // 67 columns are eight groups of eight and 3 left over, which neither group size divides.
  const int W = 67, H = 23;
  HostSurface* base = slots.Make(kBase, W, H);
  HostSurface* over = slots.Make(kOver, W, H);
  HostSurface* dst = slots.Make(kDst, W, H);
  auto fill = [&](HostSurface* s) {
    for (int i = 0; i < s->pitch * s->height; ++i) s->pixels[i] = u8(rng());
  };
  std::vector<u8> mask(W * H);
  // Also receives base's pixels when base is the target. That works because the surfaces are made
  // with the same size and depth.
  std::vector<u8> expect(size_t(dst->pitch) * H);
  for (int round = 0; round < 400; ++round) {
    fill(base);
    fill(over);
    fill(dst);
    for (auto& m : mask) {
      u32 r = rng() % 4;
      m = r == 0 ? 0 : r == 1 ? 255 : u8(rng());
    }
    // Whole groups of 0 and 255 take the shortcut, and clear runs of 16 the
    // skip of clear pixels; make some.
    for (int k = 0; k < 40; ++k) {
      // A run of 8 covers a whole group of four wherever it starts, and 20 has room for 16 clear
      // bytes at several offsets.
      const size_t n = k % 4 == 0 ? 20 : 8;
      memset(&mask[rng() % (W * H - n)], (rng() & 1) ? 255 : 0, n);
    }
    // The key is taken from a pixel of over, so at least one pixel matches it.
    over->colorKey = GetTestPixel(over, int(rng() % W), int(rng() % H));
    // These have the key's colour but an inverted top byte. Both codes must agree on whether that
    // still counts as the key.
    for (int k = 0; k < 30; ++k) SetTestPixel(over, int(rng() % W), int(rng() % H), over->colorKey ^ 0xFF000000u);
    const u32 flags = u32(round % 16);
    // Sizes run from 0 to past the surface, so empty and oversized rectangles are included.
    BlitSize size{int(rng() % (W + 10)), int(rng() % (H + 4))};
    Point o{int(rng() % 30) - 10, int(rng() % 10) - 4}, d{int(rng() % 30) - 10, int(rng() % 10) - 4},
        b{int(rng() % 30) - 10, int(rng() % 10) - 4};
    // Every third round blends onto base itself. As 3 and 16 share no factor, each set of flags
    // meets both targets within 48 rounds.
    const int dstSlot = round % 3 == 0 ? kBase : kDst;
    std::vector<u8> before(dst->pixels, dst->pixels + expect.size());
    std::vector<u8> baseBefore(base->pixels, base->pixels + size_t(base->pitch) * H);
    u32 opacity = rng() % 300;
    HostSurface* out = GetSlotSurface(dstSlot);
    // Takes the plain result as the expected one, then runs the vector code at both widths. Base
    // and target are restored after each run, because a blend onto base changes its own input.
    auto compare = [&](Point at) {
      BlitterPlainCode = 1;
      ASSERT_EQ(1u, AlphaBlit(&size, &o, dstSlot, kBase, kOver, &d, &at, opacity, mask.data(), flags));
      memcpy(expect.data(), out->pixels, expect.size());
      memcpy(dst->pixels, before.data(), before.size());
      memcpy(base->pixels, baseBefore.data(), baseBefore.size());
      BlitterPlainCode = 0;
      // Four pixels at a time, and eight where the processor can.
      for (bool wide : {false, true}) {
        SetBlendRowsWide(wide);
        ASSERT_EQ(1u, AlphaBlit(&size, &o, dstSlot, kBase, kOver, &d, &at, opacity, mask.data(), flags));
        // Put back before the comparison, since a failed ASSERT leaves the lambda at once.
        SetBlendRowsWide(true);
        // Compares all rows at full pitch, so a write outside the clipped rectangle is caught too.
        ASSERT_EQ(0, memcmp(expect.data(), out->pixels, expect.size()))
            << "round " << round << " flags " << flags << " wide " << wide;
        memcpy(dst->pixels, before.data(), before.size());
        memcpy(base->pixels, baseBefore.data(), baseBefore.size());
      }
    };
    compare(b);
    // Onto the base in place, where clear pixels are skipped when asked.
    if (dstSlot == kBase) compare(d);
  }
}

// The vector mix takes another route to the plain code's rounding: check it
// for every base, over and alpha value (alpha 1-255 from the opacity, 256
// from a full mask byte).
TEST(AlphaBlit, VectorMixMatchesPlainRoundingForEveryValue) {
  TestSlots slots(32);
  HostSurface* base = slots.Make(kBase, 256, 256);
  HostSurface* over = slots.Make(kOver, 256, 256);
  HostSurface* dst = slots.Make(kDst, 256, 256);
  const PixelFormat& f = Display.format;
  for (u32 y = 0; y < 256; ++y)
    for (u32 x = 0; x < 256; ++x) {
      // Base depends only on the row and over only on the column. Each channel runs through all
      // 256 values in an order of its own, so every pair occurs in every channel and swapped
      // channels show up.
      SetTestPixel(base, int(x), int(y), Grey(f, y, 255 - y, y ^ 0x55));
      SetTestPixel(over, int(x), int(y), Grey(f, x, x ^ 0xAA, 255 - x));
    }
  const std::vector<u8> full(256 * 256, 255);
  BlitSize size{256, 256};
  Point p{0, 0};
  for (u32 a = 0; a <= 256; ++a) {
    // Opacity stops at 255, so alpha 256 has to come from the mask.
    ASSERT_EQ(1u, AlphaBlit(&size, &p, kDst, kBase, kOver, &p, &p, a == 256 ? 0 : a, full.data(),
                            a == 256 ? kAlphaBlitMask : 0));
    for (u32 y = 0; y < 256; ++y)
      for (u32 x = 0; x < 256; ++x) {
        auto mix = [a](u32 b, u32 o) { return (b * (256 - a) + o * a) >> 8; };
        const u32 want = Grey(f, mix(y, x), mix(255 - y, x ^ 0xAA), mix(y ^ 0x55, 255 - x));
        // A bare comparison keeps nearly 17 million checks quick, and FAIL ends the test at the
        // first wrong pixel.
        if (GetTestPixel(dst, int(x), int(y)) != want)
          FAIL() << "alpha " << a << " base " << y << " over " << x;
      }
  }
}

// Skipping clear pixels writes nothing where the alpha is 0 (the top byte
// included) and the same blend elsewhere; into another surface it is ignored.
TEST(AlphaBlit, SkipClearLeavesClearPixelsWhole) {
  for (int depth : {16, 24, 32})
    for (u32 plain = 0; plain < 2; ++plain) {
      BlitterPlainCode = plain;
      TestSlots slots(depth);
      const int W = 37;
      HostSurface* base = slots.Make(kBase, W, 2);
      HostSurface* over = slots.Make(kOver, W, 2);
      HostSurface* dst = slots.Make(kDst, W, 2);
      std::vector<u8> mask(size_t(W) * 2, 0);
      // One pixel in seven is drawn. i stays below 74, so i * 9 never wraps to exactly 0 and a
      // drawn pixel can't turn clear by accident.
      for (int i = 0; i < W * 2; ++i) mask[size_t(i)] = i % 7 == 3 ? u8(i * 9) : 0;
      // Pixel values as the surface holds them, the top byte set on 32 bits.
      const u32 bits = depth == 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
      auto value = [&](u32 seed, int x, int y) { return (0xAB000000u | (seed * u32(x + 3 * y))) & bits; };
      auto fill = [&](HostSurface* s, u32 seed) {
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < W; ++x) SetTestPixel(s, x, y, value(seed, x, y));
      };
      BlitSize size{W, 2};
      Point p{0, 0};
      for (u32 flags : {2u, 6u}) {
        fill(base, 0x010203);
        fill(over, 0x050709);
        fill(dst, 0x0F0E0D);
        ASSERT_EQ(1u, AlphaBlit(&size, &p, kDst, kBase, kOver, &p, &p, 0, mask.data(), flags));
        std::vector<u8> plainBlend(dst->pixels, dst->pixels + size_t(dst->pitch) * 2);
        fill(dst, 0x0F0E0D);
        ASSERT_EQ(1u, AlphaBlit(&size, &p, kDst, kBase, kOver, &p, &p, 0, mask.data(), flags | kAlphaBlitSkipClear));
        EXPECT_EQ(0, memcmp(plainBlend.data(), dst->pixels, plainBlend.size())) << "into another surface";
        // Comes after the two blits into dst, because it overwrites the base they read.
        ASSERT_EQ(1u, AlphaBlit(&size, &p, kBase, kBase, kOver, &p, &p, 0, mask.data(), flags | kAlphaBlitSkipClear));
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < W; ++x) {
            const bool clear = mask[size_t(y * W + x)] == 0;
            u32 want = 0;
            memcpy(&want, plainBlend.data() + size_t(y) * size_t(dst->pitch) + size_t(x) * size_t(depth / 8),
                   size_t(depth / 8));
            // Nothing was written here, so the old value has to survive with its 0xAB top byte,
            // not just its colour.
            if (clear) want = value(0x010203, x, y);
            EXPECT_EQ(want, GetTestPixel(base, x, y)) << depth << " plain " << plain << " flags " << flags << " x " << x;
          }
        // Onto the base one pixel further right: a clear pixel takes its left
        // neighbour's colour, as without the flag.
        const Point right{1, 0};
        // The pass without the flag stores its result in plainBlend, and the pass with it is
        // compared against that, so the order matters.
        for (u32 skip : {0u, kAlphaBlitSkipClear}) {
          fill(base, 0x010203);
          ASSERT_EQ(1u, AlphaBlit(&size, &p, kBase, kBase, kOver, &right, &p, 0, mask.data(), flags | skip));
          if (!skip) plainBlend.assign(base->pixels, base->pixels + plainBlend.size());
        }
        EXPECT_EQ(0, memcmp(plainBlend.data(), base->pixels, plainBlend.size())) << "shifted onto the base";
      }
    }
  BlitterPlainCode = 0;
}

TEST(AlphaBlit, FillHelpersWriteCount) {
  u32 a[5] = {};
  u16 b[5] = {};
  // The counts stop one short of the element checked for 0, so writing one too many is noticed.
  FillU32(a, 0xDEADBEEF, 4);
  FillU16(b, 0xBEEF, 3);
  EXPECT_EQ(0xDEADBEEFu, a[3]);
  EXPECT_EQ(0u, a[4]);
  EXPECT_EQ(0xBEEF, b[2]);
  EXPECT_EQ(0, b[3]);
}

}  // namespace
