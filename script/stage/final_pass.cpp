// The final pass: the screen image (slot 1) reaches the back buffer drawn as
// the screen fit's quad on the host renderer, through the image-library
// scaler when the display settings ask for it on 32-bit displays, or by one
// plain copy in safe mode. A chip frame is drawn from the present slot
// (slot 0).
#include <algorithm>

#include "platform/graphics/display_device.h"
#include "platform/graphics/screen_fit.h"
#include "platform/graphics/soft_blit.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_surface.h"
#include "state/display_settings.h"
#include "script/stage/final_pass.h"

namespace {

constexpr Rect kFullRect{0, 0, 1280, 720};

// For the damage test aid: slot 0 is kept a copy of slot 1 through the
// records alone and then checked against slot 1 whole, so that a write into
// slot 1 that went unrecorded, which would leave a stale picture on the
// screen, stops the run. Slot 1's records of this frame are taken first.
void CheckPresentRecords(bool plainBefore) {
  HostSurface* s0 = GetSlotSurface(kSlotPresent);
  if (!s0 || s0->width < 1280 || s0->height < 720) {
    CreateSlotSurface(kSlotPresent, 1280, 720);
    plainBefore = false;
  }
  Rect changed{0, 0, 0, 0};
  SyncSlotChanges(kSlotPresent, kSlotScreenImage, kDamagePresent, !plainBefore, &kFullRect, &changed);
}

}  // namespace

int FinalPassFitRect(i32 width, i32 height, Rect* fit, Rect* source) {
  ScreenFit fallback{};
  const ScreenFit* f = ScreenFitObject;
  if (!f) {
    fallback.mode = kScaleStretch;
    fallback.screenWidth = width;
    fallback.screenHeight = height;
    UpdateScaleQuad(&fallback);
    f = &fallback;
  }
  Rect r;
  r.left = i32(f->quad[0].x);
  r.top = i32(f->quad[0].y);
  r.right = r.left + i32(f->quad[2].x - f->quad[0].x);
  r.bottom = r.top + i32(f->quad[2].y - f->quad[0].y);
  Rect s = f->source;
  // An unscaled picture larger than the display overhangs slot 0 on every
  // side: what lies outside is cut from both rectangles alike.
  const double kx = double(s.right - s.left) / std::max(1, r.right - r.left);
  const double ky = double(s.bottom - s.top) / std::max(1, r.bottom - r.top);
  if (r.left < 0) {
    s.left += i32(-r.left * kx);
    r.left = 0;
  }
  if (r.top < 0) {
    s.top += i32(-r.top * ky);
    r.top = 0;
  }
  if (r.right > width) {
    s.right -= i32((r.right - width) * kx);
    r.right = width;
  }
  if (r.bottom > height) {
    s.bottom -= i32((r.bottom - height) * ky);
    r.bottom = height;
  }
  *fit = r;
  *source = s;
  return r.right > r.left && r.bottom > r.top && s.right > s.left && s.bottom > s.top;
}

void RunFinalPass(int chipFrame) {
  DisplaySettings ds{};
  GetDisplaySettings(&ds);
  const bool scaler = Display.bitDepth == 32 && ds.UseCV;
  // Between two frames that take the plain path below, the back buffer holds
  // slot 1 as it was at the first of them, so what slot 1 had written since
  // is all that can differ; after any other frame the whole slot counts as
  // changed.
  static bool plainBefore = false;
  const bool plain = !chipFrame && !SafeMode && !scaler;
  // A whole new picture for slot 1 (a fade, the fog, a scroll) still waiting
  // to be copied in goes to the back buffer from where it lies: the copy into
  // slot 1 is then made only if something reads slot 1 before the next
  // picture replaces it. The back buffer is not slot 1 as it stands, so the
  // next frame sends the whole.
  const int standIn = plain ? WaitingWholeCopySource(kSlotScreenImage, kFullRect) : -1;
  if (standIn >= 0 && DrawSlotOneToOneFrom(kSlotScreenImage, standIn)) {
    if (HostDamageCheck()) {
      // Slot 1 made now and checked against its source whole, slot 0 with it.
      SettleSlotCopy();
      CheckPresentRecords(false);
    }
    if (HostSurface* s1 = SlotSurfaceAsIs(kSlotScreenImage)) HostClearSurfaceDamage(s1, kDamagePresent);
    plainBefore = false;
    return;
  }
  // Slot 1 is whole from here on.
  SettleSlotCopy();
  if (plain) {
    // Slot 1 goes to the back buffer itself: a copy of it in slot 0 would be
    // one more full-screen pass in every frame that changed it all (a fade,
    // the fog, a scroll).
    HostSurface* s1 = GetSlotSurface(kSlotScreenImage);
    Rect changed = s1 ? HostSurfaceDamage(s1, kDamagePresent) : Rect{0, 0, 0, 0};
    if (HostDamageCheck()) CheckPresentRecords(plainBefore);
    if (s1) HostClearSurfaceDamage(s1, kDamagePresent);
    const bool changedKnown = plainBefore && s1;
    plainBefore = true;
    DrawSlotThroughScreenFit(kSlotScreenImage, changedKnown ? &changed : nullptr);
    return;
  }
  plainBefore = false;
  if (SafeMode) {
    if (!chipFrame) BlitSlot(kSlotBackBuffer, kSlotScreenImage, kFullRect, kFullRect);
    return;
  }
  if (!scaler) {
    // A chip frame, drawn into slot 0.
    DrawSlotThroughScreenFit(kSlotPresent, nullptr);
    return;
  }
  if (Display.backWidth == 1280 && Display.backHeight == 720) {
    BlitSlot(kSlotBackBuffer, kSlotScreenImage, kFullRect, kFullRect);
    return;
  }
  if (!CreateSlotSurface(kSlotPresent, Display.backWidth, Display.backHeight)) return;
  FillSlotColor(kSlotBackBuffer, 0);
  Rect fit, source;
  if (!FinalPassFitRect(Display.backWidth, Display.backHeight, &fit, &source)) return;
  SoftBlit(&source, GetSlotSurface(kSlotPresent), GetSlotSurface(kSlotScreenImage), &fit, nullptr, nullptr, 0, 0);
  BlitSlot(kSlotBackBuffer, kSlotPresent, fit, fit);
}
