/*
 * Turns and scales one slot's picture onto another by walking the destination and asking, for each
 * pixel, which source pixel lands there, so enlarging leaves no holes. RotateSlotImage checks its
 * arguments, locks both surfaces and picks the path by depth: 32-bit goes to CvRotate, other
 * depths to SoftwareRotate, which samples through RotSample. Positions, sines and the inverse
 * scale there are integers in 1/1024ths, so each product is shifted down by 10.
 */
#include <cmath>

#include "platform/graphics/soft_blit.h"
#include "platform/graphics/soft_blit_cv.h"
#include "platform/graphics/soft_blit_pixels.h"

static WorkColor RotSample(const PixelAccess& src, const u8* srcAlpha, i64 dx, i64 dy, i64 sinF, i64 cosF,
                           i64 invScaleF, i64 scx, i64 scy) {
  // Arithmetic shifts of signed values, as the fixed-point design has them.
  i64 sx = ((((cosF * dx) >> 10) - ((sinF * dy) >> 10)) * invScaleF >> 10) + scx;
  // At 90 degrees sinF is 1024 and cosF 0, so a pixel 10 right of the centre reads 10 below the
  // source centre at scale 1: positive angles turn the picture counter-clockwise.
  i64 sy = ((((sinF * dx) >> 10) + ((cosF * dy) >> 10)) * invScaleF >> 10) + scy;
  // The shift rounds down, not towards zero, so -1/1024 becomes -1 and is rejected below instead
  // of repeating column 0.
  sx >>= 10;
  sy >>= 10;
  if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height) return WorkColor{{0, 0, 0, 0}};
  u8 alpha = srcAlpha ? srcAlpha[size_t(sy) * src.width + size_t(sx)] : 0;
  return Unpack(src, ReadPixel(src, i32(sx), i32(sy)), alpha);
}

static void SoftwareRotate(const PixelAccess& src, const u8* srcAlpha, const PixelAccess& dst, const Rect& dr,
                           u8* dstAlpha, int filter, double scale, double angle, double dcx, double dcy,
                           double scx, double scy) {
  const double rad = angle * 3.14159265358979323846 / 180.0;
  const i64 sinF = i64(std::sin(rad) * 1024.0), cosF = i64(std::cos(rad) * 1024.0);
  // Scale 2 gives 512, so 10 destination pixels from the centre step 5 in the source.
  const i64 invScaleF = i64(1024.0 / scale);
  const i64 dcxF = i64(dcx * 1024.0), dcyF = i64(dcy * 1024.0), scxF = i64(scx * 1024.0), scyF = i64(scy * 1024.0);
  const i32 dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  for (i32 y = 0; y < dh; ++y) {
    // x and y count from dr's corner even where it hangs off the surface, so clipping does not
    // shift the picture.
    i64 py = i64(dr.top) + y;
    if (py < 0 || py >= dst.height) continue;
    for (i32 x = 0; x < dw; ++x) {
      i64 px = i64(dr.left) + x;
      if (px < 0 || px >= dst.width) continue;
      const i64 dx = i64(x) * 1024 - dcxF, dy = i64(y) * 1024 - dcyF;
      WorkColor out = RotSample(src, srcAlpha, dx, dy, sinF, cosF, invScaleF, scxF, scyF);
      // Averages four samples half a destination pixel apart; those outside the source count as 0,
      // which softens the border.
      if (filter) {
        WorkColor b = RotSample(src, srcAlpha, dx + 512, dy, sinF, cosF, invScaleF, scxF, scyF);
        WorkColor c = RotSample(src, srcAlpha, dx, dy + 512, sinF, cosF, invScaleF, scxF, scyF);
        WorkColor d = RotSample(src, srcAlpha, dx + 512, dy + 512, sinF, cosF, invScaleF, scxF, scyF);
        out = BilinearBlend(out, b, c, d, 0.5f, 0.5f);
      }
      WritePixel(dst, i32(px), i32(py), Pack(dst, out));
      if (dstAlpha) dstAlpha[size_t(py) * dst.width + size_t(px)] = u8(out.c[3]);
    }
  }
}

u32 RotateSlotImage(const Rect* dstRect, int dstSlot, int srcSlot, u8* dstAlphaPlane, const u8* srcAlphaPlane,
                    int filter, double scale, double angle, double dstCentreX, double dstCentreY,
                    double srcCentreX, double srcCentreY) {
  HostSurface* srcS = GetSlotSurface(srcSlot);
  HostSurface* dstS = GetSlotSurface(dstSlot);
  if (!srcS || !dstS || srcS == dstS || !dstRect) return 0;
  // Pack stores channel values without rescaling them, so both depths must match.
  if (srcS->bitsPerPixel != dstS->bitsPerPixel) return 0;
  const i64 dw = i64(dstRect->right) - dstRect->left, dh = i64(dstRect->bottom) - dstRect->top;
  // Written as a negation so that a NaN scale also ends here, drawing nothing.
  if (dw <= 0 || dh <= 0 || !(scale > 0.0)) return 1;
  if (dw > kSoftBlitMaxSide || dh > kSoftBlitMaxSide || !std::isfinite(angle) || !std::isfinite(scale)) return 0;
  i32 sPitch = 0, dPitch = 0;
  const u8* sPix = HostLockSurfaceRead(srcS, &sPitch);
  u8* dPix = HostLockSurfaceRect(dstS, &dPitch, *dstRect);
  if (!sPix || !dPix) return 0;
  const PixelAccess src = MakePixelAccess(srcS, const_cast<u8*>(sPix), sPitch);
  const PixelAccess dst = MakePixelAccess(dstS, dPix, dPitch);
  u32 ok = 1;
  // CvRotate takes no filter: it chooses its interpolation from scale.
  if (srcS->bitsPerPixel == 32)
    ok = CvRotate(src, srcAlphaPlane, dst, *dstRect, dstAlphaPlane, scale, angle, dstCentreX, dstCentreY, srcCentreX,
                  srcCentreY);
  else
    SoftwareRotate(src, dstAlphaPlane ? srcAlphaPlane : nullptr, dst, *dstRect, dstAlphaPlane, filter, scale, angle,
                   dstCentreX, dstCentreY, srcCentreX, srcCentreY);
  HostUnlockSurface(dstS);
  HostUnlockSurface(srcS);
  return ok;
}
