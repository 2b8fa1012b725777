#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/graphics/display_state.h"
#include "platform/graphics/glyph_paint.h"
#include "platform/graphics/glyph_renderer.h"

namespace {

constexpr int kSlot = 31;

u32 At(HostSurface* s, int x, int y) {
  u32 v = 0;
  memcpy(&v, s->pixels + y * s->pitch + x * (s->bitsPerPixel / 8), size_t(s->bitsPerPixel / 8));
  return s->bitsPerPixel == 16 ? (v & 0xFFFF) : (v & 0xFFFFFF);
}

TEST(GradientFillRect, RowsStepFromTopColourTowardsBottom) {
  Display.slots[kSlot] = HostCreateSurface(8, 60, 32);
  HostSurface* s = Display.slots[kSlot];
  Rect r{2, 0, 6, 50};
  // Red channel 0x96 -> 0xC8 over 50 rows, green flat, blue 0 -> 105 over 30 rows below.
  ASSERT_EQ(GradientFillRect(0x964000, &r, kSlot, 0xC84000), 1u);
  for (int k = 0; k < 50; ++k) EXPECT_EQ(At(s, 2, k), u32(0x96 + k) << 16 | 0x4000) << k;
  EXPECT_EQ(At(s, 2, 49) >> 16, 0xC7u);
  EXPECT_EQ(At(s, 1, 10), 0u);  // outside the rectangle
  EXPECT_EQ(At(s, 6, 10), 0u);
  Rect r2{0, 0, 1, 30};
  GradientFillRect(0x000000, &r2, kSlot, 0x000069);
  for (int k = 0; k < 30; ++k) EXPECT_EQ(At(s, 0, k), u32(k * 7 / 2)) << k;
  Rect empty{0, 5, 4, 5}, negative{0, 5, 4, 3}, outside{-10, -10, 20, 100};
  EXPECT_EQ(GradientFillRect(0, &empty, kSlot, 0), 0u);
  EXPECT_EQ(GradientFillRect(0, &negative, kSlot, 0), 1u);
  EXPECT_EQ(GradientFillRect(0xffffff, &outside, kSlot, 0xffffff), 1u);  // cut to the surface
  EXPECT_EQ(At(s, 7, 59), 0xFFFFFFu);
  EXPECT_EQ(GradientFillRect(0, &r, 1999, 0), 0u);  // empty slot
  HostDestroySurface(s);
  // 16-bit: each channel shifted to its 5 or 6 bits.
  Display.slots[kSlot] = HostCreateSurface(4, 2, 16);
  Rect all{0, 0, 4, 2};
  GradientFillRect(0xff8040, &all, kSlot, 0xff8040);
  EXPECT_EQ(At(Display.slots[kSlot], 3, 1), (0xFFu >> 3) << 11 | (0x80u >> 2) << 5 | (0x40u >> 3));
  HostDestroySurface(Display.slots[kSlot]);
  Display.slots[kSlot] = nullptr;
}

TEST(DilateGlyphOutline, GrowsCoverageByOnePixelWithoutWrapping) {
  const int pitch = 6, rows = 5;
  std::vector<u8> plane(pitch * rows, 0);
  const u8 one[4] = {64, 0, 0, 0};  // a 1x1 glyph (row pitch 4)
  DilateGlyphOutline(plane.data(), pitch, rows, 2 * pitch + 2, one, 1, 1);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < pitch; ++x)
      EXPECT_EQ(plane[y * pitch + x], (x >= 1 && x <= 3 && y >= 1 && y <= 3) ? 255 : 0) << x << "," << y;
  std::fill(plane.begin(), plane.end(), 0);
  plane[0] = 200;
  const u8 weak[4] = {10, 0, 0, 0};
  DilateGlyphOutline(plane.data(), pitch, rows, 1 * pitch + 0, weak, 1, 1);  // column 0
  EXPECT_EQ(plane[0], 200);  // stronger bytes stay
  EXPECT_EQ(plane[1], 40);
  EXPECT_EQ(plane[pitch - 1], 0);  // the previous row's last byte is untouched
  EXPECT_EQ(plane[2 * pitch - 1], 0);
  EXPECT_EQ(plane[2 * pitch + 1], 40);
  // Rows outside the plane and a glyph hanging off the left edge are cut.
  std::fill(plane.begin(), plane.end(), 0);
  DilateGlyphOutlineAt(plane.data(), pitch, rows, -1, rows - 1, one, 1, 1);
  EXPECT_EQ(plane[(rows - 1) * pitch], 255);
  EXPECT_EQ(plane[(rows - 2) * pitch], 255);
  EXPECT_EQ(plane[(rows - 2) * pitch + 1], 0);
}

TEST(BlitGlyph, WritesFourTimesLevelAndCutsAtTheLayerEdges) {
  const int pitch = 5, rows = 3;
  std::vector<u8> layer(pitch * rows, 7);
  // A 3x2 glyph: rows padded to 4 bytes.
  const u8 glyph[8] = {0, 1, 64, 99, 10, 63, 0, 99};
  BlitGlyph(layer.data(), glyph, 3, 2, 1 * pitch + 3, pitch, rows);
  EXPECT_EQ(layer[1 * pitch + 3], 7);   // level 0 keeps the byte
  EXPECT_EQ(layer[1 * pitch + 4], 4);
  EXPECT_EQ(layer[2 * pitch + 0], 7);   // column past the pitch is cut, not wrapped
  EXPECT_EQ(layer[2 * pitch + 3], 40);
  EXPECT_EQ(layer[2 * pitch + 4], 252);
  BlitGlyph(layer.data(), glyph, 3, 2, 2 * pitch, pitch, rows);  // second row past layerRows
  EXPECT_EQ(layer[2 * pitch + 2], 255);
}

}  // namespace
