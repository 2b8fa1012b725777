/*
 * Works out which part of a picture a scaled or turned plane shows and where that part lands on
 * the 1280x720 screen. ComputeZoomRect does this for the background and ComputePlaneBounds for a
 * sprite; both leave the answer in the plane's transformSource and transformBounds, which hold a
 * usable result only while boundsValid is set. ScaleBitMask applies such a source rectangle to a
 * 1-bit mask.
 */
#include "script/stage/plane_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/display_state.h"
#include "script/stage/stage_planes.h"

// Ties go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
static i32 RoundHalfUp(double v) { return i32(std::floor(v + 0.5)); }

void ScaleRect(const Rect* src, Rect* out, double sx, double sy) {
  out->left = RoundHalfUp(src->left * sx);
  out->right = RoundHalfUp(src->right * sx);
  out->top = RoundHalfUp(src->top * sy);
  out->bottom = RoundHalfUp(src->bottom * sy);
}

void ComputeZoomRect(double sx, double sy, i32 cx, i32 cy) {
  StagePlane& p = StagePlanes[0];
  Rect s;
  ScaleRect(&p.srcRect, &s, sx, sy);
  const i32 sw = s.right - s.left, sh = s.bottom - s.top;
  if (sw <= 0 || sh <= 0) {
    p.boundsValid = 0;
    return;
  }
  // The larger the scale, the smaller the part shown: a 1280x720 source at scale 2 measures
  // 2560x1440, so w is 640 and h is 360. About (640, 360) that is the part from (320, 180) to
  // (960, 540).
  const i32 w = i32(1280.0 / sw * (p.srcRect.right - p.srcRect.left));
  const i32 h = i32(720.0 / sh * (p.srcRect.bottom - p.srcRect.top));
  if (w <= 0 || h <= 0) {
    p.boundsValid = 0;
    return;
  }
  Rect t{p.srcRect.left - (w >> 1) + cx, p.srcRect.top - (h >> 1) + cy, 0, 0};
  t.right = t.left + w;
  t.bottom = t.top + h;
  const i32 picW = i32(SlotInfos[kSlotBackground].width), picH = i32(SlotInfos[kSlotBackground].height);
  // A window reaching over the picture's edge is shifted back, not cut, so the zoom keeps its
  // scale. In a picture 1280 wide, 800 to 1440 becomes 640 to 1280. A picture size of 0 switches
  // off the right or bottom limit.
  if (t.left < 0) {
    t.left = 0;
    t.right = w;
  } else if (picW > 0 && t.right > picW) {
    t.left -= t.right - picW;
    t.right = picW;
  }
  if (t.top < 0) {
    t.top = 0;
    t.bottom = h;
  } else if (picH > 0 && t.bottom > picH) {
    t.top -= t.bottom - picH;
    t.bottom = picH;
  }
  p.transformSource = t;
  p.transformBounds = Rect{0, 0, 1280, 720};
  p.boundsValid = 1;
}

void ComputePlaneBounds(int k, double sx, double sy, double angle) {
  if (k < 0 || k >= kSpritePlaneCount) return;
  StagePlane& p = StagePlanes[k + 1];
  p.transformSource = p.srcRect;
  Rect b;
  ScaleRect(&p.srcRect, &b, sx, sy);
  const i32 W = b.right - b.left, H = b.bottom - b.top;
  Rect r;
  if (PlaneScaleAnchor == 1) {
    // Anchor 1 scales the position about the shared centre as well: a left edge at 800 with centre
    // 640 and scale 0.5 moves to 720. Otherwise the sprite keeps its top edge and its horizontal
    // middle.
    r.left = p.dstRect.left - i32((p.dstRect.left - PlaneScaleCentre.x) * (1.0 - sx));
    r.top = p.dstRect.top - i32((p.dstRect.top - PlaneScaleCentre.y) * (1.0 - sy));
  } else {
    r.left = p.dstRect.left + ((p.dstRect.right - p.dstRect.left) >> 1) - (W >> 1);
    r.top = p.dstRect.top;
  }
  r.right = r.left + W;
  r.bottom = r.top + H;
  const bool turned = angle != 0.0;
  if (turned) {
    const double rad = angle * 0.017453292519943295, c = std::cos(rad), s = std::sin(rad);
    const double cx = r.left + W * 0.5, cy = r.top + H * 0.5;
    const double xs[4] = {double(r.left), double(r.right), double(r.right), double(r.left)};
    const double ys[4] = {double(r.top), double(r.top), double(r.bottom), double(r.bottom)};
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    // Turns the four corners about the middle and takes the box around them. With y growing
    // downwards, a positive angle turns clockwise on the screen.
    for (int i = 0; i < 4; ++i) {
      double x = (xs[i] - cx) * c - (ys[i] - cy) * s + cx;
      double y = (ys[i] - cy) * c + (xs[i] - cx) * s + cy;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
    r = Rect{RoundHalfUp(minX), RoundHalfUp(minY), RoundHalfUp(maxX), RoundHalfUp(maxY)};
    // The target centre is measured from the corner of the turned box, not from the screen's.
    p.rotateTargetCentre[0] = double((r.right - r.left) / 2);
    p.rotateTargetCentre[1] = double((r.bottom - r.top) / 2);
    p.rotateSourceCentre[0] = (p.transformSource.right - p.transformSource.left) * 0.5;
    p.rotateSourceCentre[1] = (p.transformSource.bottom - p.transformSource.top) * 0.5;
  }
  const i32 bw = r.right - r.left, bh = r.bottom - r.top;
  if (bw == 0 || bh == 0) return;
  Rect clip{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, 1280), std::min(r.bottom, 720)};
  if (clip.right <= clip.left || clip.bottom <= clip.top) {
    p.boundsValid = 0;
    return;
  }
  if (!turned) {
    const i32 sw = p.transformSource.right - p.transformSource.left;
    const i32 sh = p.transformSource.bottom - p.transformSource.top;
    // Trims the source in proportion to what the screen cuts off: a box 200 wide starting at -50
    // loses 50, so a source 100 wide loses 25 on the left.
    p.transformSource.left += i32(double(clip.left - r.left) / bw * sw);
    p.transformSource.top += i32(double(clip.top - r.top) / bh * sh);
    p.transformSource.right -= i32(double(r.right - clip.right) / bw * sw);
    p.transformSource.bottom -= i32(double(r.bottom - clip.bottom) / bh * sh);
  } else {
    // A turned source stays whole, so only the centre is moved to count from the clipped edge at
    // 0: a box 200 wide from -40 has its centre at 100 - 40 = 60.
    if (clip.left != r.left) p.rotateTargetCentre[0] += r.left;
    if (clip.top != r.top) p.rotateTargetCentre[1] += r.top;
  }
  p.transformBounds = clip;
  p.boundsValid = 1;
}

// Picks the nearest earlier source point for each screen point. dstBits must hold 720 rows of 160
// bytes, 115200 in all.
void ScaleBitMask(const Rect* zoomSource, const u8* srcBits, u8* dstBits, u32 srcStride, u32 srcWidth,
                  u32 srcHeight) {
  if (!zoomSource || !srcBits || !dstBits) return;
  const i64 w = i64(zoomSource->right) - zoomSource->left, h = i64(zoomSource->bottom) - zoomSource->top;
  const u32 usableWidth = srcWidth < srcStride * 8u ? srcWidth : srcStride * 8u;
  for (i64 y = 0; y < 720; ++y) {
    u8* row = dstBits + y * 160;
    // Cleared before sampling because the loop below only sets bits; rows and points outside the
    // source stay clear.
    for (int i = 0; i < 160; ++i) row[i] = 0;
    const i64 sy = zoomSource->top + y * h / 720;
    if (sy < 0 || sy >= i64(srcHeight)) continue;
    const u8* src = srcBits + sy * i64(srcStride);
    for (i64 x = 0; x < 1280; ++x) {
      const i64 sx = zoomSource->left + x * w / 1280;
      if (sx < 0 || sx >= i64(usableWidth)) continue;
      // Bit 7 is the leftmost point of a byte: sx 10 reads byte 1 with mask 0x20.
      if (src[sx >> 3] & (0x80 >> (sx & 7))) row[x >> 3] = u8(row[x >> 3] | (0x80 >> (x & 7)));
    }
  }
}
