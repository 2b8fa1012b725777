// The overlay picture: one masked picture over everything on the screen
// image, which the script can slide to another place.
#include "script/stage/overlay_picture.h"
#include "platform/host/host_clock.h"

#include <cstdio>
#include <cstring>

#include "platform/files/image_routing.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/graphics/system_pictures.h"
#include "state/system_ui_flags.h"

OverlayPictureBlock OverlayPicture;
MaskBuffer OverlayMask;

namespace {

constexpr int kOverlaySlot = kSlotOverlay;

// Name, position and slide stay in the record; only the picture, the mask and the flag go.
void Clear() {
  ReleaseSlot(kOverlaySlot);
  FreeMaskBuffer(&OverlayMask);
  OverlayPicture.on = 0;
}

}  // namespace

int LoadOverlayPicture(i32 x, i32 y, const char* name) {
  FreeMaskBuffer(&OverlayMask);
  // Whatever fails below leaves no overlay: never a picture without its mask.
  if (!name || !name[0] || strlen(name) >= sizeof OverlayPicture.name) {
    Clear();
    return 0;
  }
  char file[40];
  snprintf(file, sizeof file, "%s.zel", name);
  ZelFrameRecord record{};
  u32 depth = 0;
  if (!LoadImageToSlotWithRect(file, kOverlaySlot, 1, &record, &depth, ResolveImageArchive(file))) {
    Clear();
    return 0;
  }
  i32 w = 0, h = 0;
  GetSlotSize(kOverlaySlot, &w, &h);
  snprintf(file, sizeof file, "%s.msk", name);
  // The draw passes the picture's size along with this mask, so the two must match exactly.
  if (!LoadMaskBuffer(ResolveImageArchive(file), file, 1, &OverlayMask.raw, &OverlayMask.plane, &OverlayMask.width,
                      &OverlayMask.height) ||
      OverlayMask.width != u32(w) || OverlayMask.height != u32(h)) {
    Clear();
    return 0;
  }
  OverlayPictureBlock& o = OverlayPicture;
  // The record is saved raw, so the bytes after a shorter name are zeroed as well.
  memset(o.name, 0, sizeof o.name);
  // Fits with its terminator, since names of 16 characters or more were refused above.
  strcpy(o.name, name);
  o.x = x;
  o.y = y;
  o.width = u32(w);
  o.height = u32(h);
  o.reserved = 0;
  o.on = 1;
  return 1;
}

void FreeOverlayPicture() {
  if (OverlayPicture.on) Clear();
  FreeMaskBuffer(&OverlayMask);
}

// Starts from the current position, so a slide begun during another carries on from where the
// picture was last placed.
void SlideOverlayPicture(i32 toX, i32 toY, u32 durationMs, u32 nowMs) {
  OverlayPictureBlock& o = OverlayPicture;
  o.slide.fromX = o.x;
  o.slide.fromY = o.y;
  o.slide.toX = toX;
  o.slide.toY = toY;
  o.slide.durationMs = durationMs;
  o.slide.startTime = nowMs;
  o.slide.moving = 1;
}

u32 IsOverlayPictureOn() { return OverlayPicture.on; }

void DrawOverlayPicture(u32 nowMs) {
  OverlayPictureBlock& o = OverlayPicture;
  // The slide runs on clock time, so behind these screens it is not paused: the next draw jumps to
  // wherever it should be by then.
  if (SystemUiFlags.LoadScreenOpen || SystemUiFlags.SaveScreenOpen || ConfigOpen) return;
  if (o.slide.moving) {
    const u32 elapsed = TimeSince(nowMs, o.slide.startTime);
    // Tested first, so a duration of 0 lands at once and never reaches the division below.
    if (elapsed >= o.slide.durationMs) {
      o.x = o.slide.toX;
      o.y = o.slide.toY;
      o.slide.moving = 0;
    } else if (elapsed > 0) {
      const double t = double(elapsed) / double(o.slide.durationMs);
      // Worked out from the fixed start, not the last position, so rounding does not build up. The
      // difference is taken in 64 bits to avoid overflow, and the step is cut toward zero: from
      // 100 to 50 at a quarter of the time gives 100 - 12 = 88.
      o.x = o.slide.fromX + i32(double(i64(o.slide.toX) - o.slide.fromX) * t);
      o.y = o.slide.fromY + i32(double(i64(o.slide.toY) - o.slide.fromY) * t);
    }
  }
  // Comes after the slide step, so the position moves on even with no picture loaded.
  if (!OverlayMask.plane) return;
  const BlitSize size{i32(o.width), i32(o.height)};
  const Point from{0, 0}, at{o.x, o.y};
  AlphaBlitBounded(&size, &from, kSlotScreenImage, kSlotScreenImage, kOverlaySlot, &at, &at, 0, OverlayMask.plane,
                   size_t(OverlayMask.width) * OverlayMask.height, kAlphaBlitMask);
}
