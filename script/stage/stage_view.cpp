// The view: a second picture (slot 2034) shown in a window of the stage,
// whose source can pan (tween 1) and whose place can glide and fade (tween 2).
#include <algorithm>
#include <cstdio>

#include "state/message_state.h"
#include "platform/files/image_routing.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/plane_rect.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "platform/graphics/system_pictures.h"
#include "script/script_hooks.h"
#include "state/system_ui_flags.h"
#include "state/user_settings.h"
#include "script/stage/plane_motion.h"
#include "script/stage/screen_effect.h"
#include "script/stage/stage_waits.h"
#include "script/vm/script_variables.h"

MaskBuffer ViewMask;

namespace {

constexpr int kViewSlot = kSlotView;

// Share of a tween's time gone by, 0-1; a tween of no length is done.
double TweenShare(u32 now, u32 start, u32 durationMs) {
  if (!durationMs) return 1.0;
  return std::min(1.0, double(TimeSince(now, start)) / double(durationMs));
}

i32 Width(const Rect& r) { return r.right - r.left; }
i32 Height(const Rect& r) { return r.bottom - r.top; }

void PlaceSource(i32 left, i32 top) {
  ViewStateBlock& v = ViewState;
  v.src = Rect{left, top, left + Width(v.dst), top + Height(v.dst)};
}

void PlaceDestination(i32 left, i32 top) {
  ViewStateBlock& v = ViewState;
  v.dst = Rect{left, top, left + Width(v.src), top + Height(v.src)};
}

// Tween 2 at its end: the destination reached, and a fade-out that turns the
// view off done.
void FinishSecondTween() {
  ViewStateBlock& v = ViewState;
  PlaceDestination(v.tween2X0 + v.tween2Dx, v.tween2Y0 + v.tween2Dy);
  v.tween2On = 0;
  if (v.tween2EndAction == -1) v.on = 0;
}

}  // namespace

int LoadViewPicture(const char* name, u32 overlayBits) {
  FreeMaskBuffer(&ViewMask);
  char file[32];
  if (std::snprintf(file, sizeof file, "%s.zel", name) >= int(sizeof file)) return 0;
  if (!LoadImageWithOverlays(kViewSlot, overlayBits, ResolveImageArchive(file), file, 0)) return 0;
  // The mask is optional: without one the view is copied plainly.
  std::snprintf(file, sizeof file, "%s.msk", name);
  LoadMaskBuffer(ResolveImageArchive(file), file, 1, &ViewMask.raw, &ViewMask.plane, &ViewMask.width, &ViewMask.height);
  return 1;
}

void UpdateViewTweens() {
  ViewStateBlock& v = ViewState;
  if (!v.on) {
    // A view that went off is not stepped any more: whatever it was doing
    // lands at its end at once, so that nothing waits on it for ever.
    if (v.tween1On) {
      PlaceSource(v.tween1X0 + v.tween1Dx, v.tween1Y0 + v.tween1Dy);
      v.tween1On = 0;
    }
    if (v.tween2On) FinishSecondTween();
    return;
  }
  const u32 now = HostTimeMs();
  if (v.tween1On) {
    const double t = TweenShare(now, v.tween1StartTime, v.tween1DurationMs);
    PlaceSource(v.tween1X0 + i32(v.tween1Dx * t), v.tween1Y0 + i32(t * v.tween1Dy));
    if (t >= 1.0) v.tween1On = 0;
  }
  if (v.tween2On) {
    const double t = TweenShare(now, v.tween2StartTime, v.tween2DurationMs);
    const double e = PlaneEasing(u32(v.tween2Easing), t);
    PlaceDestination(v.tween2X0 + i32(v.tween2Dx * e), v.tween2Y0 + i32(e * v.tween2Dy));
    if (t >= 1.0) FinishSecondTween();
  }
}

void DrawStageView(int targetSlot, u32 nowMs) {
  ViewStateBlock& v = ViewState;
  if (!v.on) return;
  HostSurface* pic = GetSlotSurface(kViewSlot);
  if (!pic) return;
  const BlitSize size{Width(v.src), Height(v.src)};
  if (size.width <= 0 || size.height <= 0) return;
  const Point from{v.src.left, v.src.top}, at{v.dst.left, v.dst.top};
  // The mask is read against the picture, so it must be the picture's size.
  const bool masked = ViewMask.plane && ViewMask.width == u32(pic->width) && ViewMask.height == u32(pic->height);
  if (!masked) {
    const Rect d{at.x, at.y, at.x + size.width, at.y + size.height};
    BlitCommand list[2] = {{targetSlot, kViewSlot, &v.src, &d, 0}, {kEndOfBlitList, 0, nullptr, nullptr, 0}};
    RunBlitList(list);
    return;
  }
  const bool fading = v.tween2On && v.tween2EndAction != 0;
  PlaneRegion region{};
  if (fading) {
    const double share = TweenShare(nowMs, v.tween2StartTime, v.tween2FadeMs);
    u32 a = u32(std::clamp(i32(share * 255.0), 0, 255));
    if (v.tween2EndAction < 0) a = 255 - a;
    DimPlaneRect(&v.src, &region, u16(a), ViewMask.plane, ViewMask.width, ViewMask.height);
  }
  AlphaBlitBounded(&size, &from, targetSlot, targetSlot, kViewSlot, &at, &at, 0, ViewMask.plane,
                   size_t(ViewMask.width) * ViewMask.height, kAlphaBlitMask);
  if (fading) {
    RestorePlaneRect(&region);
    if (TweenShare(nowMs, v.tween2StartTime, v.tween2FadeMs) >= 1.0) {
      if (v.tween2EndAction == -1) {
        v.on = 0;
        v.tween2On = 0;
      }
      v.tween2EndAction = 0;
    }
  }
}

int ViewSecondTweenRunning() { return ViewState.on && ViewState.tween2On; }

void EndViewSecondTween() {
  if (ViewState.tween2On) FinishSecondTween();
}

int SetViewSource(i32 x, i32 y, i32 w, i32 h) {
  ViewStateBlock& v = ViewState;
  if (x < 0 || y < 0 || w < 0 || h < 0 || i64(x) + w > v.full.right || i64(y) + h > v.full.bottom) {
    v.on = 0;
    return 0;
  }
  v.src = Rect{x, y, x + w, y + h};
  v.dst.right = v.dst.left + w;
  v.dst.bottom = v.dst.top + h;
  return 1;
}

void StartViewTween1(i32 x, i32 y, u32 durationMs) {
  ViewStateBlock& v = ViewState;
  // The window pans to a place inside the picture.
  x = std::clamp(x, 0, std::max(0, v.full.right - Width(v.src)));
  y = std::clamp(y, 0, std::max(0, v.full.bottom - Height(v.src)));
  v.tween1X0 = v.src.left;
  v.tween1Y0 = v.src.top;
  v.tween1Dx = x - v.src.left;
  v.tween1Dy = y - v.src.top;
  // A view that is off is not stepped: its pan lands at once, so that
  // nothing waits on it.
  if (!v.on) durationMs = 0;
  v.tween1DurationMs = durationMs;
  v.tween1StartTime = HostTimeMs();
  v.tween1On = durationMs != 0;
  if (!durationMs) PlaceSource(x, y);
  ScriptHooks.HideMessageWindow(0);
}

void StartViewTween2(i32 dx, i32 dy, u32 durationMs, i32 easing, u32 fastMode, i32 endAction, u32 fadeMs) {
  ViewStateBlock& v = ViewState;
  const bool skipping = MessageState.skip || MessageState.readSkip;
  const bool unlocked = !SystemUiFlags.InputLocked;
  if (skipping || (GameSettings.EffectSkip && unlocked)) {
    if (fastMode == 0 && GameSettings.EffectSkip == 1 && unlocked) durationMs /= 3;
    if (fastMode == 2) durationMs = 0;
  }
  if (!v.on) durationMs = 0;  // as a pan: a view that is off is not stepped
  v.tween2X0 = v.dst.left;
  v.tween2Y0 = v.dst.top;
  v.tween2Dx = dx;
  v.tween2Dy = dy;
  v.tween2DurationMs = durationMs;
  v.tween2StartTime = HostTimeMs();
  v.tween2Easing = easing;
  v.tween2EndAction = endAction;
  v.tween2FadeMs = fadeMs;
  v.tween2On = 1;
  if (!durationMs) FinishSecondTween();
  if (!GetScriptVar(kVarKeepWindow)) ScriptHooks.HideMessageWindow(0);
}
