#include "platform/host/host_surface.h"

#include <cstdlib>
#include <cstring>

HostSurface* HostCreateSurface(i32 width, i32 height, i32 bitsPerPixel) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
  i32 pitch = (width * (bitsPerPixel / 8) + 3) & ~3;
  auto* s = static_cast<HostSurface*>(calloc(1, sizeof(HostSurface)));
  if (!s) return nullptr;
  // 16 bytes of slack let vector code read a whole register at a row's end.
  s->pixels = static_cast<u8*>(aligned_alloc(16, ((size_t(pitch) * size_t(height)) + 16 + 15) & ~size_t(15)));
  if (!s->pixels) {
    free(s);
    return nullptr;
  }
  memset(s->pixels, 0, size_t(pitch) * size_t(height) + 16);
  s->width = width;
  s->height = height;
  s->pitch = pitch;
  s->bitsPerPixel = bitsPerPixel;
  return s;
}

void HostDestroySurface(HostSurface* s) {
  if (!s) return;
  free(s->pixels);
  free(s);
}

u8* HostLockSurface(HostSurface* s, i32* pitch) {
  if (!s || s->lost) return nullptr;
  if (pitch) *pitch = s->pitch;
  return s->pixels;
}

void HostUnlockSurface(HostSurface*) {}

void HostSetSurfaceLost(HostSurface* s, bool lost) {
  if (!s) return;
  s->lost = lost ? 1 : 0;
  if (lost) memset(s->pixels, 0, size_t(s->pitch) * size_t(s->height));
}

bool HostRestoreSurface(HostSurface* s) {
  if (!s) return false;
  s->lost = 0;
  return true;
}
