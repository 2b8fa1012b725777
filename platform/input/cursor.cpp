// The cursor: position, auto-hide, glides and the hand cursor.
#include "platform/input/cursor.h"

#include "platform/host/host_clock.h"
#include "platform/host/host_input.h"
#include "platform/host/host_cursor.h"
#include "platform/host/host_input_script.h"
#include "platform/graphics/screen_fit.h"
#include "platform/platform_hooks.h"
#include "state/shell_state.h"
#include "state/user_settings.h"

CursorStateRecord CursorState;
u32 MouseActive = 1;
u32 CursorKind = 0;

namespace {

void MoveSystemCursor(i32 x, i32 y) {
  if (HostInputIsSynthetic()) HostInputWarpCursor(x, y);
  else HostWarpCursorClient(x, y);
}

u32 IdleLimitMs(u32 cursorTime) {
  switch (cursorTime) {
    case 0: return 5000;
    case 1: return 10000;
    case 2: return 15000;
    default: return 0;  // never hides
  }
}

// The start point is wherever the cursor stands now, so a glide begun during another goes on from
// the current spot. The target comes by value, which lets GlideCursorBack pass the old start point
// while this overwrites it.
void StartGlide(i32 toX, i32 toY, u32 durationMs) {
  CursorState.glideFromX = CursorState.clientX;
  CursorState.glideFromY = CursorState.clientY;
  CursorState.glideToX = toX;
  CursorState.glideToY = toY;
  CursorState.glideStart = HostTimeMs();
  CursorState.glideDuration = durationMs;
  CursorState.glideActive = 1;
}

bool GlidesAllowed() { return GameSettings.Dialog != 0 && GameSettings.DisableCursor == 0; }

}  // namespace

void ShowGameCursor() {
  // One call may not be enough: from a counter of -3 it takes three to reach 0.
  while (HostShowCursor(true) < 0) {
  }
  CursorState.shown = 1;
}

void HideGameCursor() {
  while (HostShowCursor(false) >= 0) {
  }
  CursorState.shown = 0;
}

void UpdateCursorGamePoint() {
  int x = CursorState.clientX, y = CursorState.clientY;
  WindowToGamePoint(&x, &y);
  CursorState.gameX = x;
  CursorState.gameY = y;
}

void ReadCursorPosition() {
  if (HostInputScriptActive()) {
    // The script names game points; the client point follows from them.
    i32 gx = 0, gy = 0;
    HostInputScriptPointer(&gx, &gy);
    int cx = gx, cy = gy;
    GameToWindowPoint(&cx, &cy);
    CursorState.clientX = cx;
    CursorState.clientY = cy;
    // The script's point is stored as given, not converted back from the client point, so rounding
    // cannot shift it.
    CursorState.gameX = gx;
    CursorState.gameY = gy;
    return;
  }
  i32 x = 0, y = 0;
  if (!HostInputSyntheticCursor(&x, &y)) HostGetCursorClientPos(&x, &y);
  CursorState.clientX = x;
  CursorState.clientY = y;
  UpdateCursorGamePoint();
}

// Works on the points already in CursorState, so they must be brought up to date before this is
// called.
void UpdateCursorAutoHide(u32 dt, int buttonActivity) {
  PlatformHooks.TrackCursorOverLinks(CursorState.gameX, CursorState.gameY);
  const i32 x = CursorState.clientX, y = CursorState.clientY;
  const bool inside = x >= 0 && x < ClientWidth && y >= 0 && y < ClientHeight;
  // A cursor outside the client area counts as active: it is shown and its idle time starts again.
  if (inside && x == CursorState.lastX && y == CursorState.lastY && buttonActivity == 0) {
    if (CursorState.shown) {
      CursorState.idle += dt;
      const u32 limit = IdleLimitMs(GameSettings.CursorTime);
      // The limit must be exceeded: with a limit of 5000 and a dt of 16, the 313th still call
      // hides the cursor (5008).
      if (GameSettings.CursorHide == 0 && limit != 0 && CursorState.idle > limit) HideGameCursor();
    }
  } else {
    CursorState.idle = 0;
    if (!CursorState.shown) ShowGameCursor();
  }
  CursorState.lastX = x;
  CursorState.lastY = y;
}

void GlideCursorTo(i32 gameX, i32 gameY, u32 durationMs) {
  if (!GlidesAllowed()) return;
  ShowGameCursor();
  int x = gameX, y = gameY;
  GameToWindowPoint(&x, &y);
  StartGlide(x, y, durationMs);
}

void GlideCursorBack() {
  // After an answer given by key the keys lead: the cursor stays where the
  // question put it. A glide started now would only run once the mouse is
  // used again, and would take that first click for itself.
  if (!GlidesAllowed() || !MouseActive) return;
  // Without an earlier glide the start point is the zero point.
  StartGlide(CursorState.glideFromX, CursorState.glideFromY, 250);
}

// Does not look at glideActive itself; a call after the glide has ended would pull the cursor back
// to the target, so the caller must test the flag.
void StepCursorGlide(u32 now) {
  const u32 elapsed = TimeSince(now, CursorState.glideStart);
  // A duration of 0 ends here at once, which keeps the division below from dividing by zero.
  if (elapsed >= CursorState.glideDuration) {
    CursorState.clientX = CursorState.glideToX;
    CursorState.clientY = CursorState.glideToY;
    CursorState.glideActive = 0;
  } else {
    // 64-bit values keep the product of distance and time from overflowing. Going from x 100 to
    // 300 in 250 ms, 100 ms gives 100 + 200 * 100 / 250 = 180.
    const i64 e = elapsed, d = CursorState.glideDuration;
    CursorState.clientX = static_cast<i32>(CursorState.glideFromX + (CursorState.glideToX - CursorState.glideFromX) * e / d);
    CursorState.clientY = static_cast<i32>(CursorState.glideFromY + (CursorState.glideToY - CursorState.glideFromY) * e / d);
  }
  UpdateCursorGamePoint();
  // The cursor itself has to follow, or the next ReadCursorPosition would bring back the old
  // point.
  MoveSystemCursor(CursorState.clientX, CursorState.clientY);
}

HostCursor* LoadHandCursor() { return HostLoadSystemCursor(kHostCursorHand); }

void FreeHandCursor(HostCursor* cursor) { HostFreeCursor(cursor); }
