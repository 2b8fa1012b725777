/*
 * Runs one screen transition at a time by drawing a frame of it whenever it is stepped.
 * StartTransition records kind, duration and start time in TransitionState; StepTransition then
 * applies the skip rules on the first step and has DrawKind mix the shown and next capture slots
 * into the screen image. Progress comes from elapsed time and not from counted frames, so a slow
 * machine drops steps instead of running longer. At the end the capture slots are exchanged before
 * the new picture is copied to the screen, and later code relies on that order. Both captures must
 * hold their pictures before the first step.
 */
#include "script/stage/transitions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <cstdio>

#include "state/message_state.h"
#include "platform/files/image_routing.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/chips.h"
#include "platform/graphics/slot_table.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "platform/graphics/system_pictures.h"
#include "state/system_ui_flags.h"
#include "script/stage/plane_anim.h"
#include "script/stage/screen_frame.h"
#include "script/stage/screen_ops.h"
#include "script/stage/screen_pushes.h"
#include "script/stage/screen_turns.h"
#include "script/stage/stage_planes.h"
#include "script/stage/weather.h"
#include "script/vm/script_variables.h"
#include "state/user_settings.h"

// StepTransition clears the switch when a transition ends and refills keepPlane from the planes'
// animated flags, so a script that changes keepPlane must do so after the previous transition is
// over.
TransitionPlaneHoldBlock TransitionPlaneHold;
TransitionRuleMaskBlock TransitionRuleMask;
// Owned here and replaced together with TransitionRuleMask; RuleMask hands it out when the loaded
// flag is set and the size fits.
MaskBuffer TransitionRuleMaskBuffer;

namespace {

constexpr int kScreenSlot = kSlotScreenImage;
constexpr i32 kScreenW = 1280, kScreenH = 720;
constexpr size_t kScreenPlaneBytes = size_t(kScreenW) * kScreenH;

// The mask loops step through rows by kScreenW and do no bounds checks of their own, so exactly
// 1280x720 is their precondition.
bool IsScreenMask(const MaskBuffer& m) { return m.plane && m.width == u32(kScreenW) && m.height == u32(kScreenH); }

// Source 0 is the script's mask, any other value the built-in one. Null means no usable mask, and
// callers then skip the drawing or show the old picture.
const MaskBuffer* RuleMask(int source) {
  if (source == 0) return TransitionRuleMask.loaded && IsScreenMask(TransitionRuleMaskBuffer) ? &TransitionRuleMaskBuffer : nullptr;
  return IsScreenMask(SaveEfMask) ? &SaveEfMask : nullptr;
}

// Makes the same size test as ThresholdMask, so after that function returned 1 the result here is
// not null.
const u8* WorkPlane() {
  return TransitionWorkPlane.data && TransitionWorkPlane.bytes >= kScreenPlaneBytes ? TransitionWorkPlane.data
                                                                                    : nullptr;
}

void ShowShownCapture() { CopySlot(kScreenSlot, int(TransitionState.shownSlot)); }

// After a transition ended: the new picture on screen and the weather's
// transition rule applied.
void ApplyEndRule() {
  ShowShownCapture();
  if (IsWeatherOn()) {
    // The rule works once: a 2 switches the weather off, and the variable goes back to 0 whatever
    // it held, so a later transition starts without a rule.
    if (GetScriptVar(kVarWeatherEnd) == 2) TurnWeatherOff();
    SetScriptVar(kVarWeatherEnd, 0);
  }
}

// Effect skip and skipping, looked at once when the transition draws first.
void ApplySkipRules() {
  TransitionStateBlock& t = TransitionState;
  const bool unlocked = !SystemUiFlags.InputLocked;
  const bool skipping = MessageState.skip || MessageState.readSkip;
  // Effect skip needs unlocked input and a real kind, while message skipping acts on its own.
  if ((unlocked && GameSettings.EffectSkip && t.kind != 0) || skipping) {
    // A cut when the window is kept, when the setting is 2, or while skipping; otherwise the time
    // is halved. The start time stays, so 1000 ms becomes 500 ms counted from the same moment.
    if (GetScriptVar(kVarKeepWindow) || (GameSettings.EffectSkip == 2 && unlocked) || skipping) {
      t.kind = 0;
      t.durationMs = 0;
    } else {
      t.durationMs /= 2;
    }
  }
  // StartTransition gave the frame fade the full time; handing it the shortened one keeps both
  // ending together. It must come after the changes above.
  FollowScreenFrameFade(t.durationMs);
}

// Kinds 23 and 24: new where the rule mask byte passes s, else old.
void HardRuleMask(int kind, i32 s, int newSlot, int oldSlot) {
  const MaskBuffer* mask = RuleMask(0);
  // Without a mask the screen image keeps what it already shows, and the transition still runs out
  // its time.
  if (!mask) return;
  SlotPixels d, n, o;
  if (!LockSlotPixels(kScreenSlot, &d) || !LockSlotPixels(newSlot, &n) || !LockSlotPixels(oldSlot, &o)) return;
  // Pixels are copied raw, so the three surfaces must share one pixel size.
  if (n.bytes != d.bytes || o.bytes != d.bytes) return;
  const i32 w = std::min({d.width, n.width, o.width, kScreenW}), h = std::min({d.height, n.height, o.height, kScreenH});
  // Kind 23 uncovers from the low mask bytes up, kind 24 from the high ones down. At s = 100 kind
  // 23 takes the new picture for bytes 0-99 and kind 24 for bytes 156-255. The compares are
  // strict, so at s = 255 one byte value still shows the old picture until the end rule copies the
  // whole new one.
  const i32 limit = kind == 23 ? s : 255 - s;
  for (i32 y = 0; y < h; ++y) {
    const u8* m = mask->plane + size_t(y) * kScreenW;
    // Four-byte pixels go as whole words, with the kind tested outside the loop; other depths take
    // the bytewise path below.
    if (d.bytes == 4) {
      u32* out = reinterpret_cast<u32*>(PixelAt(d, 0, y));
      const u32* a = reinterpret_cast<const u32*>(PixelAt(n, 0, y));
      const u32* b = reinterpret_cast<const u32*>(PixelAt(o, 0, y));
      if (kind == 23)
        for (i32 x = 0; x < w; ++x) out[x] = m[x] < limit ? a[x] : b[x];
      else
        for (i32 x = 0; x < w; ++x) out[x] = m[x] > limit ? a[x] : b[x];
      continue;
    }
    for (i32 x = 0; x < w; ++x) {
      const bool useNew = kind == 23 ? m[x] < limit : m[x] > limit;
      memcpy(PixelAt(d, x, y), useNew ? PixelAt(n, x, y) : PixelAt(o, x, y), size_t(d.bytes));
    }
  }
}

// The trails of the pushes: the previous frame and the fading old picture
// laid over this one.
void PushTrail(bool first, int oldSlot) {
  // There is no previous frame yet, so the old picture is stored as one and the first frame stays
  // a plain push.
  if (first) {
    if (CreateSlotSurface(kTransitionWorkSlot, kScreenW, kScreenH)) CopySlot(kTransitionWorkSlot, oldSlot);
    return;
  }
  // The previous frame, itself holding earlier trails, is laid over at 176 of 255, about 69
  // percent, so old positions die away over several frames.
  BlendSlots(kScreenSlot, kScreenSlot, kTransitionWorkSlot, 176);
  // The old picture's share falls from 255 to 0; a quarter of the way in, progress is 63 and the
  // share 192. GetTransitionProgress reads the clock again and may pass 255, and without the min
  // the unsigned subtraction would wrap to a huge share.
  BlendSlots(kScreenSlot, kScreenSlot, oldSlot, 255 - std::min<u32>(255, GetTransitionProgress(255)));
  // Saved after both blends, so that the next frame's trail includes this one's.
  CopySlot(kTransitionWorkSlot, kScreenSlot);
}

// A push of b by offset with a entering, and its trail; on later frames
// in one pass over the rows where the pictures allow.
void Push(bool vertical, i32 offset, int a, int b, bool first, int oldSlot) {
  // The single pass reads the work slot as the previous frame, which PushTrail has not filled
  // before the first frame is done. When it declines, the separate slide and trail below do the
  // job.
  if (!first && PushTrailScreen(kScreenSlot, kTransitionWorkSlot, a, b, oldSlot, vertical, offset, 176,
                                255 - std::min<u32>(255, GetTransitionProgress(255))))
    return;
  if (vertical)
    SlideScreenVertical(kScreenSlot, offset, a, b);
  else
    SlideScreenHorizontal(kScreenSlot, offset, a, b);
  PushTrail(first, oldSlot);
}

// Kinds 38-41: the old and the new picture turning the opposite ways.
void TurnAndBlend(int kind, i32 s, int newSlot, int oldSlot) {
  // Both turned pictures need a surface of their own; if either cannot be made the frame is left
  // undrawn.
  if (!CreateSlotSurface(kTransitionWorkSlot, kScreenW, kScreenH) ||
      !CreateSlotSurface(kTransitionWorkSlotB, kScreenW, kScreenH))
    return;
  const bool wrap = kind <= 39;
  const bool forward = kind == 38 || kind == 40;
  // The two angles add up to 360, so the pictures turn against one another: forward at s = 90 the
  // old one stands at 90 and the new one at 270.
  const i32 angleOld = forward ? s : 360 - s, angleNew = forward ? 360 - s : s;
  // The factor is 255/360, which spreads the crossfade over the whole turn; s = 180 gives 127.
  const u32 alpha = u32(double(s) * 0.7083333333333334);
  // Grows to 180 at half way and shrinks back to 0, so the wave is still at both ends; s = 300
  // gives 60.
  const i32 amplitude = std::min(s, 360 - s);
  if (TurnPairScreen(kScreenSlot, kTransitionWorkSlot, kTransitionWorkSlotB, oldSlot, newSlot, angleOld, angleNew,
                     wrap, alpha, amplitude, s))
    return;
  RotateScreenEffect(kTransitionWorkSlot, oldSlot, angleOld, wrap);
  RotateScreenEffect(kTransitionWorkSlotB, newSlot, angleNew, wrap);
  if (wrap) {
    // The wave reads one picture and writes another, so the blend goes back into the work slot
    // first and only the waved result reaches the screen.
    BlendSlots(kTransitionWorkSlot, kTransitionWorkSlot, kTransitionWorkSlotB, alpha);
    WaveScreenEffect(kScreenSlot, kTransitionWorkSlot, 0, amplitude, s);
  } else {
    BlendSlots(kScreenSlot, kTransitionWorkSlot, kTransitionWorkSlotB, alpha);
  }
}

// Kind 46: a long shaking crossfade whose middle rolls the picture upward.
void RollingShake(i32 s, int newSlot, int oldSlot) {
  // One more than the 0-255 progress, so the shake starts at 1.
  const i32 a = i32(GetTransitionProgress(255)) + 1;
  // The roll lies between 3 x 720 = 2160 and 15 x 720 = 10800. Both are whole screen heights with
  // offset 0, so the picture enters and leaves the roll without a jump after twelve rounds.
  if (s < 2161 || s > 10799) return ShakeScreenEffect(a, kScreenSlot, newSlot, oldSlot);
  if (!CreateSlotSurface(kTransitionWorkSlot, kScreenW, kScreenH)) return;
  ShakeScreenEffect(a, kTransitionWorkSlot, newSlot, oldSlot);
  const i32 y = s % kScreenH;
  // The same slot is given as both pictures, so what leaves at one edge comes back in at the
  // other.
  SlideScreenVertical(kScreenSlot, y, kTransitionWorkSlot, kTransitionWorkSlot);
}

// One frame of the running kind; true when the transition has ended.
bool DrawKind(u32 now, bool first) {
  TransitionStateBlock& t = TransitionState;
  const int newSlot = int(t.nextSlot), oldSlot = int(t.shownSlot);
  const u32 kind = t.kind;
  // Leaves the uncapped step in TransitionState, where WeatherTransitionFraction reads it. The
  // returned value is capped before it becomes signed: 0xFFFFFFFF would turn into -1 and the kind
  // would not see that it is past its end.
  auto progress = [&](u32 steps) {
    const u32 s = GetTransitionProgressAt(steps, now);
    t.step = s;
    return i32(std::min<u32>(s, 1u << 30));
  };
  if (kind == 0) return true;
  if (kind >= 1 && kind <= 20) {
    const i32 s = progress(TransitionStepCounts[kind]);
    // The table kinds draw patterns 0 to count - 1. Many kinds below compare with > instead and so
    // still draw their last step.
    if (s >= i32(TransitionStepCounts[kind])) return true;
    DrawTransitionPattern(int(kind), kScreenSlot, newSlot, oldSlot, s);
    return false;
  }
  switch (kind) {
    case 21: {
      const i32 s = progress(18);
      if (s > 18) return true;
      if (s == 0) return ShowShownCapture(), false;
      if (!CreateSlotSurface(kTransitionWorkSlot, kScreenW, kScreenH)) return false;
      // The pattern gets this crossfade in place of the new picture, so areas it uncovers early go
      // on changing towards the new one.
      BlendSlots(kTransitionWorkSlot, oldSlot, newSlot, GetTransitionProgressAt(255, now));
      DrawTransitionPattern(21, kScreenSlot, kTransitionWorkSlot, oldSlot, s);
      return false;
    }
    case 22: {
      const i32 s = progress(32);
      if (s > 32) return true;
      if (!CreateSlotSurface(kTransitionWorkSlot, kScreenW, kScreenH)) return false;
      // The old picture fills the border that the growing new one does not cover yet.
      CopySlot(kTransitionWorkSlot, oldSlot);
      // The inset shrinks from 32 to 0, so at s = 32 the new picture fills the screen, while the
      // share in the blend below climbs by 8 a step.
      ScaleSlotRect(kTransitionWorkSlot, newSlot, CentredInset(kScreenW, kScreenH, 32 - s), Rect{0, 0, kScreenW, kScreenH});
      BlendSlots(kScreenSlot, oldSlot, kTransitionWorkSlot, u32(8 * s));
      return false;
    }
    case 23:
    case 24: {
      const i32 s = progress(255);
      if (s > 255) return true;
      HardRuleMask(int(kind), s, newSlot, oldSlot);
      return false;
    }
    case 25: {
      const i32 s = progress(255);
      if (s > 255) return true;
      BlendSlots(kScreenSlot, oldSlot, newSlot, u32(s));
      return false;
    }
    case 26: {
      const i32 s = progress(511);
      if (s > 511) return true;
      // First the new picture is added to the whole old one, with a share rising from 0 to 255;
      // then the new one is whole and the old one's share falls from 256 to 1.
      if (s <= 255)
        AddSlots(kScreenSlot, oldSlot, newSlot, u32(s));
      else
        AddSlots(kScreenSlot, newSlot, oldSlot, u32(512 - s));
      return false;
    }
    case 27:
    case 45:
    case 127:
    case 145: {
      const i32 s = progress(767);
      if (s > 767) return true;
      // The last 256 of the 768 steps take the old picture out again, its share running from 255
      // at step 512 to 0 at step 767.
      if (s > 511) {
        AddSlots(kScreenSlot, newSlot, oldSlot, u32(767 - s));
        return false;
      }
      // Kinds above 100 are the same effects with the built-in mask, and 45 and 145 read the mask
      // in the other direction.
      const int source = kind > 100 ? 1 : 0, direction = (kind == 45 || kind == 145) ? 1 : 0;
      if (ThresholdMask(source, s, direction))
        MaskBlendSlots(kScreenSlot, oldSlot, newSlot, WorkPlane(), kScreenPlaneBytes, true);
      else
        ShowShownCapture();
      return false;
    }
    case 28:
    case 29: {
      const i32 s = progress(720);
      if (s >= 720) return true;
      if (kind == 28)
        Push(true, s, newSlot, oldSlot, first, oldSlot);
      else
        Push(true, kScreenH - s, oldSlot, newSlot, first, oldSlot);
      return false;
    }
    case 30:
    case 31: {
      const i32 s = progress(1280);
      if (s >= 1280) return true;
      if (kind == 30)
        Push(false, s, newSlot, oldSlot, first, oldSlot);
      else
        Push(false, kScreenW - s, oldSlot, newSlot, first, oldSlot);
      return false;
    }
    case 32:
    case 33: {
      const i32 s = progress(15);
      if (s >= 15) return true;
      if (!CreateSlotSurface(kTransitionWorkSlot, kScreenW, kScreenH)) return false;
      // Up to eight turns a frame, one degree apart, stopping at a whole turn.
      i32 angles[8];
      int count = 0;
      // Kind 32 climbs to 360 and kind 33 descends to it. At s = 0 they take 345-352 and 375-368;
      // at s = 14 two angles are left, 359 and 360, or 361 and 360. The stop at 360 makes the last
      // copies upright.
      for (i32 angle = kind == 32 ? s + 345 : 375 - s; count < 8;) {
        angles[count++] = angle;
        if (angle == 360) break;
        angle += kind == 32 ? 1 : -1;
      }
      if (TurnBlurScreen(kScreenSlot, newSlot, kTransitionWorkSlot, angles, count, 17)) return false;
      for (int i = 0; i < count; ++i) {
        RotateScreenEffect(kTransitionWorkSlot, newSlot, angles[i], true);
        // Each turned copy adds 17 of 255, one fifteenth, to what the screen image already holds.
        // The new picture therefore builds up over the frames, and the screen image must not be
        // redrawn in between.
        BlendSlots(kScreenSlot, kScreenSlot, kTransitionWorkSlot, 17);
      }
      return false;
    }
    case 34:
    case 35: {
      const i32 s = progress(32);
      if (s > 32) return true;
      const MaskBuffer* mask = RuleMask(0);
      if (!mask) return false;
      if (kind == 34)
        ScaleScreenEffect(newSlot, oldSlot, s, mask->plane, kScreenPlaneBytes, 0, kScreenSlot);
      else
        ScaleScreenEffect(oldSlot, newSlot, s, mask->plane, kScreenPlaneBytes, 1, kScreenSlot);
      return false;
    }
    case 36:
    case 37: {
      const i32 n = kind == 36 ? kScreenH : kScreenW;
      const i32 s = progress(u32(n));
      if (s > n) return true;
      if (!CreateSlotSurface(kTransitionWorkSlot, kScreenW, kScreenH)) return false;
      // Scales the step to 0-255 whatever the length; s = 360 of 720 gives 127. The amplitude
      // below peaks at the middle and is 0 at both ends.
      const u32 alpha = u32(255.0 / n * s);
      const i32 amplitude = std::min(s, n - s);
      const int direction = kind == 36 ? 0 : 1;
      if (BlendWaveScreen(kScreenSlot, kTransitionWorkSlot, oldSlot, newSlot, alpha, direction, amplitude, s))
        return false;
      // Reached when the combined pass declined: blend first, then wave the blended picture onto
      // the screen.
      BlendSlots(kTransitionWorkSlot, oldSlot, newSlot, alpha);
      WaveScreenEffect(kScreenSlot, kTransitionWorkSlot, direction, amplitude, s);
      return false;
    }
    case 38:
    case 39:
    case 40:
    case 41: {
      const i32 s = progress(360);
      if (s > 360) return true;
      TurnAndBlend(int(kind), s, newSlot, oldSlot);
      return false;
    }
    case 42:
    case 44:
    case 142:
    case 144: {
      const i32 s = progress(511);
      if (s > 511) return true;
      // The same mask choice as for kinds 27 and 45, but with 512 steps and no closing phase.
      const int source = kind > 100 ? 1 : 0, direction = (kind == 44 || kind == 144) ? 1 : 0;
      if (ThresholdMask(source, s, direction))
        MaskBlendSlots(kScreenSlot, oldSlot, newSlot, WorkPlane(), kScreenPlaneBytes, false);
      else
        ShowShownCapture();
      return false;
    }
    case 43: {
      const i32 s = progress(255);
      if (s > 255) return true;
      if (s == 0) ShowShownCapture();
      ShakeScreenEffect(s, kScreenSlot, newSlot, oldSlot);
      return false;
    }
    case 46: {
      const i32 s = progress(12960);
      if (s > 12960) return true;
      RollingShake(s, newSlot, oldSlot);
      return false;
    }
    case 47:
      // The chip code draws and ends it; one that could not start ends here.
      return !IsChipTransitionRunning();
    default:
      // Kinds without a drawing wait for their time limit, or end at once.
      if (!t.timeLimitMs) return true;
      ShowShownCapture();
      return false;
  }
}

// The kept sprite planes drawn over target: the picture through its mask,
// then the frames of its running or held sequences.
void DrawHeldPlanes(int target, u32 now) {
  for (int k = 0; k < kSpritePlaneCount; ++k) {
    const int p = k + 1;
    const StagePlane& plane = StagePlanes[p];
    // keepPlane counts from 0 while the stage planes count from 1, hence k beside p.
    if (!TransitionPlaneHold.keepPlane[k] || !plane.present) continue;
    const int slot = PlanePictureSlot(p);
    HostSurface* pic = GetSlotSurface(slot);
    if (!pic) continue;
    const Rect& s = plane.srcRect;
    const BlitSize size{s.right - s.left, s.bottom - s.top};
    const Point from{s.left, s.top}, at{plane.dstRect.left, plane.dstRect.top};
    const MaskBuffer& mask = PlaneMasks[p];
    // Room for the picture, 100 frames and the end mark. The commands point into rects, so both
    // arrays must live until RunBlitList returns.
    BlitCommand list[102];
    Rect rects[101][2];
    int n = 0;
    if (!mask.plane) {
      rects[0][0] = s;
      // A masked picture is blitted at once and a plain one is queued ahead of the frames; either
      // way the frames land on top. A mask of another size drops the picture but not its frames.
      rects[0][1] = Rect{at.x, at.y, at.x + size.width, at.y + size.height};
      list[n++] = BlitCommand{target, slot, &rects[0][0], &rects[0][1], 0};
    } else if (mask.width == u32(pic->width) && mask.height == u32(pic->height)) {
      // The mask is read against the picture, so it must be the picture's size.
      AlphaBlitBounded(&size, &from, target, target, slot, &at, &at, 0, mask.plane,
                       size_t(mask.width) * mask.height, kAlphaBlitMask);
    }
    PlaneAnimFrameDraw frames[100];
    const int count = GetPlaneAnimFrames(p, now, frames, 100);
    for (int i = 0; i < count; ++i) {
      const PlaneAnimFrameDraw& f = frames[i];
      // Frame f has its picture in the slot f places after the plane's own, so numbers outside
      // 1-100 or beyond the slot table are passed over.
      if (f.frame <= 0 || f.frame > 100 || slot + f.frame >= kSlotCount) continue;
      rects[n][0] = Rect{0, 0, f.width, f.height};
      const i32 x = at.x + f.x, y = at.y + f.y;
      rects[n][1] = Rect{x, y, x + f.width, y + f.height};
      list[n] = BlitCommand{target, slot + f.frame, &rects[n][0], &rects[n][1], f.colorKey ? 1u : 0u};
      ++n;
    }
    // The list is read up to this mark, and it must be set even when nothing was queued.
    list[n] = BlitCommand{kEndOfBlitList, 0, nullptr, nullptr, 0};
    RunBlitList(list);
  }
}

}  // namespace

u32 GetTransitionStepCount(u32 kind) {
  // 142 looks up 42, but 100 itself is not reduced and gives 0, as does 47.
  if (kind > 100) kind -= 100;
  return kind < u32(kTransitionKindCount) ? TransitionStepCounts[kind] : 0;
}

u32 GetTransitionProgressAt(u32 maxSteps, u32 nowMs) {
  const TransitionStateBlock& t = TransitionState;
  const u32 elapsed = TimeSince(nowMs, t.startTime);
  // A zero duration would divide by zero, so it counts as no progress; StepTransition treats it as
  // the end before drawing.
  if (!maxSteps || !elapsed || !t.durationMs) return 0;
  const double v = std::trunc(double(elapsed) / double(t.durationMs) * double(maxSteps));
  // Converting a double too large for u32 is undefined, so a very late step is capped. Half of
  // 1000 ms with 255 steps gives 127.
  return v >= 4294967295.0 ? 0xFFFFFFFFu : u32(std::fabs(v));
}

u32 GetTransitionProgress(u32 maxSteps) { return GetTransitionProgressAt(maxSteps, HostTimeMs()); }

u32 ThresholdMask(int source, i32 t, int direction) {
  const MaskBuffer* mask = RuleMask(source);
  u8* plane = TransitionWorkPlane.data;
  if (!mask || !plane || TransitionWorkPlane.bytes < kScreenPlaneBytes) return 0;
  const u8* m = mask->plane;
  if (direction == 1) {
    // Adding 256 already lifts any byte to 255, so the clamp changes no result while keeping the
    // sum small. A mask byte 10 at t = 100 becomes 111, and from t = 254 the whole plane is 255.
    const i32 add = std::clamp(t + 1, -256, 256);
    for (size_t i = 0; i < kScreenPlaneBytes; ++i) plane[i] = u8(std::clamp(i32(m[i]) + add, 0, 255));
  } else {
    // At t = 100 a mask byte 40 gives 60 and a byte 150 gives 0, so dark mask areas lead. The
    // plane is full from t = 510, which is why the kinds using it count to 511.
    const i32 top = std::clamp(t, -256, 511);
    for (size_t i = 0; i < kScreenPlaneBytes; ++i) plane[i] = u8(std::clamp(top - i32(m[i]), 0, 255));
  }
  return 1;
}

void StartTransition(i32 kind, u32 ms) {
  TransitionStateBlock& t = TransitionState;
  t.on = 1;
  t.step = 0;
  t.kind = u32(kind);
  t.durationMs = ms;
  t.timeLimitMs = 0;
  t.startTime = HostTimeMs();
  // Puts the skip rules off to the first step, so they see the settings as they are when drawing
  // begins.
  t.firstStepDone = 0;
  if (kind == 47)
    StartChipTransition(47, ms, GetSlotSurface(int(t.shownSlot)), GetSlotSurface(int(t.nextSlot)), Display.bitDepth);
  StartScreenFrameFade(ms);
}

int TransitionRunning() { return TransitionState.on != 0; }

// Nothing changes on screen yet; the next StepTransition sees kind 0 and does the usual exchange
// and end rule.
void EndTransitionAtNextStep() { TransitionState.kind = 0; }

void CopyScreenToShownCapture() { CopySlot(int(TransitionState.shownSlot), kScreenSlot); }

void StepTransition(u32 now) {
  TransitionStateBlock& t = TransitionState;
  if (!t.on) {
    // With nothing running the shown capture is copied to the screen again at every step, which
    // wipes what was drawn over it and also completes a transition stopped by its time limit.
    ApplyEndRule();
    return;
  }
  const bool first = !t.firstStepDone;
  if (first) {
    t.firstStepDone = 1;
    ApplySkipRules();
  }
  // A kind that draws but has no time left is a cut.
  bool ended = t.kind == 0 || t.durationMs == 0 || DrawKind(now, first);
  // Tells a finished drawing from one stopped by the limit. In the second case the last drawn
  // frame stays on screen for this step, and the new picture follows at the next.
  const bool drawingEnded = ended;
  if (!ended && t.timeLimitMs && TimeSince(now, t.startTime) >= t.timeLimitMs) ended = true;
  if (ended) {
    t.on = 0;
    // From here on shownSlot names the new picture; the lines below depend on it.
    ExchangeCaptureSlots();
    // Slot 2040 is also the screens' picture of the screen as last shown,
    // so only the kinds that made their own work picture in it let it go.
    const u32 k = t.kind;
    if (k == 21 || (k >= 28 && k <= 31) || (k >= 38 && k <= 41) || k == 46) ReleaseSlot(kTransitionWorkSlot);
    if (k >= 38 && k <= 41) ReleaseSlot(kTransitionWorkSlotB);
  }
  TickPlaneAnimations(1, now);
  // At the end the planes go into the new shown capture, because ApplyEndRule copies that over the
  // screen afterwards and would cover anything drawn there directly.
  if (TransitionPlaneHold.on) DrawHeldPlanes(ended ? int(t.shownSlot) : kScreenSlot, now);
  if (ended) {
    TransitionPlaneHold.on = 0;
    // Set after the planes are drawn, so the flags chosen for this transition hold through its
    // last frame.
    for (int k = 0; k < kSpritePlaneCount; ++k) TransitionPlaneHold.keepPlane[k] = StagePlanes[k + 1].animated;
  }
  if (drawingEnded) ApplyEndRule();
}

int LoadTransitionRuleMask(const char* name) {
  // The old mask goes first, so any failure below leaves none loaded.
  FreeTransitionRuleMask();
  // The name with its closing zero must fit 16 bytes, so 15 characters is the limit; that also
  // makes the strcpy below and the 32-byte file name long enough.
  if (!name || !name[0] || strlen(name) >= sizeof TransitionRuleMask.name) return 0;
  char file[32];
  snprintf(file, sizeof file, "%s.msk", name);
  MaskBuffer m{};
  if (!LoadMaskBuffer(ResolveImageArchive(file), file, 1, &m.raw, &m.plane, &m.width, &m.height)) return 0;
  if (!IsScreenMask(m)) {
    // Refused like a file that cannot be opened; the author learns why.
    fprintf(stderr, "keltivane: rule mask %s is %ux%u; a rule mask covers the screen, %dx%d\n", file, m.width, m.height,
            kScreenW, kScreenH);
    FreeMaskBuffer(&m);
    return 0;
  }
  // The buffers pass to the global here, so m must not be freed on this path.
  TransitionRuleMaskBuffer = m;
  TransitionRuleMask.loaded = 1;
  strcpy(TransitionRuleMask.name, name);
  return 1;
}

void FreeTransitionRuleMask() {
  // Free the buffers before the flag and name are cleared; also called first by every load.
  FreeMaskBuffer(&TransitionRuleMaskBuffer);
  TransitionRuleMask = TransitionRuleMaskBlock{};
}
