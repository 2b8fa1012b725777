/*
 * Scales a rectangle of one surface onto a rectangle of another of the same colour depth,
 * optionally scaling an 8-bit alpha plane with it. SoftBlit checks its arguments, locks both
 * surfaces, wraps their memory in PixelAccess records and hands the work to CvScaleRect or to the
 * fixed-point scaler here. That scaler unpacks source pixels to WorkColor, averages and blends
 * them, and packs the result for the target.
 */
#include "platform/graphics/soft_blit.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/soft_blit_cv.h"
#include "platform/graphics/soft_blit_pixels.h"

PixelAccess MakePixelAccess(HostSurface* s, u8* pixels, i32 pitch) {
  PixelAccess a{};
  a.pixels = pixels;
  a.pitch = pitch;
  a.width = s->width;
  a.height = s->height;
  a.bytes = s->bitsPerPixel / 8;
  // The display's own channel layout applies only when the depths agree; otherwise a layout is
  // made from the surface's depth.
  const PixelFormat f = Display.bitDepth == s->bitsPerPixel ? Display.format : MakePixelFormat(s->bitsPerPixel);
  const u32 masks[3] = {f.maskR, f.maskG, f.maskB};
  const u32 pos[3] = {f.posR, f.posG, f.posB};
  for (int i = 0; i < 3; ++i) {
    a.mask[i] = s->bitsPerPixel == 16 ? (masks[i] & 0xFFFF) : masks[i];
    a.pos[i] = pos[i];
  }
  // At 32 bits the top byte is left out, so key comparisons look at the colour alone.
  a.keyMask = s->bitsPerPixel == 16 ? 0xFFFFu : 0xFFFFFFu;
  return a;
}

WorkColor BilinearBlend(const WorkColor& a, const WorkColor& b, const WorkColor& c, const WorkColor& d, float fx,
                        float fy) {
  WorkColor r;
  for (int i = 0; i < 4; ++i) {
    float A = float(a.c[i]), B = float(b.c[i]), C = float(c.c[i]), D = float(d.c[i]);
    // With corners 10, 20, 30, 40 and both fractions 0.5 this gives 10 + 5 + 10 + 0 = 25.
    float v = A + (B - A) * fx + (C - A) * fy + (D - C - B + A) * fx * fy;
    r.c[i] = i32(std::nearbyint(v));
  }
  return r;
}

static bool ValidRect(const Rect& r) {
  // Widened first, because the difference of two extreme 32-bit edges would overflow.
  i64 w = i64(r.right) - r.left, h = i64(r.bottom) - r.top;
  return w > 0 && h > 0 && w <= kSoftBlitMaxSide && h <= kSoftBlitMaxSide;
}

// The fixed-point scaler. Samples are taken inside the source rectangle;
// pixels of the rectangle outside the surface read as 0.
namespace {
struct Scaler {
  const PixelAccess* src;
  const u8* srcAlpha;
  Rect sr;
  i32 sw, sh;
  i32 boxX, boxY;

  // Coordinates count from the source rectangle's corner. Those past its right or bottom edge
  // repeat the last column or row.
  WorkColor Pixel(i32 x, i32 y) const {
    x = std::min(x, sw - 1);
    y = std::min(y, sh - 1);
    i64 px = i64(sr.left) + x, py = i64(sr.top) + y;
    if (px < 0 || py < 0 || px >= src->width || py >= src->height) return WorkColor{{0, 0, 0, 0}};
    u8 alpha = srcAlpha ? srcAlpha[size_t(py) * src->width + size_t(px)] : 0;
    return Unpack(*src, ReadPixel(*src, i32(px), i32(py)), alpha);
  }

  // Mean of a box of pixels, so strong reductions do not skip source detail; the division
  // truncates.
  WorkColor Sample(i32 x, i32 y) const {
    if (boxX == 1 && boxY == 1) return Pixel(x, y);
    i32 sum[4] = {0, 0, 0, 0};
    for (i32 j = 0; j < boxY; ++j)
      for (i32 i = 0; i < boxX; ++i) {
        WorkColor p = Pixel(x + i, y + j);
        for (int k = 0; k < 4; ++k) sum[k] += p.c[k];
      }
    const i32 n = boxX * boxY;
    return WorkColor{{sum[0] / n, sum[1] / n, sum[2] / n, sum[3] / n}};
  }
};
}  // namespace

static void SoftwareScale(const PixelAccess& src, const Rect& sr, const u8* srcAlpha, const PixelAccess& dst,
                          const Rect& dr, u8* dstAlpha, int filter, int colourKey, u32 key) {
  Scaler s{&src, srcAlpha, sr, sr.right - sr.left, sr.bottom - sr.top, 1, 1};
  const i32 dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  // Source pixels per target pixel with 14 fraction bits: 1280 onto 320 gives 65536, or 4.0.
  const i64 stepX = i64(double(s.sw) / dw * 16384.0), stepY = i64(double(s.sh) / dh * 16384.0);
  // The box is half the reduction, because the filter blends two neighbouring boxes: at 4:1 the
  // box is 2 and the pair spans 4 pixels.
  s.boxX = stepX < 2 * 16384 ? 1 : i32(stepX / 32768);
  s.boxY = stepY < 2 * 16384 ? 1 : i32(stepY / 32768);
  // Blending key-coloured pixels with others would make colours that no longer match the key and
  // show as fringes.
  const bool protect = colourKey && filter && !srcAlpha;
  const u32 keyValue = key & src.keyMask;
  for (i32 j = 0; j < dh; ++j) {
    // Clipping skips rows but j still counts from the unclipped top, so a partly hidden picture
    // keeps its scale and position.
    i64 dy = i64(dr.top) + j;
    if (dy < 0 || dy >= dst.height) continue;
    const i64 yFix = j * stepY;
    const i32 y0 = i32(yFix >> 14), y1 = std::min(y0 + s.boxY, s.sh - 1);
    float fy = float(yFix & 16383) / 16384.0f;
    // A zero fraction would ignore the lower neighbour, so it becomes an even blend, except in the
    // first row when alpha is carried.
    if (fy == 0.0f && !(j == 0 && srcAlpha)) fy = 0.5f;
    for (i32 i = 0; i < dw; ++i) {
      i64 dx = i64(dr.left) + i;
      if (dx < 0 || dx >= dst.width) continue;
      const i64 xFix = i * stepX;
      const i32 x0 = i32(xFix >> 14), x1 = std::min(x0 + s.boxX, s.sw - 1);
      WorkColor out = s.Sample(x0, y0);
      if (filter) {
        float fx = float(xFix & 16383) / 16384.0f;
        if (fx == 0.0f && !(i == 0 && srcAlpha)) fx = 0.5f;
        WorkColor a = out, b = s.Sample(x1, y0), c = s.Sample(x0, y1), d = s.Sample(x1, y1);
        if (protect) {
          // A key pixel stays exactly the key; otherwise key-coloured neighbours are replaced by
          // the pixel itself.
          if ((Pack(src, a) & src.keyMask) == keyValue) {
            b = c = d = a;
          } else {
            if ((Pack(src, b) & src.keyMask) == keyValue) b = a;
            if ((Pack(src, c) & src.keyMask) == keyValue) c = a;
            if ((Pack(src, d) & src.keyMask) == keyValue) d = a;
          }
        }
        out = BilinearBlend(a, b, c, d, fx, fy);
      }
      WritePixel(dst, i32(dx), i32(dy), Pack(dst, out));
      if (srcAlpha && dstAlpha) dstAlpha[size_t(dy) * dst.width + size_t(dx)] = u8(std::clamp(out.c[3], 0, 255));
    }
  }
}

u32 SoftBlit(const Rect* srcRect, HostSurface* dstSurface, HostSurface* srcSurface, const Rect* dstRect,
             u8* dstAlphaPlane, const u8* srcAlphaPlane, int filter, int colourKey) {
  if (!dstSurface || !srcSurface || !srcRect || !dstRect) return 0;
  if (dstSurface->bitsPerPixel != srcSurface->bitsPerPixel) return 0;
  // An empty rectangle (the first step of a growing transition) draws nothing.
  if (!ValidRect(*srcRect) || !ValidRect(*dstRect)) return 1;
  i32 sPitch = 0, dPitch = 0;
  // The source may be the target itself: the same memory either way.
  const u8* sPix = HostLockSurfaceRead(srcSurface, &sPitch);
  u8* dPix = HostLockSurfaceRect(dstSurface, &dPitch, *dstRect);
  if (!sPix || !dPix) return 0;
  const PixelAccess src = MakePixelAccess(srcSurface, const_cast<u8*>(sPix), sPitch);
  const PixelAccess dst = MakePixelAccess(dstSurface, dPix, dPitch);
  u32 ok = 1;
  // CvScaleRect takes no filter or key, so keyed copies, other depths and copies within one
  // surface go to SoftwareScale. There the source alpha is dropped when no target plane can
  // receive it.
  if (!colourKey && srcSurface->bitsPerPixel == 32 && dstSurface != srcSurface)
    ok = CvScaleRect(src, *srcRect, srcAlphaPlane, dst, *dstRect, dstAlphaPlane);
  else
    SoftwareScale(src, *srcRect, dstAlphaPlane ? srcAlphaPlane : nullptr, dst, *dstRect, dstAlphaPlane, filter,
                  colourKey, srcSurface->colorKey);
  HostUnlockSurface(dstSurface);
  HostUnlockSurface(srcSurface);
  return ok;
}

// Takes the target rectangle before the source one, the reverse of SoftBlit, and never applies a
// colour key.
u32 SoftBlitSlots(int dstSlot, int srcSlot, const Rect* dstRect, const Rect* srcRect, u8* dstAlphaPlane,
                  const u8* srcAlphaPlane, int filter) {
  return SoftBlit(srcRect, GetSlotSurface(dstSlot), GetSlotSurface(srcSlot), dstRect, dstAlphaPlane, srcAlphaPlane,
                  filter, 0);
}
