/*
 * Paints the two parts of smoothed text: colour into a slot's surface and coverage into an 8-bit
 * plane. GradientFillRect locks the surface, steps three fixed-point channels down the rows and
 * lets FillRow write the pixels in the surface's depth; the dilation functions touch only the
 * plane.
 */
#include "platform/graphics/glyph_paint.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/display_state.h"

namespace {

// px is taken as the surface's pixel (0, 0), so row, left and right are surface coordinates,
// already cut by the caller.
void FillRow(HostSurface* s, u8* px, i32 pitch, i32 row, i32 left, i32 right, u32 pixel) {
  u8* p = px + i64(row) * pitch;
  switch (s->bitsPerPixel) {
    case 32:
      for (i32 x = left; x < right; ++x) memcpy(p + i64(x) * 4, &pixel, 4);
      break;
    case 24:
      for (i32 x = left; x < right; ++x) {
        p[i64(x) * 3] = u8(pixel);
        p[i64(x) * 3 + 1] = u8(pixel >> 8);
        p[i64(x) * 3 + 2] = u8(pixel >> 16);
      }
      break;
    default: {
      u16 v = u16(pixel);
      for (i32 x = left; x < right; ++x) memcpy(p + i64(x) * 2, &v, 2);
    }
  }
}

}  // namespace

u32 GradientFillRect(u32 colourA, const Rect* rect, int slot, u32 colourB) {
  HostSurface* s = GetSlotSurface(slot);
  if (!s || !rect) return 0;
  i32 height = rect->bottom - rect->top;
  if (height == 0) return 0;
  if (height < 0) return 1;
  // Channels in 1/16384 steps per row, truncated as the row colours are.
  i32 a[3], step[3];
  for (int c = 0; c < 3; ++c) {
    i32 va = i32((colourA >> (8 * c)) & 0xFF);
    i32 vb = i32((colourB >> (8 * c)) & 0xFF);
    a[c] = va * 16384;
    // From 0 to 255 over 2 rows the step is 127.5 * 16384 = 2088960, so the rows get 0 and 127:
    // the last row stops one step short of colourB.
    step[c] = i32(double(vb - va) / double(height) * 16384.0);
  }
  i32 pitch = 0;
  u8* px = HostLockSurfaceRect(s, &pitch, *rect);
  if (!px) return 1;
  PixelFormat fmt = MakePixelFormat(s->bitsPerPixel);
  i32 left = std::max(rect->left, 0);
  i32 right = std::min(rect->right, s->width);
  for (i32 row = rect->top; row < rect->bottom; ++row) {
    u32 b = u32(a[0] >> 14), g = u32(a[1] >> 14), r = u32(a[2] >> 14);
    if (row >= 0 && row < s->height && left < right) FillRow(s, px, pitch, row, left, right, PackPixel(fmt, r, g, b));
    // Rows above the surface are stepped too, so a cut rectangle shows the same colours as that
    // part of a whole one.
    for (int c = 0; c < 3; ++c) a[c] += step[c];
  }
  HostUnlockSurface(s);
  return 1;
}

u32 DilateGlyphOutlineAt(u8* plane, i32 planePitch, i32 planeRows, i32 x, i32 y, const u8* glyphBits, i32 width,
                         i32 height) {
  if (!plane || !glyphBits || height < 1 || width < 1 || planePitch < 1) return 1;
  i32 pitch = GlyphBitmapPitch(width);
  for (i32 j = 0; j < height; ++j) {
    for (i32 i = 0; i < width; ++i) {
      u32 c = glyphBits[i64(j) * pitch + i];
      if (c == 0) continue;
      // Level 16 gives 64; level 64 would give 256, which wraps to 0 in a byte, hence the limit.
      u8 v = u8(std::min(4u * c, 255u));
      for (i32 dy = -1; dy <= 1; ++dy) {
        i32 row = y + j + dy;
        if (row < 0 || row >= planeRows) continue;
        u8* line = plane + i64(row) * planePitch;
        for (i32 dx = -1; dx <= 1; ++dx) {
          i32 col = x + i + dx;
          if (col < 0 || col >= planePitch) continue;
          // Keeping the larger value leaves stronger coverage of this glyph and its neighbours
          // intact.
          if (line[col] < v) line[col] = v;
        }
      }
    }
  }
  return 1;
}

u32 DilateGlyphOutline(u8* plane, i32 planePitch, i32 planeRows, i64 startOffset, const u8* glyphBits, i32 width,
                       i32 height) {
  if (planePitch < 1 || startOffset < 0) return 1;
  // At pitch 800, offset 1605 is column 5 of row 2; a column left of the plane cannot be given
  // this way.
  return DilateGlyphOutlineAt(plane, planePitch, planeRows, i32(startOffset % planePitch),
                              i32(startOffset / planePitch), glyphBits, width, height);
}
