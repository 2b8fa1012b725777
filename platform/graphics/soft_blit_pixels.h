// Reading and writing the working colour of one pixel (native channel values
// plus an alpha byte) for the fixed-point scaler and rotation.
#pragma once
#include "platform/graphics/display_state.h"

struct WorkColor {
  i32 c[4];  // red, green, blue (native channel values), alpha
};

struct PixelAccess {
  u8* pixels;
  i32 pitch;
  i32 width;
  i32 height;
  int bytes;         // 2, 3 or 4 per pixel
  u32 mask[3];       // single-pixel channel masks, red, green, blue
  u32 pos[3];
  u32 keyMask;
};

PixelAccess MakePixelAccess(HostSurface* s, u8* pixels, i32 pitch);

inline u32 ReadPixel(const PixelAccess& a, i32 x, i32 y) {
  const u8* p = a.pixels + size_t(y) * a.pitch + size_t(x) * a.bytes;
  if (a.bytes == 4) return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
  if (a.bytes == 3) return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16;
  return u32(p[0]) | u32(p[1]) << 8;
}

inline void WritePixel(const PixelAccess& a, i32 x, i32 y, u32 v) {
  u8* p = a.pixels + size_t(y) * a.pitch + size_t(x) * a.bytes;
  p[0] = u8(v);
  p[1] = u8(v >> 8);
  if (a.bytes >= 3) p[2] = u8(v >> 16);
  if (a.bytes == 4) p[3] = u8(v >> 24);
}

inline WorkColor Unpack(const PixelAccess& a, u32 v, u8 alpha) {
  WorkColor w;
  for (int i = 0; i < 3; ++i) w.c[i] = i32((v & a.mask[i]) >> a.pos[i]);
  w.c[3] = alpha;
  return w;
}

inline u32 Pack(const PixelAccess& a, const WorkColor& w) {
  u32 v = 0;
  for (int i = 0; i < 3; ++i) v |= (u32(w.c[i]) << a.pos[i]) & a.mask[i];
  return v;
}

// Rounds each channel of the bilinear blend of four samples at (fx, fy) to
// the nearest integer (ties to even, as the processor's default rounding).
WorkColor BilinearBlend(const WorkColor& a, const WorkColor& b, const WorkColor& c, const WorkColor& d, float fx,
                        float fy);
