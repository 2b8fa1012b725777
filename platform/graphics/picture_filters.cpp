#include "platform/graphics/picture_filters.h"

#include <algorithm>

#include "platform/graphics/surface_slots.h"
#include "platform/host/kelt_standin.h"

u32 InvertRect(int slot, Rect* rect) {
  if (!rect) return 0;
  // Held to the game's picture (the caller sees the rectangle held) and to the surface.
  rect->left = std::max(rect->left, 0);
  rect->top = std::max(rect->top, 0);
  rect->right = std::min(rect->right, 1280);
  rect->bottom = std::min(rect->bottom, 720);
  HostSurface* s = GetSlotSurface(slot);
  if (!s) return 0;
  const i32 right = std::min(rect->right, s->width), bottom = std::min(rect->bottom, s->height);
  if (right <= rect->left || bottom <= rect->top) return 0;
  i32 pitch = 0;
  u8* px = HostLockSurface(s, &pitch);
  if (!px) return 0;
  const int bytes = s->bitsPerPixel / 8;
  for (i32 y = rect->top; y < bottom; ++y) {
    u8* p = px + size_t(y) * pitch + size_t(rect->left) * bytes;
    for (size_t i = 0, n = size_t(right - rect->left) * bytes; i < n; ++i) p[i] = u8(~p[i]);
  }
  HostUnlockSurface(s);
  return 1;
}
KELT_STANDIN u32 ColorFilterRect(int slot, Rect* rect, int mode) { return 0; }
KELT_STANDIN u32 DrawTranslucentBox(const Rect* rect, u32 opacity, int slot, u32 r, u32 g, u32 b) {
  return 1;
}
KELT_STANDIN u32 BlurSlot(int slot, u8* alphaPlane, int n) { return 0; }
KELT_STANDIN int CaptureThumbnail() { return 0; }
KELT_STANDIN void FreeThumbnail() {}
