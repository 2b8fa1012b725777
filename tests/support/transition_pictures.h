// Two screen pictures and a rule mask made by code, for the transition and
// screen-effect tests and the transition benchmark. Needs a started display.
// Header-only so that the benchmarks, which do not link the test helpers,
// can use it too.
#pragma once
#include <cstdlib>
#include <cstring>

#include "platform/files/image_loading.h"
#include "platform/graphics/surface_slots.h"

namespace transition_pictures {

constexpr int kW = 1280, kH = 720;

inline void Put(HostSurface* s, int x, int y, u32 rgb) {
  reinterpret_cast<u32*>(s->pixels + size_t(y) * s->pitch)[x] = rgb;
}

// The old picture: a warm checkerboard of 80-pixel cells with a dark frame.
inline void MakeOldPicture(int slot) {
  CreateSlotSurface(slot, kW, kH);
  HostSurface* s = GetSlotSurface(slot);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool frame = x < 24 || y < 24 || x >= kW - 24 || y >= kH - 24;
      const bool cell = ((x / 80) + (y / 80)) & 1;
      Put(s, x, y, frame ? 0x302010 : cell ? 0xE0A040 : 0xB04030);
    }
}

// The new picture: cool horizontal bands crossed by a light diagonal bar.
inline void MakeNewPicture(int slot) {
  CreateSlotSurface(slot, kW, kH);
  HostSurface* s = GetSlotSurface(slot);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int d = x - 2 * y + 200;
      const bool bar = d >= 0 && d < 120;
      Put(s, x, y, bar ? 0xF0F0F0 : ((y / 45) & 1) ? 0x2060C0 : 0x20A080);
    }
}

// A rule mask of the screen's size: a diagonal ramp from the top-left with
// a ripple, so that threshold kinds sweep across with an uneven edge.
inline void MakeRuleMask(MaskBuffer* m, bool reversed = false) {
  free(m->raw);
  m->raw = static_cast<u8*>(calloc(size_t(kW) * kH + 8, 1));
  m->plane = m->raw;
  m->width = kW;
  m->height = kH;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      int v = (x + y) * 255 / (kW + kH - 2) + ((x / 40 + y / 40) % 3) * 6 - 6;
      v = v < 0 ? 0 : v > 255 ? 255 : v;
      m->plane[size_t(y) * kW + x] = u8(reversed ? 255 - v : v);
    }
}

}  // namespace transition_pictures
