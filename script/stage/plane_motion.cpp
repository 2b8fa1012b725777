/*
 * Moves, shakes, scales and turns the stage planes over time. DefinePlaneMotion and
 * DefinePlaneTween store a plane's start, target and times; a Start call then arms
 * PlaneMotionState or PlaneTweenState, which hold the start time, global delay and easing shared
 * by the planes. The tick functions compute each plane's place from its stored start and the
 * elapsed time, recompute transformed planes through the geometry code, and clear the shared on
 * flag once no plane is left running. Definitions must come before the Start call, which may
 * shorten their times.
 */
#include "script/stage/plane_motion.h"

#include <cmath>

#include "state/message_state.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "script/script_hooks.h"
#include "state/system_ui_flags.h"
#include "script/stage/plane_geometry.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/vm/script_variables.h"
#include "state/user_settings.h"

namespace {

constexpr u32 kWhite = 0x00FFFFFF;

Rect Moved(const Rect& r, i32 dx, i32 dy) { return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Reached for negative end actions: -1 leaves fill colour 0, the others white. Emptying the name
// drops the plane's picture name along with its presence.
void HidePlaneAtEnd(StagePlane& p, i32 endAction) {
  p.present = 0;
  p.fillColour = endAction == -1 ? 0u : kWhite;
  p.name[0] = 0;
}

// Recomputes a transformed plane after its position or scale moved; the
// picture is rebuilt only when what it shows changed.
void RecomputeTransform(int plane, bool alwaysDirty) {
  StagePlane& p = StagePlanes[plane];
  // Copied first, because the geometry functions overwrite both rectangles.
  const Rect oldSource = p.transformSource, oldBounds = p.transformBounds;
  if (plane == 0)
    ComputeZoomRect(p.xScale, p.yScale, ZoomCentre.x, ZoomCentre.y);
  else
    ComputePlaneBounds(plane - 1, p.xScale, p.yScale, p.angle);
  if (!p.boundsValid) return;
  if (alwaysDirty) {
    p.transformDirty = 1;
    return;
  }
  const auto w = [](const Rect& r) { return r.right - r.left; };
  const auto h = [](const Rect& r) { return r.bottom - r.top; };
  const bool sourceMoved = oldSource.left != p.transformSource.left || oldSource.top != p.transformSource.top ||
                           oldSource.right != p.transformSource.right ||
                           oldSource.bottom != p.transformSource.bottom;
  const bool sizeChanged = w(oldBounds) != w(p.transformBounds) || h(oldBounds) != h(p.transformBounds);
  // An unturned plane has its source trimmed at the screen edge, so a changed source means a
  // changed picture. A turned sprite keeps its whole source, and clipping shows only in the size
  // of its bounds. A plain move inside the screen changes neither, so the picture already built
  // can be reused.
  if (plane != 0 && p.angle != 0.0 ? sizeChanged : sourceMoved) p.transformDirty = 1;
}

// Step 1 of both effects: 0 while the global delay runs.
bool PastGlobalDelay(PlaneEffectStateBlock& st, u32 now, bool motion) {
  if (!st.delayPending) return true;
  const u32 elapsed = TimeSince(now, st.startTime);
  if (elapsed < st.delayMs) return false;
  st.delayPending = 0;
  for (StagePlane& p : StagePlanes)
    if ((motion ? p.motionOn : p.transformOn) && !p.present) p.present = 1;
  // Restarts the clock at the moment the delay ran out, not at this tick: start 1000, delay 200
  // and now 1230 give 1200. Plane delays count from there, without the 30 ms of lateness.
  st.startTime = now - (elapsed - st.delayMs);
  return true;
}

}  // namespace

// Slot 2015, the background's crossfade partner: the picture in copySlot when
// it fades in, else the colour it fades to.
void PrimeCrossfadeSlot(u32 flags, int copySlot) {
  const StagePlane& bg = StagePlanes[0];
  bool copy = false;
  u32 colour = kWhite;
  // For negative end actions the colours agree with HidePlaneAtEnd, -1 giving 0 and -2 white, so
  // the background fades to the colour it is left with. With both effects, -1 in either one
  // decides for 0.
  if (flags == kEffectMotionBit) {
    copy = bg.motionEndAction > 0;
    colour = bg.motionEndAction == -2 ? kWhite : 0u;
  } else if (flags == kEffectTweenBit) {
    copy = bg.tweenEndAction > 0;
    colour = bg.tweenEndAction == -1 ? 0u : kWhite;
  } else {
    copy = bg.motionEndAction > 0 || bg.tweenEndAction > 0;
    colour = bg.motionEndAction == -1 || bg.tweenEndAction == -1 ? 0u : kWhite;
  }
  if (!GetSlotSurface(kSlotCrossfade)) return;
  if (copy) {
    const Rect full{0, 0, 1280, 720};
    BlitCommand list[2] = {{kSlotCrossfade, copySlot, &full, &full, 0},
                           {kEndOfBlitList, 0, nullptr, nullptr, 0}};
    RunBlitList(list);
  } else {
    FillSlotColor(kSlotCrossfade, colour);
  }
}

u32 PlaneEffectsOn() {
  return (PlaneMotionState.on ? kEffectMotionBit : 0) | (PlaneTweenState.on ? kEffectTweenBit : 0);
}

namespace {

// Arms the chosen shared blocks first, since fast-forwarding edits the delay stored there. The
// crossfade slot is filled at the start, from the picture shown now.
void StartEffects(u32 flags, u32 keepWindow, u32 easing, i32 fastMode, u32 delayMs, u32 now) {
  for (u32 bit : {kEffectMotionBit, kEffectTweenBit}) {
    if (!(flags & bit)) continue;
    PlaneEffectStateBlock& st = bit == kEffectMotionBit ? PlaneMotionState : PlaneTweenState;
    st.delayMs = delayMs;
    st.on = 1;
    st.startTime = now;
    st.delayPending = delayMs != 0;
    st.keepWindow = keepWindow != 0;
    st.easing = easing;
  }
  // While the player is skipping, the times are shortened here once instead of being checked on
  // each tick.
  if (MessageState.skip || MessageState.readSkip || EffectsSkipped())
    FastForwardPlaneTweens(flags, fastMode);
  PrimeCrossfadeSlot(flags, int(TransitionState.shownSlot));
  if (!GetScriptVar(kVarKeepWindow)) ScriptHooks.HideMessageWindow(0);
  for (StagePlane& p : StagePlanes) p.pictureChanged = 0;
}

}  // namespace

// At t 0.5, easing 1 gives 0.75 (fast start), easing 2 gives 0.25 (slow start) and other values
// give 0.5. All of them meet at 0 and 1.
double PlaneEasing(u32 easing, double t) {
  if (easing == 1) return 1.0 - (1.0 - t) * (1.0 - t);
  if (easing == 2) return t * t;
  return t;
}

// The code carries both plane and kind of motion: 3 is a plain move of plane 3, 103 a quake, 203 a
// move with direction -1 and 213 one with direction 1. Plane 0 is reached only by code 0, as the
// other ranges begin at plane 1. A number past the last plane gives -1.
int PlaneOfMotionCode(u32 code) {
  i64 plane = code <= 100 ? i64(code) : code <= 200 ? i64(code) - 100 : code <= 210 ? i64(code) - 200 : i64(code) - 210;
  return plane >= 0 && plane < kPlaneCount ? int(plane) : -1;
}

// Only records the motion; nothing moves until the shared block is started and ticked. With a
// duration of 0 the motion stays off and its offset is not applied, yet the result is still 1.
int DefinePlaneMotion(u32 code, i16 dx, i16 dy, u32 durationMs, i32 endAction, u32 fadeMs, u32 delayMs) {
  const int plane = PlaneOfMotionCode(code);
  if (plane < 0) return 0;
  StagePlane& p = StagePlanes[plane];
  p.motionOn = durationMs != 0;  // a motion of no time is already over
  p.motionQuake = code > 100 && code <= 200;
  p.motionDirection = code <= 200 ? 0 : code <= 210 ? -1 : 1;
  p.motionDx = dx;
  p.motionDy = dy;
  p.motionDurationMs = durationMs;
  p.motionEndAction = endAction;
  p.motionFadeMs = fadeMs;
  p.motionDelayMs = delayMs;
  // The background moves by panning its source rectangle, a sprite by moving its screen rectangle.
  // The base is taken now, and later positions are computed from it.
  p.motionBase = plane == 0 ? p.srcRect : p.dstRect;
  if (plane == 0) p.present = 1;
  return 1;
}

// Starts from the plane's present scale and angle, so a tween can follow another without a jump.
// Percentages become factors, 150 giving 1.5, and the span is in tenths of a degree, 900 giving
// 90.
int DefinePlaneTween(int plane, i16 xPercent, i16 yPercent, i32 direction, i16 spanTenths, u32 durationMs,
                     i32 endAction, u32 fadeMs, u32 delayMs) {
  if (plane < 0 || plane >= kPlaneCount) return 0;
  StagePlane& p = StagePlanes[plane];
  p.tweenOn = durationMs != 0;
  p.tweenFromX = p.xScale;
  p.tweenFromY = p.yScale;
  p.tweenToX = xPercent * 0.01;
  p.tweenToY = yPercent * 0.01;
  p.tweenAngleDirection = direction;
  p.tweenAngleSpan = spanTenths * 0.1;
  p.tweenStartAngle = p.angle;
  p.tweenCentreStart[0] = ZoomCentre.x;
  p.tweenCentreStart[1] = ZoomCentre.y;
  p.tweenDurationMs = durationMs;
  p.tweenEndAction = endAction;
  p.tweenFadeMs = fadeMs;
  p.tweenDelayMs = delayMs;
  if (plane == 0) p.present = 1;
  return 1;
}

void StartPlaneMotion(u32 keepWindow, u32 easing, i32 fastMode, u32 delayMs, u32 nowMs) {
  StartEffects(kEffectMotionBit, keepWindow, easing, fastMode, delayMs, nowMs);
}

void StartPlaneTweens(u32 keepWindow, u32 easing, i32 fastMode, u32 delayMs, u32 nowMs) {
  StartEffects(kEffectTweenBit, keepWindow, easing, fastMode, delayMs, nowMs);
}

void StartPlaneMotionAndTweens(u32 keepWindow, u32 easing, i32 fastMode, u32 delayMs, u32 nowMs) {
  StartEffects(kEffectMotionBit | kEffectTweenBit, keepWindow, easing, fastMode, delayMs, nowMs);
}

// Mode 0 cuts the times to a third, so delay 300 and duration 900 become 100 and 300. Mode 2 drops
// the delays and runs each visible plane's effect in 100 ms. Other modes change nothing.
void FastForwardPlaneTweens(u32 flags, i32 mode) {
  if (mode != 0 && mode != 2) return;
  for (u32 bit : {kEffectMotionBit, kEffectTweenBit}) {
    if (!(flags & bit)) continue;
    const bool motion = bit == kEffectMotionBit;
    PlaneEffectStateBlock& st = motion ? PlaneMotionState : PlaneTweenState;
    if (mode == 0) st.delayMs /= 3;
    else st.delayPending = 0;
    for (StagePlane& p : StagePlanes) {
      u32& on = motion ? p.motionOn : p.tweenOn;
      if (!on) continue;
      u32& delay = motion ? p.motionDelayMs : p.tweenDelayMs;
      u32& duration = motion ? p.motionDurationMs : p.tweenDurationMs;
      if (mode == 0) {
        delay /= 3;
        duration /= 3;
        if (duration == 0) duration = 1;  // a third of a tiny time is still a time, never a division by zero
      } else if (!p.present) {
        // Mode 2 has cancelled the global delay, and it is the end of that delay that makes hidden
        // planes present.
        on = 0;  // a plane that was to appear from hidden stays hidden
      } else {
        delay = 0;
        duration = 100;
      }
    }
  }
}

u32 TickPlaneMotion() { return TickPlaneMotionAt(HostTimeMs()); }
u32 UpdatePlaneTweens() { return UpdatePlaneTweensAt(HostTimeMs()); }

// Returns 0 only while the global delay runs. Otherwise the answer is 1, also in the step that
// finishes the last motion, so the end position gets drawn.
u32 TickPlaneMotionAt(u32 now) {
  PlaneEffectStateBlock& st = PlaneMotionState;
  if (!PastGlobalDelay(st, now, true)) return 0;
  const u32 elapsed = TimeSince(now, st.startTime);
  for (int i = 0; i < kPlaneCount; ++i) {
    StagePlane& p = StagePlanes[i];
    if (!p.motionOn) continue;
    if (elapsed < p.motionDelayMs) continue;
    Rect& r = i == 0 ? p.srcRect : p.dstRect;
    // The sum is taken in 64 bits so that a long delay plus duration cannot wrap. Testing for 0
    // first also keeps the division below from dividing by zero.
    if (p.motionDurationMs == 0 || u64(elapsed) >= u64(p.motionDelayMs) + p.motionDurationMs) {
      // A quake returns to its base; a move lands on the full offset, free of easing and
      // truncation.
      r = p.motionQuake && i != 0 ? p.motionBase : Moved(p.motionBase, p.motionDx, p.motionDy);
      if (p.motionEndAction < 0) HidePlaneAtEnd(p, p.motionEndAction);
      p.motionOn = 0;
    } else {
      const double t = double(elapsed - p.motionDelayMs) / double(p.motionDurationMs);
      const double e = PlaneEasing(st.easing, t);
      if (i == 0 || !p.motionQuake) {
        // Measured from the base and not from the last position, so the dropped fractions do not
        // add up over many ticks.
        r = Moved(p.motionBase, i32(p.motionDx * e), i32(p.motionDy * e));
      } else {
        // An amplitude of -1 would divide by zero: it quakes by nothing.
        const i32 ax = p.motionDx, ay = p.motionDy;
        if (ax != 0 && ax != -1) {
          // For an amplitude of 10, a remainder from 0 to 10 becomes a shift from -5 to 5. Both
          // edges get the same shift, which keeps the width.
          const i32 dx = GameRand() % (ax + 1) - (ax >> 1);
          r.left = p.motionBase.left + dx;
          r.right = p.motionBase.right + dx;
        } else if (ax == -1) {
          r.left = p.motionBase.left;
          r.right = p.motionBase.right;
        }
        if (ay != 0 && ay != -1) {
          const i32 dy = GameRand() % (ay + 1) - (ay >> 1);
          r.top = p.motionBase.top + dy;
          r.bottom = p.motionBase.bottom + dy;
        } else if (ay == -1) {
          r.top = p.motionBase.top;
          r.bottom = p.motionBase.bottom;
        }
      }
    }
    // The move changed a rectangle the transform is computed from, so its source and bounds must
    // follow.
    if (p.transformOn) RecomputeTransform(i, false);
  }
  // A voice follows its speaker's picture across the stage.
  ScriptHooks.UpdateVoicePans();
  bool any = false;
  for (const StagePlane& p : StagePlanes) any = any || p.motionOn;
  if (!any) st.on = 0;
  return 1;
}

u32 UpdatePlaneTweensAt(u32 now) {
  PlaneEffectStateBlock& st = PlaneTweenState;
  if (!PastGlobalDelay(st, now, false)) return 0;
  const u32 elapsed = TimeSince(now, st.startTime);
  for (int i = 0; i < kPlaneCount; ++i) {
    StagePlane& p = StagePlanes[i];
    // A hidden plane loses its tween before its own delay is looked at, so it cannot resume if the
    // plane is shown later.
    if (!p.present) p.tweenOn = 0;
    if (!p.tweenOn || elapsed < p.tweenDelayMs) continue;
    if (p.tweenDurationMs != 0 && u64(elapsed) < u64(p.tweenDelayMs) + p.tweenDurationMs) {
      const double t = double(elapsed - p.tweenDelayMs) / double(p.tweenDurationMs);
      const double e = PlaneEasing(st.easing, t);
      p.xScale = p.tweenFromX + (p.tweenToX - p.tweenFromX) * e;
      p.yScale = p.tweenFromY + (p.tweenToY - p.tweenFromY) * e;
      if (i == 0) {
        const i32 target[2] = {ZoomTarget.x, ZoomTarget.y};
        const double from[2] = {p.tweenFromX, p.tweenFromY}, to[2] = {p.tweenToX, p.tweenToY};
        const double scale[2] = {p.xScale, p.yScale};
        i32 centre[2];
        for (int a = 0; a < 2; ++a) {
          const double c0 = p.tweenCentreStart[a], d = double(target[a]) - c0;
          // A scale passing through 0 has no centre to follow: move straight.
          centre[a] = from[a] != to[a] && d != 0 && scale[a] != 0.0 ? i32(c0 + e * d * to[a] / scale[a])
                                                                     : i32(c0 + e * d);
        }
        ZoomCentre = Point{centre[0], centre[1]};
      } else if (p.tweenAngleSpan != 0.0) {
        // A non-zero direction adds to the start angle and zero subtracts: a span of 90 half-way
        // from 0 is 45 or -45.
        p.angle = p.tweenStartAngle + (p.tweenAngleDirection ? e : -e) * p.tweenAngleSpan;
      }
    } else {
      p.xScale = p.tweenToX;
      p.yScale = p.tweenToY;
      if (p.tweenEndAction < 0) HidePlaneAtEnd(p, p.tweenEndAction);
      p.tweenOn = 0;
      if (i == 0) ZoomCentre = ZoomTarget;
      else if (p.tweenAngleSpan != 0.0)
        p.angle = p.tweenStartAngle + (p.tweenAngleDirection ? p.tweenAngleSpan : -p.tweenAngleSpan);
    }
    // Back at natural size and a whole number of turns, the plane is drawn untransformed again.
    // The angle is compared in tenths of a degree, so 360 and 720 count as 0.
    if (p.xScale == 1.0 && p.yScale == 1.0 && i64(std::trunc(p.angle * 10.0)) % 3600 == 0) {
      p.transformOn = 0;
      if (i != 0) {
        FreePlaneMask(&PlaneTransformMasks[i]);
        // Sprite i owns the slot i - 1 into the range; plane 0 has none there, hence the test
        // above.
        ReleaseSlot(kSlotSpriteTransform.first + i - 1);
      }
    } else {
      p.transformOn = 1;
      // Scale or angle may have changed while both rectangles stayed the same, so the picture is
      // always rebuilt.
      RecomputeTransform(i, true);
    }
  }
  bool any = false;
  for (const StagePlane& p : StagePlanes) any = any || p.tweenOn;
  if (!any) st.on = 0;
  return 1;
}

// Neither effect can be stopped during its global delay. A motion that keeps the window can be
// stopped only while no message is active; a tween that keeps it cannot be stopped at all.
int PlaneEffectStoppable() {
  const PlaneEffectStateBlock& a = PlaneMotionState;
  const PlaneEffectStateBlock& b = PlaneTweenState;
  if (a.on && !a.delayPending && (!a.keepWindow || !MessageState.active)) return 1;
  return b.on && !b.delayPending && !b.keepWindow ? 1 : 0;
}

void StopAllPlaneMotion() {
  // Every plane jumps to where its motion and tween end: a plane stopped
  // half-way would stay half-faded, or on stage when it was leaving. The
  // effects stay on for one more step, which finishes them and composes.
  for (StagePlane& p : StagePlanes) {
    // A duration of 0 sends the next tick straight into the branch that sets the end position and
    // applies the end action.
    if (p.motionOn) p.motionDelayMs = p.motionDurationMs = 0;
    if (p.tweenOn) p.tweenDelayMs = p.tweenDurationMs = 0;
  }
  // delayPending stays as it is, so a delay still running ends normally on the next tick and shows
  // the planes waiting for it.
  PlaneMotionState.delayMs = 0;
  PlaneTweenState.delayMs = 0;
}

// Finds out from the planes which effects were defined, and does nothing if there are none. Unlike
// StartEffects it leaves the message window alone.
void StartWaitMarkMotion() {
  bool motion = false, tween = false;
  for (const StagePlane& p : StagePlanes) {
    motion = motion || p.motionOn;
    tween = tween || p.tweenOn;
  }
  const u32 flags = (motion ? kEffectMotionBit : 0) | (tween ? kEffectTweenBit : 0);
  if (!flags) return;
  const u32 now = HostTimeMs();
  const u32 easing = u32(GetScriptVar(kVarWaitEffectEasing));
  for (u32 bit : {kEffectMotionBit, kEffectTweenBit}) {
    if (!(flags & bit)) continue;
    PlaneEffectStateBlock& st = bit == kEffectMotionBit ? PlaneMotionState : PlaneTweenState;
    // The whole block is replaced, so no delay or setting from an earlier effect carries over.
    st = PlaneEffectStateBlock{easing, 0, 1, 1, 0, now};
  }
  // Called whether or not the player is skipping; the script variable's value decides if the times
  // are shortened.
  FastForwardPlaneTweens(flags, GetScriptVarSigned(kVarWaitEffectFast));
  PrimeCrossfadeSlot(flags, int(TransitionState.shownSlot));
  for (StagePlane& p : StagePlanes) p.pictureChanged = 0;
}
