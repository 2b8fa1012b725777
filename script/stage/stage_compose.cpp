// ComposeStage: the seven planes, the fog, the depth picture, the plane
// extras, the view and the script's full-screen filters, composed into the
// next capture slot.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/image_loading.h"
#include "platform/files/image_routing.h"
#include "platform/graphics/alpha_blit.h"
#include "platform/graphics/picture_filters.h"
#include "platform/graphics/soft_blit.h"
#include "platform/graphics/surface_slots.h"
#include "platform/host/host_clock.h"
#include "script/script_hooks.h"
#include "state/message_state.h"
#include "state/user_settings.h"
#include "script/stage/plane_anim.h"
#include "script/stage/sprite_plane.h"
#include "script/stage/stage_damage.h"
#include "script/stage/depth_picture.h"
#include "script/stage/fog.h"
#include "script/stage/screen_effect.h"
#include "script/stage/weather.h"
#include "script/stage/stage_planes.h"
#include "script/stage/stage_waits.h"
#include "script/vm/script_variables.h"

namespace {

constexpr Rect kFullRect{0, 0, 1280, 720};

// target = base + (over - base) * alpha / 256 over the whole screen.
void BlendScreen(int target, int base, int over, u32 alpha) {
  BlitSize size{1280, 720};
  Point o{0, 0};
  AlphaBlit(&size, &o, target, base, over, &o, &o, alpha, nullptr, 0);
}


// Opacity of a fade of fadeMs that starts delayMs after start; 255 when it has no length.
u32 FadeAlpha(u32 now, u32 start, u32 delayMs, u32 fadeMs, i32 endAction) {
  // Signed 64-bit arithmetic lets a time before the delay come out negative and clamp to 0 instead
  // of wrapping. With a delay of 200, a fade of 1000 and 700 ms elapsed, e is 500 and the result
  // 127, or 128 for a negative endAction.
  const i64 e = i64(TimeSince(now, start)) - i64(delayMs);
  i64 a = fadeMs ? i64(double(e) / fadeMs * 255.0) : 255;
  a = std::clamp<i64>(a, 0, 255);
  return u32(endAction < 0 ? 255 - a : a);
}

// Copies the background's source window unscaled onto target, then lays the plane's animation
// frames over it. Opaque frames are gathered in one blit list, while a partly faded frame forces
// the list out first because it blends with what target already holds.
void ComposeBackground(int target, u32 now) {
  StagePlane& bg = StagePlanes[0];
  HostSurface* pic = GetSlotSurface(kSlotBackground);
  const i32 picW = pic ? pic->width : 0, picH = pic ? pic->height : 0;
  // The commands point into rects, so an entry must stay unchanged until its list has run. 102
  // entries hold the background, up to 100 frames and the end marker. Being static, these buffers
  // rule out nested calls.
  static Rect rects[102][2];
  static BlitCommand list[102];
  static PlaneAnimFrameDraw frames[100];
  Rect s = bg.srcRect, d = bg.dstRect;
  bool clipped = false;
  // Each overhang is cut from the source and the destination edge moves by the same amount,
  // keeping the copy at 1:1. A left of -40 becomes source 0 and moves the destination 40 pixels
  // right.
  if (s.left < 0) {
    d.left -= s.left;
    s.left = 0;
    clipped = true;
  }
  if (s.top < 0) {
    d.top -= s.top;
    s.top = 0;
    clipped = true;
  }
  // The right and bottom edges are measured back from the screen size: with a picture 1000 wide
  // and a source right of 1280, the destination ends at 1280 - 280 = 1000.
  if (s.right > picW) {
    d.right = 1280 - (s.right - picW);
    s.right = picW;
    clipped = true;
  }
  if (s.bottom > picH) {
    d.bottom = 720 - (s.bottom - picH);
    s.bottom = picH;
    clipped = true;
  }
  // The fill comes before any copy, so strips the picture doesn't reach hold a plain colour rather
  // than the slot's earlier content. A missing picture has size 0 and so also ends up here.
  if (clipped || s.left >= picW || s.top >= picH)
    FillSlotColor(target, bg.motionEndAction == -2 ? 0x00FFFFFFu : 0u);
  int n = 0;
  if (s.right > s.left && s.bottom > s.top) {
    rects[0][0] = s;
    rects[0][1] = d;
    list[n++] = BlitCommand{target, kSlotBackground, &rects[0][0], &rects[0][1], 0};
  }
  const int count = GetPlaneAnimFrames(0, now, frames, 100);
  for (int i = 0; i < count; ++i) {
    const PlaneAnimFrameDraw& f = frames[i];
    // Frame 0 would name the background picture's own slot, and a number at or past the stride
    // would leave the plane's range of slots.
    if (f.frame <= 0 || f.frame >= kSlotPlaneStride) continue;  // outside the plane's band
    // Frame positions are relative to the picture. The unclipped source origin is subtracted, so a
    // window starting at -40 puts a frame at 100 on screen column 140, in step with the shifted
    // picture.
    const i32 x = f.x - bg.srcRect.left, y = f.y - bg.srcRect.top;
    if (f.fade >= 1.0f) {
      rects[n][0] = Rect{0, 0, f.width, f.height};
      rects[n][1] = Rect{x, y, x + f.width, y + f.height};
      list[n] = BlitCommand{target, kSlotBackground + f.frame, &rects[n][0], &rects[n][1], f.colorKey ? 1u : 0u};
      ++n;
      continue;
    }
    // A crossfading frame goes over what the list holds so far.
    list[n] = BlitCommand{kEndOfBlitList, 0, nullptr, nullptr, 0};
    // AlphaBlit reads target as its base, so the queued copies must land before it. Resetting n
    // then keeps them from being drawn again over the blended frame.
    RunBlitList(list);
    n = 0;
    BlitSize size{f.width, f.height};
    Point over{0, 0}, at{x, y};
    AlphaBlit(&size, &over, target, target, kSlotBackground + f.frame, &at, &at,
              u32(std::clamp(f.fade, 0.0f, 1.0f) * 255.0f), nullptr, f.colorKey ? kAlphaBlitColorKey : 0);
  }
  list[n] = BlitCommand{kEndOfBlitList, 0, nullptr, nullptr, 0};
  RunBlitList(list);
}

// The fog then blends straight over the background's window
// (DrawFogEffectOver), sparing the copy's pass over the screen.
bool IsPlainBackgroundCopy(int target) {
  int tw = 0, th = 0;
  return GetSlotSize(target, &tw, &th) && tw == 1280 && th == 720 && BackgroundIsOneScreenWindow();
}

// The ".mos" mask of the background: white shows where it is set.
void ApplyMosMask(int target) {
  StagePlane& bg = StagePlanes[0];
  char name[40];
  const char* base = bg.animated ? GetPlaneAnimName(0) : bg.name;
  snprintf(name, sizeof name, "%.15s.mos", base ? base : "");
  MaskBuffer mos{};
  // A background without a loadable mask is left as it is, and its transform isn't marked dirty.
  if (!LoadMaskBuffer(ResolveImageArchive(name), name, 1, &mos.raw, &mos.plane, &mos.width, &mos.height)) return;
  HostSurface* pic = GetSlotSurface(kSlotBackground);
  // The white surface is as large as the whole picture, not the screen, so the window's source
  // origin addresses the same spot in it as in the mask.
  if (pic && CreateSlotSurface(kSlotStageWorkB, pic->width, pic->height)) {
    FillSlotColor(kSlotStageWorkB, 0x00FFFFFF);
    // A mask whose width differs from the picture's is not applied, since its rows would not line
    // up with the picture.
    if (mos.width == u32(pic->width)) {
      BlitSize size{1280, 720};
      Point over{bg.srcRect.left, bg.srcRect.top}, at{0, 0};
      AlphaBlitBounded(&size, &over, target, target, kSlotStageWorkB, &at, &at, 0, mos.plane,
                       size_t(mos.width) * mos.height, kAlphaBlitMask);
    }
    ReleaseSlot(kSlotStageWorkB);
  }
  free(mos.raw);
  // The zoomed copy must be made again from the masked background. ComposeStage leaves the flag
  // set after a masked composition, so the next one rebuilds the copy without the mask.
  if (bg.transformOn) bg.transformDirty = 1;
}

void DrawSprites(int next, u32 now) {
  // Sprites are drawn from the highest index down, which leaves index 0 on top. state follows this
  // order too: state[i] belongs to sprite kOrder[i], not to sprite i.
  static const int kOrder[6] = {5, 4, 3, 2, 1, 0};
  i32 state[6];
  if (!GetPlaneFadeStates(now, kOrder, state)) {
    for (int k : kOrder) DrawSpritePlane(next, k, now, 0);
    return;
  }
  // Planes that fade in appear together and planes that fade out vanish
  // together: the scene without the incoming planes is blended with the
  // scene without the outgoing ones.
  if (!CreateSlotSurface(kSlotStageWorkB, 1280, 720)) return;
  // The copy is taken before any sprite is drawn, so both scenes start from the same background.
  BlitSlot(kSlotStageWorkB, next, kFullRect, kFullRect);
  int fading = -1;
  for (int i = 0; i < 6; ++i) {
    // The first fading plane in drawing order supplies the delay and length for the whole blend.
    // The + 1 skips the background at index 0 of StagePlanes.
    if (state[i] != 0 && fading < 0) fading = kOrder[i] + 1;
    // next receives the steady and outgoing planes, the work slot below the steady and incoming
    // ones. noFade is 1 because the blend supplies the fade, which would otherwise be applied
    // twice.
    if (state[i] <= 0) DrawSpritePlane(next, kOrder[i], now, 1);
  }
  for (int i = 0; i < 6; ++i)
    if (state[i] >= 0) DrawSpritePlane(kSlotStageWorkB, kOrder[i], now, 1);
  const StagePlane& f = StagePlanes[fading];
  // The end action is passed as 1 whatever the planes do: alpha must rise from next towards the
  // work slot, which both brings planes in and takes planes out.
  BlendScreen(next, next, kSlotStageWorkB, FadeAlpha(now, PlaneMotionState.startTime, f.motionDelayMs,
                                                     f.motionFadeMs, 1));
  ReleaseSlot(kSlotStageWorkB);
}

void DrawPlaneExtras(int next) {
  for (int k = 0; k < kSpritePlaneCount; ++k) {
    const PlaneExtra& e = PlaneExtras[k];
    const MaskBuffer& m = PlaneExtraMasks[k];
    HostSurface* s = GetSlotSurface(kSlotPlaneExtra.first + k);
    // The mask and the extra's picture must have equal widths to be used together; an extra also
    // stays hidden while its sprite is absent.
    if (!StagePlanes[k + 1].present || !e.on || !m.plane || !s || i64(m.width) != s->width) continue;
    BlitSize size{i32(e.width), i32(e.height)};
    Point over{0, 0}, at{StagePlanes[k + 1].dstRect.left + e.xOffset, StagePlanes[k + 1].dstRect.top + e.yOffset};
    AlphaBlitBounded(&size, &over, next, next, kSlotPlaneExtra.first + k, &at, &at, 0, m.plane,
                     size_t(m.width) * m.height, kAlphaBlitMask);
  }
}

// Noise in horizontal bands that together cover the screen.
void DrawNoiseBands(int next) {
  HostSurface* noise = GetSlotSurface(kSlotChatNoise);
  if (!noise) return;
  const StagePlane& bg = StagePlanes[0];
  const i32 r = GameRand() % 720;
  i32 y = 0, srcTop = r;
  // The first band starts at a random source row and later ones at row 0. With r = 500 and both
  // pictures 720 high, 220 rows come from row 500, then 500 rows from the top. A height of 0 or
  // less ends the loop.
  i32 h = std::min(bg.srcRect.bottom, 720 - r);
  while (y < 720 && h > 0) {
    BlitSize size{bg.srcRect.right, h};
    Point over{0, srcTop}, at{0, y};
    AlphaBlit(&size, &over, next, next, kSlotChatNoise, &at, &at, 64, nullptr, 0);
    y += h;
    srcTop = 0;
    h = std::min(720 - y, noise->height);
  }
}

// A mode outside 1-7 changes nothing. PlainStage in stage_damage.cpp tests the same range, so a
// new mode must be added there too, or a composition in parts would return before reaching this
// filter.
void ApplyScriptFilter(int next, int mode) {
  Rect full = kFullRect;
  switch (mode) {
    case 1: InvertRect(next, &full); break;
    case 2: ColorFilterRect(next, &full, 0); break;
    case 3: ColorFilterRect(next, &full, 1); break;
    case 4: DrawTranslucentBox(&full, 2, next, 0, 0, 0); break;
    case 5:
      DrawTranslucentBox(&full, GetScriptVar(kVarBoxOpacity), next, GetScriptVar(kVarBoxRed), GetScriptVar(kVarBoxGreen), GetScriptVar(kVarBoxBlue));
      break;
    case 6: ColorFilterRect(next, &full, 2); break;
    case 7: DrawNoiseBands(next); break;
    default: break;
  }
}

// Variable 984 above 1000 zooms the composed picture by 984 / 1000 about (985, 986).
void ApplyScriptZoom(int next) {
  // The caller ensures a zoom above 1, so the window is no larger than the screen and the clamp
  // limits below stay in order. A value of 2000 gives a 640 by 360 window.
  const double z = GetScriptVarSigned(kVarZoom) * 0.001;
  const i32 w = i32(std::floor(1280.0 / z + 0.5)), h = i32(std::floor(720.0 / z + 0.5));
  Rect r{GetScriptVarSigned(kVarZoomCentreX) - w / 2, GetScriptVarSigned(kVarZoomCentreY) - h / 2, 0, 0};
  // Near an edge the window is pushed back onto the screen instead of keeping its centre: a centre
  // column of 100 with width 640 gives -220, which becomes 0.
  r.left = std::clamp(r.left, 0, 1280 - w);
  r.top = std::clamp(r.top, 0, 720 - h);
  r.right = r.left + w;
  r.bottom = r.top + h;
  if (!CreateSlotSurface(kSlotStageWorkA, 1280, 720)) return;
  // The stretch writes to next, so it has to read from a copy.
  BlitSlot(kSlotStageWorkA, next, kFullRect, kFullRect);
  SoftBlitSlots(next, kSlotStageWorkA, &kFullRect, &r, nullptr, nullptr, int(GameSettings.UseFilt));
  ReleaseSlot(kSlotStageWorkA);
}

void ApplyGlow(int next) {
  if (!CreateSlotSurface(kSlotStageWorkA, 1280, 720)) return;
  // Stretching the picture without its 10-pixel border makes the blurred copy slightly larger than
  // the original, so the half-strength blend spreads outward from the centre.
  const Rect inner{10, 10, 1270, 710};
  SoftBlitSlots(kSlotStageWorkA, next, &kFullRect, &inner, nullptr, nullptr, int(GameSettings.UseFilt));
  BlurSlot(kSlotStageWorkA, nullptr, 1);
  BlendScreen(next, next, kSlotStageWorkA, 128);
  ReleaseSlot(kSlotStageWorkA);
}

// The plain stage drawn again only inside clip's rectangles: the background
// copied there, the depth picture and the sprites drawn there.
void ComposeStageParts(int next, u32 now, const StageClip& clip) {
  // BeginStageComposition allows this path only when the background is an unscaled, full-screen
  // window. That is why adding the source origin to a screen rectangle is enough to find its
  // pixels.
  const StagePlane& bg = StagePlanes[0];
  static Rect rects[kStageClipMax][2];
  static BlitCommand list[kStageClipMax + 1];
  for (int i = 0; i < clip.count; ++i) {
    const Rect& r = clip.rects[i];
    rects[i][0] = Rect{r.left + bg.srcRect.left, r.top + bg.srcRect.top, r.right + bg.srcRect.left,
                       r.bottom + bg.srcRect.top};
    rects[i][1] = r;
    list[i] = BlitCommand{next, kSlotBackground, &rects[i][0], &rects[i][1], 0};
  }
  list[clip.count] = BlitCommand{kEndOfBlitList, 0, nullptr, nullptr, 0};
  RunBlitList(list);
  // The clip must be removed again afterwards: it is global, and CheckStageParts or a later full
  // composition would otherwise draw only inside these rectangles.
  SetStageDrawClip(clip.rects, clip.count);
  DrawDepthPicture(next, -1);
  DrawSprites(next, now);
  SetStageDrawClip(nullptr, -1);
}

// The damage test aid: the picture drawn in parts must be the one drawn whole.
void CheckStageParts(int next, u32 now) {
  if (!CreateSlotSurface(kSlotStageWorkB, 1280, 720)) return;
  ComposeBackground(kSlotStageWorkB, now);
  DrawDepthPicture(kSlotStageWorkB, -1);
  DrawSprites(kSlotStageWorkB, now);
  const HostSurface* got = GetSlotSurface(next);
  const HostSurface* want = GetSlotSurface(kSlotStageWorkB);
  i32 aPitch = 0, bPitch = 0;
  const u8* a = HostLockSurfaceRead(got, &aPitch);
  const u8* b = HostLockSurfaceRead(want, &bPitch);
  const bool comparable =
      a && b && got->bitsPerPixel == want->bitsPerPixel && got->width >= 1280 && got->height >= 720;
  // Rows are compared one at a time over 1280 pixels, because the two surfaces may have different
  // pitches and the bytes past the visible width don't matter.
  const size_t rowBytes = size_t(1280) * size_t(want ? want->bitsPerPixel / 8 : 0);
  for (i32 y = 0; comparable && y < 720; ++y) {
    if (memcmp(a + size_t(y) * size_t(aPitch), b + size_t(y) * size_t(bPitch), rowBytes) == 0) continue;
    fprintf(stderr, "keltivane: the stage drawn in parts differs from the whole in row %d\n", int(y));
    abort();
  }
  ReleaseSlot(kSlotStageWorkB);
}

}  // namespace

void ComposeStage(u32 applyMos) {
  // One clock reading serves the whole composition, so its fades and animations agree on the
  // moment shown.
  const u32 now = HostTimeMs();
  const int next = int(TransitionState.nextSlot);
  StagePlane& bg = StagePlanes[0];
  // A transformed background is composed in its own work slot, scaled into the zoom slot and only
  // then brought to next; otherwise it goes straight to next.
  const int target = bg.transformOn ? kSlotPlane0Work : next;
  static StageClip clip;
  // This must come before any drawing or transform work, as it reads the damage records and the
  // sprites' transformDirty flags as they stand. It also numbers the composition, so both paths
  // below must finish with EndStageComposition.
  const bool parts = BeginStageComposition(next, applyMos, &clip);
  StartSpriteTransforms(now);
  if (parts) {
    // Nothing else of the stage is on: see BeginStageComposition.
    ComposeStageParts(next, now, clip);
    FinishSpriteTransforms();
    if (HostDamageCheck()) CheckStageParts(next, now);
    ScriptHooks.ClearFaceWindowShown();
    MessageState.newPage = 1;
    EndStageComposition(next);
    return;
  }

  // Effect A fades the background against its crossfade partner.
  const bool crossfade = PlaneMotionState.on && !PlaneMotionState.delayPending && bg.motionOn &&
                         bg.motionEndAction != 0 && !(PlaneTweenState.on && bg.tweenOn && bg.tweenEndAction != 0) &&
                         TimeSince(now, PlaneMotionState.startTime) > bg.motionDelayMs;
  const bool fogOver = IsFogActive() && GetScriptVar(kVarFogUnderStage) == 0;
  // The direct fog path takes the place of both the background copy and the later DrawFogEffect.
  // If it returns 0, the ordinary two steps run instead.
  bool fogDrawn = false;
  if (bg.present && fogOver && !crossfade && !applyMos && IsPlainBackgroundCopy(next))
    fogDrawn = DrawFogEffectOver(next, kSlotBackground, Point{bg.srcRect.left, bg.srcRect.top}) != 0;
  if (!fogDrawn) {
    if (bg.present)
      ComposeBackground(target, now);
    else
      FillSlotColor(next, bg.fillColour);
  }

  if (crossfade)
    BlendScreen(target, kSlotCrossfade, target,
                FadeAlpha(now, PlaneMotionState.startTime, bg.motionDelayMs, bg.motionFadeMs, bg.motionEndAction));

  if (applyMos) ApplyMosMask(target);

  if (bg.transformOn && bg.transformDirty) {
    HostSurface* work = GetSlotSurface(kSlotPlane0Work);
    Rect src = bg.transformSource;
    // transformSource is relative to the picture, but the work slot starts at the window's origin:
    // with a window left of 200, columns 300 to 940 become 100 to 740.
    src.left -= bg.srcRect.left;
    src.right -= bg.srcRect.left;
    src.top -= bg.srcRect.top;
    src.bottom -= bg.srcRect.top;
    if (work) {
      src.left = std::clamp(src.left, 0, work->width);
      src.right = std::clamp(src.right, 0, work->width);
      src.top = std::clamp(src.top, 0, work->height);
      src.bottom = std::clamp(src.bottom, 0, work->height);
    }
    SoftBlitSlots(kSlotPlane0Zoom, kSlotPlane0Work, &bg.transformBounds, &src, nullptr, nullptr,
                  int(GameSettings.UseFilt));
    // A picture made through the mask must not be kept for compositions without it.
    if (!applyMos) bg.transformDirty = 0;
    ScaleWeatherFilterForZoom(&bg.transformSource);
  }

  if (bg.present && bg.transformOn) {
    // The tween's crossfade blends the already scaled background with its partner. The effect-A
    // crossfade above stands aside when a tween with an end action is on, so the two are not
    // combined.
    if (PlaneTweenState.on && !PlaneTweenState.delayPending && bg.tweenOn && bg.tweenEndAction != 0 &&
        TimeSince(now, PlaneTweenState.startTime) > bg.tweenDelayMs)
      BlendScreen(next, kSlotCrossfade, kSlotPlane0Zoom,
                  FadeAlpha(now, PlaneTweenState.startTime, bg.tweenDelayMs, bg.tweenFadeMs, bg.tweenEndAction));
    else
      BlitSlot(next, kSlotPlane0Zoom, bg.dstRect, bg.dstRect);
  }

  if (fogOver && !fogDrawn) DrawFogEffect(next);
  DrawDepthPicture(next, -1);
  DrawSprites(next, now);
  // Waits for transforms that no drawn sprite waited for, before later code can change the
  // sprites' slots or masks.
  FinishSpriteTransforms();
  DrawPlaneExtras(next);
  if (ViewState.on) DrawStageView(next, now);

  // The window is drawn again over the new picture.
  ScriptHooks.ClearFaceWindowShown();
  MessageState.newPage = 1;

  const int filter = GetScriptVarSigned(kVarFilterMode);
  ApplyScriptFilter(next, filter);
  // The zoom works on the filtered picture, and the glow for mode 6 comes after it, so its blur is
  // not magnified.
  if (GetScriptVarSigned(kVarZoom) > 1000) ApplyScriptZoom(next);
  if (filter == 6) ApplyGlow(next);
  // This clears the damage recorded for next, so it must follow the last write to the slot.
  // Anything written later counts as damage to redraw when the slot is composed again.
  EndStageComposition(next);
}
