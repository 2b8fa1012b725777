// A stage made by code for the composition tests and the frame benchmark: a
// background picture and sprites with soft-edged masks, put straight into
// the plane records as the script's plane commands will. Needs a started
// display (slots are made with CreateSlotSurface). Header-only so that the
// benchmarks, which do not link the test helpers, can use it too.
#pragma once
#include <cmath>
#include <cstring>

#include "platform/graphics/surface_slots.h"
#include "script/stage/stage_planes.h"

namespace stage_scene {

inline void PutPixel(HostSurface* s, int x, int y, u32 rgb) {
  reinterpret_cast<u32*>(s->pixels + size_t(y) * s->pitch)[x] = rgb;
}

// Diagonal bands over a vertical gradient, w x h, into slot 14; plane 0 shows
// its top-left 1280x720.
inline void MakeBackground(int w, int h) {
  CreateSlotSurface(kSlotBackground, w, h);
  HostSurface* s = GetSlotSurface(kSlotBackground);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool band = ((x + y) / 80) % 2;
      const u32 r = band ? 40 : 70, g = u32(60 + y * 120 / h), b = u32(band ? 150 : 110) + u32(x * 60 / w);
      PutPixel(s, x, y, (r << 16) | (g << 8) | b);
    }
  StagePlane& p = StagePlanes[0];
  p.present = 1;
  p.srcRect = Rect{0, 0, 1280, 720};
  p.dstRect = Rect{0, 0, 1280, 720};
  ZoomCentre = Point{640, 360};
  ZoomTarget = Point{640, 360};
}

// Sprite plane k + 1: a w x h picture of two flat colours split by stripes,
// with an elliptic mask whose edge fades over 12 pixels, placed at (x, y).
inline void MakeSprite(int k, int w, int h, int x, int y, u32 colourA, u32 colourB) {
  const int slot = PlanePictureSlot(k + 1);
  CreateSlotSurface(slot, w, h);
  HostSurface* s = GetSlotSurface(slot);
  MaskBuffer& m = PlaneMasks[k + 1];
  AllocPlaneMask(&m, u32(w), u32(h));
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      PutPixel(s, i, j, ((i / 16 + j / 24) % 3) ? colourA : colourB);
      const double dx = (i + 0.5 - w * 0.5) / (w * 0.5), dy = (j + 0.5 - h * 0.5) / (h * 0.5);
      const double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * std::min(w, h) * 0.5 / 12.0;
      m.plane[size_t(j) * w + i] = u8(std::lround(std::fmin(std::fmax(edge, 0.0), 1.0) * 255.0));
    }
  StagePlane& p = StagePlanes[k + 1];
  p.present = 1;
  p.srcRect = Rect{0, 0, w, h};
  p.dstRect = Rect{x, y, x + w, y + h};
  p.xScale = p.yScale = 1.0;
}

// The surfaces the game start-up makes for the stage.
inline void MakeStageSlots() {
  for (int slot : {1, 9, 10, kSlotPlane0Work, kSlotPlane0Zoom, kSlotCrossfade}) CreateSlotSurface(slot, 1280, 720);
}

}  // namespace stage_scene
