/*
 * Darkens a rectangle of a byte plane in place, evenly or as a horizontal ramp, and can put the
 * old bytes back. Both dimming calls first save the clipped rectangle into the caller's region,
 * which then owns the backup and points at the plane. The plane must therefore outlive the
 * restore, and overlapping regions must be restored in reverse order.
 */
#include "platform/graphics/plane_rect.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Fills the region with the rectangle clipped to the plane and saves its
// bytes. Returns false when there is nothing to change.
static bool SaveRegion(const Rect* rect, PlaneRegion* region, u8* plane, u32 pitch, u32 planeHeight) {
  // Cleared before any early return, so a region that saved nothing restores as a no-op. A backup
  // still held here would be lost, so restore a region before reusing it.
  region->backup = nullptr;
  region->plane = nullptr;
  region->pitch = pitch;
  region->left = region->top = region->right = region->bottom = 0;
  if (!rect) return false;
  region->left = std::max<i32>(rect->left, 0);
  region->top = std::max<i32>(rect->top, 0);
  // Compared in 64 bits because the limit is unsigned: a negative right edge stays negative and is
  // rejected below as empty.
  region->right = i32(std::min<i64>(rect->right, pitch));
  region->bottom = i32(std::min<i64>(rect->bottom, planeHeight));
  if (!plane || region->right <= region->left || region->bottom <= region->top) return false;
  size_t w = size_t(region->right - region->left), h = size_t(region->bottom - region->top);
  region->backup = static_cast<u8*>(malloc(w * h));
  if (!region->backup) return false;
  region->plane = plane;
  for (size_t y = 0; y < h; ++y)
    memcpy(region->backup + y * w, plane + (region->top + y) * size_t(pitch) + region->left, w);
  return true;
}

PlaneRegion* DimPlaneRect(const Rect* rect, PlaneRegion* region, u16 factor, u8* plane, u32 pitch,
                          u32 planeHeight) {
  if (!SaveRegion(rect, region, plane, pitch, planeHeight)) return region;
  for (i32 y = region->top; y < region->bottom; ++y) {
    u8* p = plane + size_t(y) * pitch;
    // The factor is in 256ths: 128 turns 200 into 100, and 256 changes nothing.
    for (i32 x = region->left; x < region->right; ++x) p[x] = u8((u32(p[x]) * factor) >> 8);
  }
  return region;
}

PlaneRegion* DimPlaneRectRamp(const Rect* rect, PlaneRegion* region, u16 factorA, u8* plane, u32 pitch,
                              u32 planeHeight, int direction, u16 factorB) {
  if (!SaveRegion(rect, region, plane, pitch, planeHeight)) return region;
  u32 a = std::min<u32>(factorA, 256), b = std::min<u32>(factorB, 256);
  u32 lo = std::min(a, b), hi = std::max(a, b);
  // Width and columns are taken from the unclipped rectangle, so clipping cuts the ramp off
  // instead of squeezing it. With factors 64 and 256 over 96 columns the step is 2, running from
  // 64 to 254.
  i64 width = i64(rect->right) - rect->left;
  u32 step = (direction == 0 || direction == 1) ? u32((hi - lo) / width) : 0;
  for (i32 y = region->top; y < region->bottom; ++y) {
    u8* p = plane + size_t(y) * pitch;
    for (i32 x = region->left; x < region->right; ++x) {
      u32 factor = lo;
      if (direction == 0 || direction == 1) {
        i64 col = x - i64(rect->left);
        // Direction 1 mirrors the ramp, brightest at the left; directions other than 0 and 1 use
        // the lower factor throughout.
        if (direction == 1) col = width - 1 - col;
        factor = std::min<u32>(u32(lo + step * col), 255);
      }
      p[x] = u8((u32(p[x]) * factor) >> 8);
    }
  }
  return region;
}

void RestorePlaneRect(PlaneRegion* region) {
  if (!region) return;
  if (region->backup && region->plane) {
    size_t w = size_t(region->right - region->left);
    for (i32 y = region->top; y < region->bottom; ++y)
      memcpy(region->plane + size_t(y) * region->pitch + region->left,
             region->backup + size_t(y - region->top) * w, w);
  }
  free(region->backup);
  // Makes a second restore harmless.
  region->backup = nullptr;
}

// The region must come from new; the null result lets the caller clear its pointer in the same
// statement.
PlaneRegion* DeletePlaneRegion(PlaneRegion* region) {
  if (!region) return nullptr;
  RestorePlaneRect(region);
  delete region;
  return nullptr;
}
