#include "script/stage/sprite_plane.h"
#include "platform/host/host_clock.h"

#include <algorithm>
#include <functional>

#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/picture_jobs.h"
#include "platform/graphics/plane_rect.h"
#include "platform/graphics/soft_blit.h"
#include "platform/graphics/surface_slots.h"
#include "state/user_settings.h"
#include "script/stage/plane_anim.h"
#include "script/stage/depth_picture.h"
#include "script/vm/script_variables.h"
#include "script/stage/stage_damage.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"

namespace {

bool MotionFading(const StagePlane& p, u32 now) {
  return PlaneMotionState.on && !PlaneMotionState.delayPending && p.motionOn && p.motionEndAction != 0 &&
         p.motionFadeMs != 0 && TimeSince(now, PlaneMotionState.startTime) > p.motionDelayMs;
}

// Makes a slot exactly width x height; 0 when that fails.
int EnsureSlot(int slot, i32 width, i32 height) {
  HostSurface* s = GetSlotSurface(slot);
  if (s && s->width == width && s->height == height) return 1;
  return CreateSlotSurface(slot, width, height);
}

// A mask may serve a picture only when its rows are the picture's rows.
bool MaskFits(const MaskBuffer& m, int slot) {
  HostSurface* s = GetSlotSurface(slot);
  return m.plane && s && i64(m.width) == s->width && i64(m.height) >= s->height;
}

// Draws rect of the over slot at (x, y) of target through mask, dimmed by
// the plane's fade when it fades.
void DrawThroughMask(int target, int overSlot, const Rect& rect, i32 x, i32 y, MaskBuffer& mask,
                     const StagePlane& p, u32 now, int noFade) {
  if (!MaskFits(mask, overSlot)) return;
  PlaneRegion region{};
  const bool fade = !noFade && MotionFading(p, now);
  if (fade) DimPlaneRect(&rect, &region, u16(PlaneMotionFadeAlpha(int(&p - StagePlanes), now)), mask.plane,
                         mask.width, mask.height);
  const u32 flags = kAlphaBlitMask | (p.additive ? kAlphaBlitAdditive : 0);
  const size_t maskBytes = size_t(mask.width) * mask.height;
  ForStageDrawParts(x, y, rect.right - rect.left, rect.bottom - rect.top, [&](i32 l, i32 t, i32 r, i32 b) {
    BlitSize size{r - l, b - t};
    Point over{rect.left + (l - x), rect.top + (t - y)}, at{l, t};
    AlphaBlitBounded(&size, &over, target, target, overSlot, &at, &at, 0, mask.plane, maskBytes, flags);
  });
  if (fade) RestorePlaneRect(&region);
}

// Lays the noise picture at opacity 64 over rect of slot, in tiles of at
// most 1280x720; the first row of tiles starts at a random row of the noise.
void LayNoise(int slot, const Rect& rect) {
  const int r = GameRand() % 720;
  i32 y = rect.top;
  bool first = true;
  while (y < rect.bottom) {
    const i32 srcTop = first ? r : 0;
    const i32 h = std::min(rect.bottom - y, 720 - srcTop);
    for (i32 x = rect.left; x < rect.right; x += 1280) {
      BlitSize size{std::min(rect.right - x, 1280), h};
      Point over{0, srcTop}, at{x, y};
      AlphaBlit(&size, &over, slot, slot, kSlotChatNoise, &at, &at, 64, nullptr, 0);
    }
    y += h;
    first = false;
  }
}

}  // namespace

u32 PlaneMotionFadeAlpha(int plane, u32 now) {
  if (plane < 0 || plane >= kPlaneCount) return 255;
  const StagePlane& p = StagePlanes[plane];
  const i64 e = i64(TimeSince(now, PlaneMotionState.startTime)) - i64(p.motionDelayMs);
  i64 a = p.motionFadeMs ? i64(double(e) / p.motionFadeMs * 255.0) : 255;
  a = std::clamp<i64>(a, 0, 255);
  return u32(p.motionEndAction < 0 ? 255 - a : a);
}

u32 GetPlaneFadeStates(u32 now, const int order[6], i32 state[6]) {
  u32 any = 0;
  for (int i = 0; i < kSpritePlaneCount; ++i) {
    state[i] = 0;
    const int k = order[i];
    if (k < 0 || k >= kSpritePlaneCount) continue;
    const StagePlane& p = StagePlanes[k + 1];
    if (!p.present || !MotionFading(p, now)) continue;
    state[i] = (p.motionDx == 0 && p.motionDy == 0) ? p.motionEndAction : 2;
    if (state[i] > 1) return 0;
    any = 1;
  }
  return any;
}

namespace {

// The slots that sprites gathered ahead of their turn are drawn from (-1:
// not gathered), and the tickets of the jobs that scale or turn them
// meanwhile (0: none running).
int GatheredSlot[kSpritePlaneCount] = {-1, -1, -1, -1, -1, -1};
int TransformTicket[kSpritePlaneCount];

// Gathers sprite k's picture and its animation frames in its work slot and
// returns the slot to draw from, -1 when there is nothing to draw. When the
// work slot would only be a copy of the whole picture (no frame over it, no
// noise), the picture's own slot is returned and nothing is copied.
int GatherSpritePicture(int k, u32 now) {
  StagePlane& p = StagePlanes[k + 1];
  const int base = PlanePictureSlot(k + 1), work = kSlotSpriteWork.first + k;
  const i32 w = p.srcRect.right, h = p.srcRect.bottom;
  if (!(w > 0 && h > 0)) return -1;
  static PlaneAnimFrameDraw frames[100];
  static BlitCommand list[102];
  static Rect rects[102][2];
  int n = 0;
  rects[0][0] = p.srcRect;
  rects[0][1] = p.srcRect;
  list[n++] = BlitCommand{work, base, &rects[0][0], &rects[0][1], 0};
  const int count = GetPlaneAnimFrames(k + 1, now, frames, 100);
  for (int i = 0; i < count; ++i) {
    const PlaneAnimFrameDraw& f = frames[i];
    if (f.frame <= 0 || f.frame >= kSlotPlaneStride) continue;  // outside the plane's band
    rects[n][0] = Rect{0, 0, f.width, f.height};
    rects[n][1] = Rect{f.x, f.y, f.x + f.width, f.y + f.height};
    list[n] = BlitCommand{work, base + f.frame, &rects[n][0], &rects[n][1], f.colorKey ? 1u : 0u};
    ++n;
  }
  const HostSurface* picture = GetSlotSurface(base);
  if (n == 1 && p.toneMode != 18 && picture && p.srcRect.left == 0 && p.srcRect.top == 0 && w == picture->width &&
      h == picture->height)
    return base;
  if (!EnsureSlot(work, w, h)) return -1;
  list[n] = BlitCommand{kEndOfBlitList, 0, nullptr, nullptr, 0};
  RunBlitList(list);
  if (p.toneMode == 18) LayNoise(work, Rect{0, 0, w, h});
  return work;
}

// Makes the transformed slot and mask of sprite k at the size of its bounds
// and returns the work that fills them from slot work, where the sprite was
// gathered (empty when they cannot be made). Everything the work reads is
// fixed here.
std::function<void()> TransformWork(int k, int work) {
  StagePlane& p = StagePlanes[k + 1];
  p.transformDirty = 0;
  MaskBuffer& tm = PlaneTransformMasks[k + 1];
  const int tslot = kSlotSpriteTransform.first + k;
  const i32 bw = p.transformBounds.right - p.transformBounds.left;
  const i32 bh = p.transformBounds.bottom - p.transformBounds.top;
  // AllocPlaneMask keeps the block of a mask of the same size.
  if (!(bw > 0 && bh > 0 && ReshapeSlotSurface(tslot, bw, bh))) {
    FreePlaneMask(&tm);
    return {};
  }
  if (!AllocPlaneMask(&tm, u32(bw), u32(bh))) return {};
  const MaskBuffer& m = PlaneMasks[k + 1];
  const u8* srcMask = MaskFits(m, work) ? m.plane : nullptr;
  u8* dstMask = srcMask ? tm.plane : nullptr;
  const Rect out{0, 0, bw, bh}, from = p.transformSource;
  const int filter = int(GameSettings.UseFilt);
  if (p.angle == 0.0)
    return [=] { SoftBlitSlots(tslot, work, &out, &from, dstMask, srcMask, filter); };
  const double scale = p.xScale, angle = p.angle;
  const auto tx = p.rotateTargetCentre[0], ty = p.rotateTargetCentre[1];
  const auto sx = p.rotateSourceCentre[0], sy = p.rotateSourceCentre[1];
  return [=] {
    Rect o = out;
    RotateSlotImage(&o, tslot, work, dstMask, srcMask, filter, scale, angle, tx, ty, sx, sy);
  };
}

void WaitForTransform(int k) {
  // The main thread lends a hand with the bands of the transforms meanwhile.
  WaitPictureJobHelping(TransformTicket[k]);
  TransformTicket[k] = 0;
}

}  // namespace

void StartSpriteTransforms(u32 now) {
  // In the order the sprites are drawn (back to front, k 5 to 0): the worker
  // that wakes first takes the picture that is needed first.
  for (int k = kSpritePlaneCount - 1; k >= 0; --k) {
    const StagePlane& p = StagePlanes[k + 1];
    // The noise of tone 18 draws random numbers, which must come in the
    // order the planes are drawn.
    if (!p.present || !GetSlotSurface(PlanePictureSlot(k + 1)) || !p.transformOn || !p.boundsValid ||
        !p.transformDirty || p.toneMode == 18 || GatheredSlot[k] >= 0 || TransformTicket[k])
      continue;
    GatheredSlot[k] = GatherSpritePicture(k, now);
    if (GatheredSlot[k] < 0) continue;
    if (std::function<void()> job = TransformWork(k, GatheredSlot[k]))
      TransformTicket[k] = StartPictureJob(std::move(job));
  }
}

void FinishSpriteTransforms() {
  for (int k = 0; k < kSpritePlaneCount; ++k) {
    WaitForTransform(k);
    GatheredSlot[k] = -1;
  }
}

void DrawSpritePlane(int target, int k, u32 now, int noFade) {
  if (k < 0 || k >= kSpritePlaneCount) return;
  StagePlane& p = StagePlanes[k + 1];
  HostSurface* picture = GetSlotSurface(PlanePictureSlot(k + 1));
  int work = GatheredSlot[k];
  GatheredSlot[k] = -1;
  if (work < 0) WaitForTransform(k);
  if (p.present && picture && (work >= 0 || (work = GatherSpritePicture(k, now)) >= 0)) {
    if (p.transformOn) {
      if (p.boundsValid) {
        if (p.transformDirty)
          if (std::function<void()> job = TransformWork(k, work)) job();
        WaitForTransform(k);
        MaskBuffer& tm = PlaneTransformMasks[k + 1];
        const int tslot = kSlotSpriteTransform.first + k;
        const i32 bw = p.transformBounds.right - p.transformBounds.left;
        const i32 bh = p.transformBounds.bottom - p.transformBounds.top;
        DrawThroughMask(target, tslot, Rect{0, 0, bw, bh}, p.transformBounds.left, p.transformBounds.top, tm, p,
                        now, noFade);
      }
    } else {
      if (p.toneMode == 19 || p.toneMode == 20) {
        // The chat window frame behind the sprite.
        BlitSize size{272, 288};
        Point over{p.srcRect.left, p.srcRect.top}, at{p.dstRect.left - 28, p.dstRect.top - 40};
        if (ChatWindowMask.plane && ChatWindowMask.width == 272)
          AlphaBlitBounded(&size, &over, target, target, kSlotChatWindow, &at, &at, 0, ChatWindowMask.plane,
                           size_t(ChatWindowMask.width) * ChatWindowMask.height, kAlphaBlitMask);
      }
      DrawThroughMask(target, work, p.srcRect, p.dstRect.left, p.dstRect.top, PlaneMasks[k + 1], p, now, noFade);
      if (p.toneMode == 19) {
        BlitSize size{220, 220};
        Point over{0, GameRand() % 356}, at{p.dstRect.left, p.dstRect.top};
        AlphaBlit(&size, &over, target, target, kSlotChatNoise, &at, &at, 64, nullptr, 0);
      }
    }
  }
  WaitForTransform(k);
  DrawDepthPicture(target, k);
}
